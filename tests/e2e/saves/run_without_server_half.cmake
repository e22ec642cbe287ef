# A saved game whose server half is gone: the quick-start game's own client
# file is put in the save folder without its ".svr" (made the newest save,
# the load list's first line), then the run goes on as run_and_compare.cmake's;
# LEAVES takes it away again.
file(COPY_FILE ${WORKDIR}/SCENARIO/QikStart.clt ${WORKDIR}/SAVE/QikStart.clt)
file(TOUCH ${WORKDIR}/SAVE/QikStart.clt)
if(EXISTS ${WORKDIR}/SAVE/QikStart.svr)
  message(FATAL_ERROR "the save folder holds a QikStart.svr: the saved game would not lack its server half")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/run_and_compare.cmake)
