# make test: every test in the plain build (the valgrind runs among them),
# the same suite under ASan + UBSan, a few seconds of each fuzz target
# (skipped without clang++); each part as its workflow preset does it
# (configure, build, test), the next part whether or not one failed. Then
# every test that was skipped, with its reason, and one line saying
# whether every part passed.
#
#   cmake -P cmake/test_all.cmake        (from the top of the tree)
#
# By default each step says one line and its output goes to a log in the
# build (shown whole when the step fails); a failed test's output is shown
# whole. V=1 in the environment (make test V=1) shows every line as it comes.
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL give the jobs.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
include("${CMAKE_CURRENT_LIST_DIR}/test_record.cmake")

# part: configure preset, build directory, test preset.
set(parts "unit-test:dev:build:dev" "asan-test:asan:build-asan:asan" "fuzz-smoke:fuzz:build-fuzz:fuzz-smoke")
set(verbose FALSE)
if(DEFINED ENV{V} AND NOT "$ENV{V}" STREQUAL "" AND NOT "$ENV{V}" STREQUAL "0")
  set(verbose TRUE)
endif()
set(jobs "")
if(DEFINED ENV{CTEST_PARALLEL_LEVEL} AND NOT "$ENV{CTEST_PARALLEL_LEVEL}" STREQUAL "")
  set(jobs --parallel "$ENV{CTEST_PARALLEL_LEVEL}")
endif()

# Runs a command whose output streams (V=1) or goes to `log`. Sets
# `status` in the caller.
function(run_logged log)
  if(verbose)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE result)
  else()
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${source}" RESULT_VARIABLE result
      OUTPUT_FILE "${log}" ERROR_FILE "${log}")
  endif()
  set(status ${result} PARENT_SCOPE)
endfunction()

# Runs one step of `part` as run_logged does, its log shown whole when the
# step fails. Sets `status` in the caller.
function(run_step part what log)
  run_logged("${log}" ${ARGN})
  set(result ${status})
  if(NOT result EQUAL 0)
    message("${part}: ${what}: FAILED (${result})")
    if(NOT verbose)
      file(READ "${log}" output)
      message("${output}")
    endif()
  endif()
  set(status ${result} PARENT_SCOPE)
endfunction()

set(failed "")
set(records "")
foreach(part IN LISTS parts)
  string(REPLACE ":" ";" fields "${part}")
  list(GET fields 0 name)
  list(GET fields 1 configure)
  list(GET fields 2 build)
  list(GET fields 3 test)
  set(logs "${source}/${build}/Testing")
  set(record "${logs}/${name}.junit.xml")
  list(APPEND records "${name}=${record}")
  file(REMOVE "${record}")
  message("${name}: the preset ${configure}, its tests ${test}")
  if(name STREQUAL "fuzz-smoke")
    find_program(clang clang++)
    if(NOT clang)
      message("fuzz-smoke: SKIPPED: needs clang++, which is not installed (scripts/install-deps.sh test)")
      list(POP_BACK records)
      list(APPEND records "${name}=needs clang++, which is not installed")
      continue()
    endif()
  endif()
  file(MAKE_DIRECTORY "${logs}")
  run_step(${name} configure "${logs}/${name}.configure.log" ${CMAKE_COMMAND} --preset ${configure})
  if(status EQUAL 0)
    message("${name}: configured; building (the log: ${build}/Testing/${name}.build.log)")
    run_step(${name} build "${logs}/${name}.build.log" ${CMAKE_COMMAND} --build --preset ${configure})
  endif()
  if(status EQUAL 0)
    message("${name}: built; testing (the log: ${build}/Testing/${name}.log)")
    # A failure is shown from CTest's record, each failed test whole.
    run_logged("${logs}/${name}.log" ${CMAKE_CTEST_COMMAND} --preset ${test} ${jobs} --output-junit "${record}")
    if(EXISTS "${record}")
      zelvane_show_test_record(${name} "${record}")
    elseif(NOT status EQUAL 0 AND NOT verbose)
      file(READ "${logs}/${name}.log" output)
      message("${output}")
    endif()
  endif()
  if(NOT status EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()

zelvane_show_skipped_tests(${records})
zelvane_show_test_totals()
if(failed)
  list(JOIN failed ", " shown)
  message(FATAL_ERROR "make test: FAILED: ${shown} (the others passed)")
endif()
message("make test: every part passed (unit-test, asan-test, fuzz-smoke)")
