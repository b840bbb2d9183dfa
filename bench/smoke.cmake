# Runs one benchmark at its smoke size for CTest:
#   cmake -DFIGURES=REGEX [-DCONNECTION_FILE=FILE] -P smoke.cmake -- PROGRAM ARGUMENTS...
# It passes when the program ends with status 0 and prints a line matching REGEX (its figures).
# CTest's PASS_REGULAR_EXPRESSION alone would ignore the status, and the status is where a
# sanitizer reports a leak or a crash after the figures were printed. With CONNECTION_FILE, an
# argument "{connection}" becomes the connection string the test cluster wrote there, without its
# database name, as a user copies it (scripts/pg-cluster.sh): the cluster exists only once its
# fixture has started it, long after CMake registered the test.
set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(after_separator)
    if(argument STREQUAL "{connection}")
      file(READ "${CONNECTION_FILE}" argument)
      string(STRIP "${argument}" argument)
      string(REPLACE " dbname=postgres" "" argument "${argument}")
    endif()
    list(APPEND command "${argument}")
  elseif(argument STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "smoke.cmake: no program after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
message("${output}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "the benchmark ended with status ${status}")
endif()
if(NOT output MATCHES "${FIGURES}")
  message(FATAL_ERROR "the benchmark printed no line matching: ${FIGURES}")
endif()
