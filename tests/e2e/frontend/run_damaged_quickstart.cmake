# The quick start over a last save that cannot be loaded: a damaged save is
# put in the save folder and named as the quick start's last save in the
# registry file, then the run goes on as run_and_compare.cmake's, which puts
# the original registry file (kept here as REGISTRY.before) back after the
# program's run; LEAVES takes the damaged save away. The save is no saved
# game at all; with HALVES, it is the instant-action scenario's whole client
# half naming "damaged.svr", the scenario's server half under another save
# identifier: halves that disagree.
file(READ ${REGISTRY} registry)
string(REGEX REPLACE "\"QUICKSTARTFILE\"=\"[^\"\n]*\"" "\"QUICKSTARTFILE\"=\"damaged.clt\"" named "${registry}")
if(NOT named MATCHES "\"QUICKSTARTFILE\"=\"damaged.clt\"")
  message(FATAL_ERROR "${REGISTRY} holds no QUICKSTARTFILE to name the damaged save in")
endif()
if(HALVES)
  # The header's server file name, its length byte first, stands at byte 13
  # and ends before byte 27; the save identifier at byte 5 of the server's half.
  execute_process(COMMAND sh -c "{ head -c 13 SCENARIO/QikStart.clt && printf '\\014damaged.svr\\000' &&
    tail -c +28 SCENARIO/QikStart.clt; } >SAVE/damaged.clt && cp SCENARIO/QikStart.svr SAVE/damaged.svr &&
    printf '\\377\\377' | dd of=SAVE/damaged.svr bs=1 seek=5 conv=notrunc status=none"
    WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the save whose halves disagree could not be made")
  endif()
else()
  file(WRITE ${WORKDIR}/SAVE/damaged.clt "not a saved game")
endif()
file(COPY_FILE ${REGISTRY} ${REGISTRY}.before)
file(WRITE ${REGISTRY} "${named}")
include(${CMAKE_CURRENT_LIST_DIR}/run_and_compare.cmake)
