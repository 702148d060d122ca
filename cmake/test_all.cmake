# make test: every test in the plain build (the valgrind runs among them),
# the same suite under ASan + UBSan, a few seconds of each fuzz target
# (skipped without clang++); each part as its workflow preset does it
# (configure, build, test), the next part whether or not one failed. Then
# every test that was skipped, with its reason, and one line saying
# whether every part passed.
#
#   cmake -P cmake/test_all.cmake        (from the top of the tree)
#
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL give the jobs.
cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)

# part: configure preset, build directory, test preset.
set(parts "unit-test:dev:build:dev" "asan-test:asan:build-asan:asan" "fuzz-smoke:fuzz:build-fuzz:fuzz-smoke")

set(failed "")
set(logs "")
foreach(part IN LISTS parts)
  string(REPLACE ":" ";" fields "${part}")
  list(GET fields 0 name)
  list(GET fields 1 configure)
  list(GET fields 2 build)
  list(GET fields 3 test)
  set(log "${source}/${build}/Testing/${name}.log")
  list(APPEND logs "${log}")
  file(REMOVE "${log}")
  message("${name}: the preset ${configure}, its tests ${test}")
  if(name STREQUAL "fuzz-smoke")
    find_program(clang clang++)
    if(NOT clang)
      message("fuzz-smoke: SKIPPED: needs clang++, which is not installed (scripts/install-deps.sh test)")
      file(WRITE "${log}" "fuzz-smoke: needs clang++, which is not installed\n")
      continue()
    endif()
  endif()
  # The configure step's own report only where it fails.
  execute_process(COMMAND ${CMAKE_COMMAND} --preset ${configure} WORKING_DIRECTORY "${source}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message("${output}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} --build --preset ${configure} WORKING_DIRECTORY "${source}"
      RESULT_VARIABLE status)
  endif()
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --preset ${test} WORKING_DIRECTORY "${source}"
      RESULT_VARIABLE status)
    # CTest keeps the whole log of its last run only: kept by the part's name.
    if(EXISTS "${source}/${build}/Testing/Temporary/LastTest.log")
      file(COPY_FILE "${source}/${build}/Testing/Temporary/LastTest.log" "${log}")
    endif()
  endif()
  if(NOT status EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -P "${source}/cmake/skipped_tests.cmake" ${logs})
if(failed)
  list(JOIN failed ", " shown)
  message(FATAL_ERROR "make test: FAILED: ${shown} (the others passed)")
endif()
message("make test: every part passed (unit-test, asan-test, fuzz-smoke)")
