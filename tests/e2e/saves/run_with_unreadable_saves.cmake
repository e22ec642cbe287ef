# Four saved games that cannot be loaded: "halfgone.clt", the instant-action
# scenario's client half without its server half, and "cutshort.clt", its
# first 1,000 bytes, whose header names "cutshort.svr", a whole server half
# beside it; below them (older) two whole client halves of the scenario,
# each beside a server half that cannot be loaded for it: "svrshort.svr", the
# scenario's server half cut to 100 bytes, and "svrother.svr", whole, beside
# "svrother.clt", whose header names another game. Then the run goes on as
# run_and_compare.cmake's, whose LEAVES takes them away again.
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/halfgone.clt)
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.svr ${WORKDIR}/SAVE/cutshort.svr)
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.svr ${WORKDIR}/SAVE/svrother.svr)
# The server file's name stands at byte 14 of a second version's header, the
# save identifier at byte 1.
execute_process(COMMAND sh -c "head -c 1000 SCENARIO/QikStart.clt >SAVE/cutshort.clt &&
  printf cutshort.svr | dd of=SAVE/cutshort.clt bs=1 seek=14 conv=notrunc status=none &&
  head -c 100 SCENARIO/QikStart.svr >SAVE/svrshort.svr &&
  cp SCENARIO/QikStart.clt SAVE/svrshort.clt && cp SCENARIO/QikStart.clt SAVE/svrother.clt &&
  printf svrshort.svr | dd of=SAVE/svrshort.clt bs=1 seek=14 conv=notrunc status=none &&
  printf svrother.svr | dd of=SAVE/svrother.clt bs=1 seek=14 conv=notrunc status=none &&
  printf '\\377\\377' | dd of=SAVE/svrother.clt bs=1 seek=1 conv=notrunc status=none &&
  touch -d 2001-01-02 SAVE/svrshort.clt && touch -d 2001-01-01 SAVE/svrother.clt"
  WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the saves that cannot be loaded could not be made")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/run_and_compare.cmake)
