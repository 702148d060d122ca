# Lists every skipped test with its reason, from CTest's whole logs (make
# test, at its end: ctest itself shows only "***Skipped").
#
#   cmake -P cmake/skipped_tests.cmake LOG...
#
# A log is Testing/Temporary/LastTest.log of a run, or a one-line note
# of a run that did not happen at all. The reason of a GoogleTest skip is
# what follows its "FILE:LINE: Skipped" line; of another test, its
# "Skipped: ..." output line.
cmake_minimum_required(VERSION 3.20)
set(skipped "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 3 ${last})
  set(log "${CMAKE_ARGV${index}}")
  # Which run: the log's name (unit-test.log gives "unit-test").
  get_filename_component(run "${log}" NAME_WE)
  if(NOT EXISTS "${log}")
    list(APPEND skipped "${log}: not run")
    continue()
  endif()
  # One list element a line: the characters a CMake list treats specially
  # (";" and brackets) stand in for themselves as <s>, <o> and <c>.
  file(READ "${log}" content)
  string(REPLACE ";" "<s>" content "${content}")
  string(REPLACE "[" "<o>" content "${content}")
  string(REPLACE "]" "<c>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  if(NOT content MATCHES "Test: ")
    string(STRIP "${content}" note)
    list(APPEND skipped "${note}")
    continue()
  endif()
  set(test "")
  set(reason "")
  set(in_reason FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
      set(test "${CMAKE_MATCH_1}")
      set(reason "")
    elseif(line MATCHES ": Skipped$")
      set(in_reason TRUE)
    elseif(in_reason AND line MATCHES "^<o>  SKIPPED <c>")
      set(in_reason FALSE)
    elseif(in_reason)
      string(APPEND reason "${line} ")
    elseif(line MATCHES "^Skipped: (.*)$")
      set(reason "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^Skip regular expression found|^Skip return code")
      string(STRIP "${reason}" reason)
      list(APPEND skipped "${run}: ${test}: ${reason}")
    endif()
  endforeach()
endforeach()

list(LENGTH skipped count)
if(count EQUAL 0)
  message("No test was skipped.")
else()
  list(JOIN skipped "\n  " shown)
  string(REPLACE "<s>" ";" shown "${shown}")
  string(REPLACE "<o>" "[" shown "${shown}")
  string(REPLACE "<c>" "]" shown "${shown}")
  message("Skipped (${count}), with the reason:\n  ${shown}")
endif()
