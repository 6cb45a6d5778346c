# Run after a test program is linked: lists its tests and writes the ctest
# file that runs them in groups (cmake/testrun.sh) while keeping one ctest
# test per test, which answers from its group's report (CHECKER, built from
# cmake/testcheck.cpp). Arguments: TEST_EXE TARGET GROUP_DIR OUT_FILE RUNNER CHECKER WORKDIR
# GROUP_SIZE and LONG_GROUP_SIZE (tests per process, of the other suites and
# of the long suite), LABELS (may be empty), TEST_TIMEOUT and LONG_TEST_TIMEOUT: the
# seconds one test may take, of the long suite or the others, in its group
# (the runner's watchdog stops a group whose test goes over) and alone.
# COSTS_FILE (cmake/TestCosts.cmake) sets BRISEL_TEST_COSTS, BRISEL_WAITING_TESTS
# and BRISEL_JACK_SERVER_TESTS; GROUP_COST is the most seconds of them one group
# holds (0: no limit); CORE_SLOTS the "cores" slots of a core a computing group
# takes (a waiting one takes a "waits" slot instead). RULES only makes a change of those files
# remake the groups.

# A listing runs no test: the leak check at its exit would check nothing.
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
else()
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
execute_process(COMMAND "${TEST_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXE} failed (${rc}):\n${listing}")
endif()
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# Suites whose name ends in "Long" (minutes of audio rendered, say) form the
# long suite: label "long", groups of their own, run by CI after the others.
# Their tests are long next to a process start, so small groups cost little and
# let ctest spread them over every core instead of one group holding most.
set(names)
set(long_names)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][^ ]*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(test "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT test MATCHES "^DISABLED_")
      if(suite MATCHES "Long$")
        list(APPEND long_names "${suite}|${test}")
      else()
        list(APPEND names "${suite}|${test}")
      endif()
    endif()
  endif()
endforeach()

# Costs in tenths of a second, by "Suite.Test" or "Suite" (the concurrency
# tests take the ThreadSanitizer build's own); a test not listed counts as one
# tenth, about what most take.
set(BRISEL_TEST_COSTS)
set(BRISEL_WAITING_TESTS)
set(BRISEL_JACK_SERVER_TESTS)
if(COSTS_FILE)
  include("${COSTS_FILE}")
  if(LABELS MATCHES "(^|;)concurrency(;|$)")
    set(BRISEL_TEST_COSTS ${BRISEL_THREAD_TEST_COSTS})
  endif()
endif()
if("${GROUP_COST}" STREQUAL "")
  set(GROUP_COST 0)
elseif(NOT GROUP_COST MATCHES "^[0-9]+$")
  message(FATAL_ERROR "GROUP_COST must be a number of seconds, not '${GROUP_COST}'")
endif()
foreach(entry IN LISTS BRISEL_TEST_COSTS)
  if(NOT entry MATCHES "^(.+)=([0-9]+)$")
    message(FATAL_ERROR "BRISEL_TEST_COSTS: '${entry}' is not Suite[.Test]=seconds")
  endif()
  math(EXPR "cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2} * 10")
endforeach()
foreach(entry IN LISTS BRISEL_WAITING_TESTS)
  set("waits_${entry}" ON)
endforeach()
foreach(entry IN LISTS BRISEL_JACK_SERVER_TESTS)
  set("jack_${entry}" ON)
endforeach()
if("${CORE_SLOTS}" STREQUAL "")
  set(CORE_SLOTS 1)
elseif(NOT CORE_SLOTS MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "CORE_SLOTS must be a positive number, not '${CORE_SLOTS}'")
endif()
math(EXPR group_cost_limit "${GROUP_COST} * 10")

# The resources a group takes, and its checks of JACK clients too: a test that
# failed in its group runs again alone there, on a JACK server of its own.
# waits and jack name the variables that say which kind it is.
macro(brisel_schedule_property var waits jack)
  if(${waits})
    set(${var} " RESOURCE_GROUPS waits:1")
  else()
    set(${var} " RESOURCE_GROUPS cores:${CORE_SLOTS}")
  endif()
  if(${jack})
    string(APPEND ${var} " RESOURCE_LOCK jack_server")
  endif()
endmacro()

set(content "")
set(group 0)
set(in_group 0)
set(filter "")
set(checks "")
macro(brisel_flush_group)
  if(in_group GREATER 0)
    set(prefix "${GROUP_DIR}/group-${group}")
    set(fixture "${TARGET}.group-${group}")
    # Only a backstop: the watchdog stops a hung test long before.
    math(EXPR group_timeout "${in_group} * ${group_limit} + 60")
    if(group_timeout GREATER 3000)
      set(group_timeout 3000)
    endif()
    # ctest starts the costliest first (a fresh build has no timings of its
    # own); a group that computes takes a core's "cores" slots of ctest's
    # file of resources, one that waits a "waits" slot, so it runs beside
    # them.
    math(EXPR whole "${group_total} / 10")
    math(EXPR tenth "${group_total} % 10")
    brisel_schedule_property(core_property group_waits group_jack)
    string(APPEND content
      "add_test([==[${fixture}]==] /bin/bash [==[${RUNNER}]==] group [==[${TEST_EXE}]==] [==[${prefix}]==] [==[${filter}]==] ${group_limit})\n"
      "set_tests_properties([==[${fixture}]==] PROPERTIES FIXTURES_SETUP [==[${fixture}]==] TIMEOUT ${group_timeout}"
      " COST ${whole}.${tenth}${core_property} WORKING_DIRECTORY [==[${WORKDIR}]==]${label_property})\n"
      "${checks}")
  endif()
endmacro()
macro(brisel_write_groups entries labels limit size)
set(group_limit ${limit})
if(NOT "${labels}" STREQUAL "")
  set(label_property " LABELS [==[${labels}]==]")
else()
  set(label_property "")
endif()
set(in_group 0)
foreach(entry IN LISTS ${entries})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 s)
  list(GET parts 1 t)
  if(DEFINED "cost_${s}.${t}")
    set(cost "${cost_${s}.${t}}")
  elseif(DEFINED "cost_${s}")
    set(cost "${cost_${s}}")
  else()
    set(cost 1)
  endif()
  if(DEFINED "waits_${s}.${t}" OR DEFINED "waits_${s}")
    set(waits ON)
  else()
    set(waits OFF)
  endif()
  if(DEFINED "jack_${s}")
    set(jack ON)
  else()
    set(jack OFF)
  endif()
  # A group holds tests that wait or tests that compute, not both, JACK
  # clients or none, and ends before it would take longer than the limit: a
  # long group would end the run alone on one core.
  if(in_group GREATER 0)
    math(EXPR after "${group_total} + ${cost}")
    if((NOT waits STREQUAL group_waits) OR (NOT jack STREQUAL group_jack)
       OR (group_cost_limit GREATER 0 AND after GREATER group_cost_limit))
      brisel_flush_group()
      set(in_group 0)
    endif()
  endif()
  if(in_group EQUAL 0)
    math(EXPR group "${group} + 1")
    set(filter "")
    set(checks "")
    set(group_total 0)
    set(group_waits ${waits})
    set(group_jack ${jack})
  endif()
  math(EXPR group_total "${group_total} + ${cost}")
  if(filter)
    string(APPEND filter ":")
  endif()
  string(APPEND filter "${s}.${t}")
  set(prefix "${GROUP_DIR}/group-${group}")
  set(check_property "")
  if(jack)
    brisel_schedule_property(check_property waits jack)
  endif()
  # The check answers 77 for a test its report shows skipped, never for one
  # whose program failed (cmake/testcheck.cpp); what a test prints is no verdict.
  string(APPEND checks
    "add_test([==[${s}.${t}]==] [==[${CHECKER}]==] [==[${TEST_EXE}]==] [==[${prefix}]==] [==[${s}]==] [==[${t}]==])\n"
    "set_tests_properties([==[${s}.${t}]==] PROPERTIES FIXTURES_REQUIRED [==[${TARGET}.group-${group}]==] TIMEOUT ${group_limit}"
    " SKIP_RETURN_CODE 77 WORKING_DIRECTORY [==[${WORKDIR}]==]${label_property}${check_property})\n")
  math(EXPR in_group "${in_group} + 1")
  if(in_group EQUAL ${size})
    brisel_flush_group()
    set(in_group 0)
  endif()
endforeach()
brisel_flush_group()
endmacro()

foreach(var GROUP_SIZE LONG_GROUP_SIZE TEST_TIMEOUT LONG_TEST_TIMEOUT)
  if(NOT "${${var}}" MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${var} must be a positive number, not '${${var}}'")
  endif()
endforeach()
brisel_write_groups(names "${LABELS}" ${TEST_TIMEOUT} ${GROUP_SIZE})
set(long_labels ${LABELS} long)
brisel_write_groups(long_names "${long_labels}" ${LONG_TEST_TIMEOUT} ${LONG_GROUP_SIZE})
file(WRITE "${OUT_FILE}" "${content}")
