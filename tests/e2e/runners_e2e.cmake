# Every kind of runner fails a run whose program ends with a wrong code once
# its script is done: each is given a program that plays as quenbar does and
# then ends with 139, and must fail, saying so. CMake wraps a long failure
# message where the checkout's path puts the line's end, so a line may end
# between any two of its words. The runners are the same scripts under the
# sanitizers, so only the optimised build runs these.
if(QUEN_SANITIZE)
  return()
endif()
# The captures' judge tells a capture from its golden by every byte.
add_test(NAME CapturesJudge.TellsEveryChangedByte
  COMMAND ${CMAKE_COMMAND} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/same-bytes -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/same_bytes_check.cmake)
set(quen_program ${CMAKE_CURRENT_SOURCE_DIR}/e2e/ends_badly.sh)
set(quen_judge ${CMAKE_COMMAND} -DEXIT=1 "-DPRINTS=ended[ \n]+with[ \n]+139" -P ${CMAKE_CURRENT_SOURCE_DIR}/expect_run.cmake --)
quen_game_run(RunnerJudgesTheExitCodeOfAGameRun game_screen game_screen.png game_screen
  SAVE/autosave.*,SAVE/asavebak.*)
quen_wholegame_run(RunnerJudgesTheExitCodeOfARunToldToQuit damaged_save 1
  -DSAVES=${quen_wg_dir}/data/damaged.clt,${quen_wg_dir}/data/damaged.svr
  -DLEAVES=SAVE/damaged.*,${quen_wg_leaves} -DTOLD_TO_QUIT=1
  "-DREFUSALS=refused packet 7 from player [0-9]+: the server file could not be loaded")
quen_own_installation(Quenbar.RunnerJudgesTheExitCodesOfTwoPlayers .)
add_test(NAME Quenbar.RunnerJudgesTheExitCodesOfTwoPlayers
  COMMAND ${quen_in_run} ${quen_judge} sh ${quen_mp_dir}/run_two_players.sh ${quen_program} ${quen_run}/c/QUENBAR
    ${quen_fe_dir}/UserInfo.dat)
quen_own_installation(Quenbar.RunnerJudgesTheExitCodeWithoutAReplay .)
add_test(NAME Quenbar.RunnerJudgesTheExitCodeWithoutAReplay
  COMMAND ${quen_in_run} ${quen_judge} sh ${quen_battle_dir}/run_without_replay.sh ${quen_program} ${quen_run}/c/QUENBAR
    ${quen_battle_dir}/UserInfo.dat ${quen_battle_dir}/without_replay.txt ${quen_battle_dir}/golden battle_no_replay.png)
quen_own_installation(Quenbar.RunnerJudgesTheExitCodeOfAnEmailTurn .)
add_test(NAME Quenbar.RunnerJudgesTheExitCodeOfAnEmailTurn
  COMMAND ${quen_in_run} ${quen_judge} sh ${CMAKE_CURRENT_SOURCE_DIR}/e2e/email/run_email_turn.sh ${quen_program}
    ${quen_run}/c/QUENBAR ${quen_fe_dir}/UserInfo.dat)
set_tests_properties(Quenbar.RunnerJudgesTheExitCodeOfAGameRun Quenbar.RunnerJudgesTheExitCodeOfARunToldToQuit
  Quenbar.RunnerJudgesTheExitCodesOfTwoPlayers Quenbar.RunnerJudgesTheExitCodeWithoutAReplay
  Quenbar.RunnerJudgesTheExitCodeOfAnEmailTurn PROPERTIES TIMEOUT 150
  ENVIRONMENT "QUENSRVR_SEED=7;QUENBAR_SEED=7;QUEN_WRAPPED_PROGRAM=$<TARGET_FILE:quenbar>")
unset(quen_program)
unset(quen_judge)
