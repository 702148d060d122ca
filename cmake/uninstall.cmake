# Removes what an install put in place, from the record it keeps under its
# prefix (cmake/install_record.cmake): every file, then every directory it
# had to create, deepest first, once empty. Needs no build.
#
#   cmake [-DPREFIX=/usr/local] -P cmake/uninstall.cmake     (make uninstall)
#
# A second run finds no record and has nothing to do. A staged install
# (DESTDIR) keeps no record: its staging directory is removed as a whole.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
if(NOT DEFINED PREFIX OR PREFIX STREQUAL "")
  set(PREFIX /usr/local)
endif()
set(root "$ENV{DESTDIR}${PREFIX}")
set(record "${root}/${ZELVANE_INSTALL_RECORD}")
if(NOT EXISTS "${record}")
  message("uninstall: nothing to remove under ${root}: no ${ZELVANE_INSTALL_RECORD} there "
    "(a staged install keeps none: remove its staging directory)")
  return()
endif()

file(STRINGS "${record}" recorded)
set(directories "")
foreach(path IN LISTS recorded)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND directories "${path}")
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    message("uninstall: removed ${path}")
  endif()
endforeach()
# The record's own directory goes too once it is empty.
get_filename_component(record_directory "${record}" DIRECTORY)
list(APPEND directories "${record_directory}")
list(REMOVE_DUPLICATES directories)
list(SORT directories)
list(REVERSE directories)
foreach(directory IN LISTS directories)
  file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
  if(IS_DIRECTORY "${directory}" AND entries STREQUAL "")
    file(REMOVE_RECURSE "${directory}")
    message("uninstall: removed ${directory}/")
  endif()
endforeach()
