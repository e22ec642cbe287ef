# A saved game whose server half is gone: the instant-action scenario's
# client half alone in the save folder as "halfgone.clt"; then the run goes
# on as run_and_compare.cmake's, whose LEAVES takes it away again.
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/halfgone.clt)
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/run_and_compare.cmake)
