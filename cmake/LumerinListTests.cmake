# Run after a test program is linked: lists its GoogleTest tests and writes the CTest file that
# runs them.
#   cmake -D PROGRAM=... -D NAME=... -D RUNNER=... -D OUTPUT=... -D TIMEOUT=...
#         [-D SPLIT=ON|SUITES] [-D STUDIO_SLOTS=n] -P LumerinListTests.cmake
# Without SPLIT the whole program is one CTest test (one process); with SPLIT=ON every test is a
# CTest test and a process of its own, for programs that start quickly and whose tests mostly
# wait on other processes; with SPLIT=SUITES every suite is. With STUDIO_SLOTS above 0 the tests
# take turns over that many resource locks shared by every such program, so that no more tests
# than that run at once.
execute_process(COMMAND /bin/sh "${RUNNER}" "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors
                TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
set(suites "")
foreach(line IN LISTS lines)
  # A suite line starts in column 0 and ends with '.'; its tests follow, indented; either may
  # carry a comment with the type or value parameter.
  if(line MATCHES "^([^ #][^ ]*\\.)( *#.*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
  elseif(line MATCHES "^  ([^ ]+)( *#.*)?$")
    list(APPEND tests "${suite}${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT tests)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

set(script "")
set(slot 0)
macro(add_group test_name filter)
  set(lock "")
  if(STUDIO_SLOTS GREATER 0)
    set(lock " RESOURCE_LOCK lumerin_studio_${slot}")
    math(EXPR slot "(${slot} + 1) % ${STUDIO_SLOTS}")
  endif()
  string(APPEND script
    "add_test([==[${test_name}]==] /bin/sh [==[${RUNNER}]==] [==[${PROGRAM}]==] "
    "[==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test_name}]==] PROPERTIES TIMEOUT ${TIMEOUT}${lock})\n")
endmacro()
if(SPLIT STREQUAL "SUITES")
  foreach(suite IN LISTS suites)
    string(REGEX REPLACE "\\.$" "" suite_name "${suite}")
    add_group("${NAME}.${suite_name}" "${suite}*")
  endforeach()
elseif(SPLIT)
  foreach(test IN LISTS tests)
    add_group("${NAME}.${test}" "${test}")
  endforeach()
else()
  add_group("${NAME}" "*")
endif()
file(WRITE "${OUTPUT}" "${script}")
