# Two saved games that cannot be loaded: "halfgone.clt", the instant-action
# scenario's client half without its server half, and "cutshort.clt", its
# first 1,000 bytes, whose header names "cutshort.svr", a whole server half
# beside it. Then the run goes on as run_and_compare.cmake's, whose LEAVES
# takes them away again.
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/halfgone.clt)
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.svr ${WORKDIR}/SAVE/cutshort.svr)
# The server file's name stands at byte 14 of a second version's header.
execute_process(COMMAND sh -c "head -c 1000 SCENARIO/QikStart.clt >SAVE/cutshort.clt &&
  printf cutshort.svr | dd of=SAVE/cutshort.clt bs=1 seek=14 conv=notrunc status=none"
  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the cut save could not be made")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/run_and_compare.cmake)
