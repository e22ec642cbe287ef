# A saved game whose server half is gone, "halfgone.clt", listed below a newer
# one, "halfgone_newer.clt" (both the instant-action scenario's client half
# alone); then the run goes on as run_and_compare.cmake's, whose LEAVES takes
# both away again.
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/halfgone.clt)
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/halfgone_newer.clt)
execute_process(COMMAND touch -d 2001-01-01 ${WORKDIR}/SAVE/halfgone.clt COMMAND_ERROR_IS_FATAL ANY)
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/run_and_compare.cmake)
