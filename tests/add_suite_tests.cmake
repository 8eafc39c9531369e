# Run after a test executable is built: lists its GoogleTest tests and writes
# OUT, a CTest file with one test per suite (`<target>.<suite>`, running the
# executable with --gtest_filter=<suite>.*).
#
# One process per suite rather than per test: under the sanitizers a test
# process costs 0.3-1 s before its first test runs (loading and mapping the
# instrumented binary, the QApplication of the GUI tests), which over the
# two thousand tests of the suite was about half of the test phase on two
# cores. A suite shares its fixtures and helpers, so its tests already
# assume one another's company.
#
# Arguments (-D): EXE, TARGET, OUT, WORKING_DIRECTORY, LABELS (comma-separated),
# SERIAL (ON: every suite runs alone), SERIAL_REGEX (suites holding a test whose
# name, without a parameter prefix, matches it run alone).

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${listing_result}):\n${listing}\n${listing_errors}")
endif()

string(REPLACE "," ";" labels "${LABELS}")
set(suites)
set(current_suite)
# A typed or parameterised test is followed by "  # TypeParam = ..." or
# "  # GetParam() = ...": the name is what comes before. The comments go
# before the text is split into a list, since a bracket in them would join
# the lines that follow.
string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    # A suite's line ends in a dot; anything else (gtest_main's greeting)
    # is not part of the list.
    if(NOT line MATCHES "\\.$")
      continue()
    endif()
    string(REGEX REPLACE "\\.$" "" current_suite "${line}")
    list(APPEND suites "${current_suite}")
    set(count_${current_suite} 0)
    set(serial_${current_suite} ${SERIAL})
    continue()
  endif()
  string(STRIP "${line}" test_name)
  math(EXPR count_${current_suite} "${count_${current_suite}} + 1")
  if(SERIAL_REGEX AND "${current_suite}.${test_name}" MATCHES "^([^.]*/)?(${SERIAL_REGEX})")
    set(serial_${current_suite} ON)
  endif()
endforeach()

set(content "")
foreach(suite IN LISTS suites)
  set(name "${TARGET}.${suite}")
  # The old bound was 300 s a test; a suite keeps it and adds time for each
  # of its tests, so that a slow machine does not fail a long suite.
  math(EXPR timeout "300 + 30 * ${count_${suite}}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " TIMEOUT ${timeout}")
  if(labels)
    string(APPEND content " LABELS [==[${labels}]==]")
  endif()
  if(serial_${suite})
    string(APPEND content " RUN_SERIAL TRUE")
  endif()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${OUT}" "${content}")
