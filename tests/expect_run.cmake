# Runs a command and judges it by everything it tells: its exit code, a line it
# must print, a sanitizer report it must not print, and optionally a line it
# must not print either. A test that only looked for a printed line would pass
# whatever the command's exit code, or a report printed before the line.
#   cmake -DEXIT=<code> -DPRINTS=<regex> [-DNOT_PRINTS=<regex>] -P expect_run.cmake -- COMMAND [ARG...]
# The command's output is shown as it comes, so a run that times out still
# shows how far it got.
set(command)
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(after_dashes)
    string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${i}}")  # one argument, not a list
    list(APPEND command "${argument}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
if(NOT command OR NOT DEFINED EXIT OR NOT DEFINED PRINTS)
  message(FATAL_ERROR "usage: cmake -DEXIT=<code> -DPRINTS=<regex> [-DNOT_PRINTS=<regex>] -P expect_run.cmake -- COMMAND")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE exit OUTPUT_VARIABLE output ERROR_VARIABLE output
  ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)

set(faults)
if(NOT exit STREQUAL EXIT)
  list(APPEND faults "it ended with ${exit}, not ${EXIT}")
endif()
if(NOT output MATCHES "${PRINTS}")
  list(APPEND faults "it did not print \"${PRINTS}\"")
endif()
if(output MATCHES "Sanitizer|runtime error")
  list(APPEND faults "a sanitizer reported")
endif()
if(DEFINED NOT_PRINTS AND output MATCHES "${NOT_PRINTS}")
  list(APPEND faults "it printed \"${NOT_PRINTS}\"")
endif()
if(faults)
  list(JOIN faults "; " faults)
  message(FATAL_ERROR "${faults}")
endif()
