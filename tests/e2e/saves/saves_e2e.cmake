# Saves in play against the real server: five in the quick start's first
# turn, each answered, and the turn ends after them.
set(quen_game_run_dir ${CMAKE_CURRENT_SOURCE_DIR}/e2e/saves)
quen_game_run(FiveSavesInOneTurnAreEachAnswered five_saves ""
  five_saves SAVE/autosave.*,SAVE/asavebak.*,SAVE/fivesave*)
unset(quen_game_run_dir)
# A saved game of a chapter other than the first guild's first, loaded from
# Single Player > Saved Game: the server plays it as that chapter, so the orders given in it
# are taken and its ships move.
set(quen_game_run_dir ${CMAKE_CURRENT_SOURCE_DIR}/e2e/saves)
quen_game_run(AnotherChaptersSaveLoadedFromTheTitlePlaysAsItsChapter other_chapter_load ""
  other_chapter_load SAVE/autosave.*,SAVE/asavebak.*,SAVE/verdant.*)
# The same through Quick Start, which plays the last save: a guild's third chapter.
quen_game_run(QuickStartPlaysAnotherChaptersLastSaveAsItsChapter other_chapter_quickstart ""
  other_chapter_quickstart SAVE/autosave.*,SAVE/asavebak.*,SAVE/golden.*)
# A game of chapter 9 loads in play a game saved by chapter 0 (the
# instant-action scenario): the player plays chapter 0 from then on, and the
# settings file keeps the player's own chapter, 9.
quen_game_run(AGameOfAnotherChapterLoadedInPlayIsPlayedAsItsChapter other_chapter_in_play ""
  other_chapter_in_play SAVE/autosave.*,SAVE/asavebak.* other_chapter_in_play.userinfo)
unset(quen_game_run_dir)
# Quenbar.NAME plays SCRIPT.txt of e2e/saves through RUNNER (of e2e/saves, or
# run_and_compare.cmake) and matches its CAPTURES, and the server's log
# against SCRIPT.log when there is one; optional: captures of the run that
# must equal one another (run_and_compare.cmake's SAME).
set(quen_box_dir ${CMAKE_CURRENT_SOURCE_DIR}/e2e/saves)
function(quen_box_run name script captures runner)
  set(same "")
  if(ARGC GREATER 4)
    set(same -DSAME=${ARGV4})
  endif()
  if(EXISTS ${quen_box_dir}/${script}.log)
    list(APPEND same -DSERVER_LOG=${quen_box_dir}/${script}.log)
  endif()
  quen_own_installation(Quenbar.${name} .)
  add_test(NAME Quenbar.${name}
    COMMAND ${quen_in_run} ${CMAKE_COMMAND} -DQUENBAR=$<TARGET_FILE:quenbar> -DSCRIPT=${quen_box_dir}/${script}.txt
      -DWORKDIR=${quen_run}/c/QUENBAR -DGOLDEN=${quen_box_dir}/golden -DCAPTURES=${captures}
      -DUSERINFO=${quen_game_dir}/UserInfo.dat
      -DLEAVES=SAVE/autosave.*,SAVE/asavebak.*,SAVE/halfgone*,SAVE/cutshort.*,SAVE/svrshort.*,SAVE/svrother.*
      -DREGISTRY=${quen_run}/config/registry.reg ${same} -P ${runner})
  set_tests_properties(Quenbar.${name} PROPERTIES TIMEOUT 150
    ENVIRONMENT "QUENSRVR_SEED=7;QUENBAR_SEED=7"
    FAIL_REGULAR_EXPRESSION "Sanitizer|runtime error")
endfunction()
# A box clicked beside, then answered by the keyboard: the click is lost, the
# box stays over every other window and keeps the keys, and the run reaches
# the screen after it.
quen_box_run(ConfigBoxClickedBesideAnswersReturn box_beside_config box_beside_config.png
  ${quen_fe_dir}/run_and_compare.cmake)
quen_box_run(InvalidLoadFileClickedBesideAnswersReturn box_beside_load "" ${quen_box_dir}/run_without_server_half.cmake)
quen_box_run(QuestionInPlayClickedBesideAnswersItsKeys box_beside_in_play box_beside_in_play.png
  ${quen_fe_dir}/run_and_compare.cmake)
# The program minimised and restored under a box over the Save dialog shows
# the screen as it was, the dialog's own buttons under the box too.
quen_box_run(DialogUnderABoxDrawnWholeAfterARestore box_over_save_restored "" ${quen_fe_dir}/run_and_compare.cmake
  box_over_save.png,box_over_save_restored.png)
# A saved game whose server half is gone, loaded from Single Player > Saved
# Game: told once, and back on that one load screen.
quen_box_run(ASaveWithoutItsServerHalfLeadsBackToTheLoadScreen without_server_half ""
  ${quen_box_dir}/run_without_server_half.cmake)
# The same refused below a newer save: back on the load screen, the refused
# line is the one highlighted.
quen_box_run(ARefusedSavedGameKeepsItsLineHighlighted refused_line_kept "" ${quen_box_dir}/run_below_a_newer_save.cmake)
# The same on the multiplayer host's list, refused before a session is made.
quen_box_run(AHostsRefusedSavedGameKeepsItsLineHighlighted host_refused_line_kept ""
  ${quen_box_dir}/run_below_a_newer_save.cmake)
# In play, saved games that cannot be loaded, without their server half, cut
# short, or whole beside a server half cut short or of another game, are
# refused where they are chosen, the server never asked to load: the game
# goes on.
quen_box_run(UnreadableSavesInPlayLeaveTheGameAsItWas unreadable_in_play "" ${quen_box_dir}/run_with_unreadable_saves.cmake)
