# Checks the .deb of this version with lintian: no error and no warning.
# Its temporary files go to a directory of the build (not the system's
# temporary directory, where it would leave some behind), removed after.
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
file(COPY ${debs} DESTINATION "${scratch}")
get_filename_component(deb_name ${debs} NAME)
# lintian cannot open files whose path holds bytes beyond ASCII: where the
# build's does, it works through a link of a plain name to that directory
# (cmake/plain_path.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/plain_path.cmake)
set(seen "${scratch}")
zelvane_is_plain_path(plain "${scratch}")
if(NOT plain)
  zelvane_plain_temporary_root(temporary)
  string(MD5 tag "${scratch}")
  set(seen "${temporary}/zelvane-lintian-${tag}")
  file(REMOVE "${seen}")
  file(CREATE_LINK "${scratch}" "${seen}" SYMBOLIC)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${seen}"
    "${LINTIAN}" --fail-on error,warning --display-info -- "${seen}/${deb_name}"
  RESULT_VARIABLE status)
if(NOT seen STREQUAL scratch)
  file(REMOVE "${seen}")
endif()
file(REMOVE_RECURSE "${scratch}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian: the .deb has errors or warnings (above)")
endif()
message("package: lintian reports no error and no warning on ${debs}")
