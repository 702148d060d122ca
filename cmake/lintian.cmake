# Checks the .deb of this version with lintian: no error and no warning.
# Its temporary files go to a directory of the build, removed after.
#   cmake -DBUILD=... -DVERSION=... -DLINTIAN=... -P cmake/lintian.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT LINTIAN)
  message(WARNING "package: lintian is not installed (Debian package lintian): the .deb is not checked")
  return()
endif()
file(GLOB debs "${BUILD}/zelvane_${VERSION}_*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "lintian: expected one zelvane_${VERSION}_*.deb in ${BUILD}, found ${count}")
endif()
set(scratch "${BUILD}/lintian-tmp")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${scratch}"
    "${LINTIAN}" --fail-on error,warning --display-info -- ${debs}
  RESULT_VARIABLE status)
file(REMOVE_RECURSE "${scratch}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian: the .deb has errors or warnings (above)")
endif()
message("package: lintian reports no error and no warning on ${debs}")
