# Removes the counts of earlier runs from a coverage build.
#   cmake -DBUILD=... -P cmake/coverage_reset.cmake
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE counts "${BUILD}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
