# Runs in a real window (SDL under Xvfb) on the real clock. The sanitizer
# build tells what the system's libraries under SDL keep from the program's
# leaks (Game/main/LeakCheck.h): any leak of the program fails the run.
# quen_window_run(NAME RUNNER USERINFO_DIR TIMEOUT PASSED [ARGS...]): the
# runner of e2e/sdl with the program, the installation and a settings file,
# passing when it ends with 0 having printed PASSED (quen_expect_run).
function(quen_window_run name runner userinfo_dir timeout passed)
  quen_own_installation(Quenbar.${name} .)
  quen_expect_run(Quenbar.${name} EXIT 0 PRINTS "${passed}" OWN_INSTALLATION .
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sdl/${runner} $<TARGET_FILE:quenbar>
      ${quen_run}/c/QUENBAR ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${userinfo_dir}/UserInfo.dat ${ARGN})
  set_tests_properties(Quenbar.${name} PROPERTIES TIMEOUT ${timeout})
endfunction()
# A script's captures equal the headless goldens, the display shows what was
# captured, and the sound reaches the audio output. The whole game run the
# same way (run_wholegame_sdl.sh) takes minutes and is run by hand.
quen_window_run(ScriptInAWindowShowsAndPlaysAsHeadless run_window_script.sh frontend 90
  "played in a window as headless" ${CMAKE_CURRENT_SOURCE_DIR}/e2e/frontend/golden)
# Without a window manager a second window of the game takes the keyboard and
# nobody gives it back when it closes: a click in the first window takes it.
quen_window_run(ClickTakesTheKeyboardBackAfterASecondWindow run_second_window.sh frontend 150
  "the keyboard came back")
# The X server ended under a game in play, the game's window destroyed by
# another program under a question, and SIGTERM at the title: the program
# ends at once with its code and its reason, its game server with it.
quen_window_run(LostDisplayOrSignalEndsTheGameAtOnce run_display_lost.sh game 400
  "SIGTERM ended the program at the title")
# A host playing in a window whose window another program destroys, or whose
# X server ends, under a game in play with the other player's options open:
# the other player is told that the host has left the game, and goes to the
# title (e2e/multiplayer's hostgone runs).
quen_two_players_run(TwoPlayersTheHostsWindowDestroyedAndTheOtherIsTold hostgone-window hg_join_options.png)
quen_two_players_run(TwoPlayersTheHostsDisplayLostAndTheOtherIsTold hostgone-display hg_join_options.png)
# The X server ended at moments spread over the program's first second, as
# it opens its window: each try ends at once with 5 or 6 and its reason.
quen_window_run(ADisplayLostAsTheWindowOpensEndsTheProgram run_display_lost_early.sh frontend 600
  "every early loss ended the program with its code")
# END TURN double-clicked from outside, as a player's mouse does it, 40, 150
# and 400 ms apart: each double click ends one turn.
quen_window_run(ADoubleClickOnEndTurnEndsOneTurn run_double_end_turn.sh game 300
  "each double click on END TURN ended one turn")
# The program takes a double click's spacing as it handles the second click,
# on the wall clock: the slowest double click leaves it 100 ms, which a game
# thread slowed by other runs beside it can lose. So this run goes alone.
set_tests_properties(Quenbar.ADoubleClickOnEndTurnEndsOneTurn PROPERTIES RUN_SERIAL TRUE)
