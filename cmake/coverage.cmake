# The coverage build (preset coverage): coverage-reset removes the counts
# of earlier runs (they would add up with the next one's; the workflow
# coverage runs it before the tests), and coverage-report prints the line and then the branch coverage of every
# file of src/ over the last test run: a way to find behaviour that no test
# exercises, not a figure to reach. Branches that only the compiler made
# (exception clean-up, calls that cannot throw) are left out. The reports
# stay in the build as coverage-lines.txt and coverage-branches.txt.
add_custom_target(coverage-reset
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/coverage_reset.cmake
  VERBATIM)
find_program(ZELVANE_GCOVR gcovr)
if(ZELVANE_GCOVR)
  set(gcovr ${ZELVANE_GCOVR} --root ${PROJECT_SOURCE_DIR} --object-directory ${PROJECT_BINARY_DIR}
    --filter ${PROJECT_SOURCE_DIR}/src/ --exclude-throw-branches --exclude-unreachable-branches)
  add_custom_target(coverage-report
    COMMAND ${gcovr} --txt ${PROJECT_BINARY_DIR}/coverage-lines.txt
    COMMAND ${gcovr} --branches --txt ${PROJECT_BINARY_DIR}/coverage-branches.txt
    COMMAND ${CMAKE_COMMAND} -E cat ${PROJECT_BINARY_DIR}/coverage-lines.txt ${PROJECT_BINARY_DIR}/coverage-branches.txt
    VERBATIM)
else()
  add_custom_target(coverage-report
    COMMAND ${CMAKE_COMMAND} -E echo "coverage-report: needs gcovr (Debian package gcovr), which is not installed"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
