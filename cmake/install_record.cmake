# The record an install that is not staged (no DESTDIR) keeps of what it
# put in place, under its prefix: one path a line, every file, then every
# directory it had to create. `cmake -P cmake/uninstall.cmake` reads it, so
# that uninstalling needs neither the build nor its settings. A staged
# install (a package) keeps none: where it is unpacked, the staging
# machine's directories mean nothing.
#
# Included by cmake/install.cmake, whose install step calls the two
# functions, and by cmake/uninstall.cmake.
set(ZELVANE_INSTALL_RECORD share/doc/zelvane/installed-files)

function(zelvane_install_is_staged out)
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Before the first file: the directories on the way to each of
# `destinations` (relative to the prefix) that are not there yet, into
# zelvane_made_directories.
function(zelvane_note_missing_directories destinations)
  set(made "")
  foreach(destination IN LISTS destinations)
    set(path "${CMAKE_INSTALL_PREFIX}/${destination}")
    while(NOT EXISTS "${path}" AND NOT path STREQUAL "/")
      list(APPEND made "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES made)
  set(zelvane_made_directories "${made}" PARENT_SCOPE)
endfunction()

# After the last file: the record, of CMake's list of the files installed
# and of the directories noted before.
function(zelvane_write_install_record)
  zelvane_install_is_staged(staged)
  if(staged)
    return()
  endif()
  set(record "${CMAKE_INSTALL_PREFIX}/${ZELVANE_INSTALL_RECORD}")
  string(JOIN "\n" lines ${CMAKE_INSTALL_MANIFEST_FILES} "${record}" ${zelvane_made_directories})
  message(STATUS "Recording: ${record}")
  file(WRITE "${record}" "${lines}\n")
endfunction()
