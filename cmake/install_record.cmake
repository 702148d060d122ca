# The record an install that is not staged (no DESTDIR) keeps of what it
# put in place, under its prefix, so that uninstalling needs neither the
# build nor its settings. A staged install (a package) keeps none: where it
# is unpacked, the staging machine's directories mean nothing.
#
# One entry a line, "file PATH" for every file, then "directory PATH" for
# every directory the install had to create, deepest first. PATH is
# absolute and holds any byte a Linux path may hold: a backslash is written
# "\\" and a newline "\n", every other byte as it is. The record is read
# and written whole, as bytes (file(READ) and file(WRITE)), and no path is
# ever put in a CMake list: file(STRINGS), lists and globs cut or change
# names that hold bytes beyond ASCII, ";", "[" or "\".
#
# Included by cmake/install.cmake, whose install step calls
# zelvane_absolute_path, zelvane_note_missing_directories and
# zelvane_write_install_record, and by cmake/uninstall.cmake.
set(ZELVANE_INSTALL_RECORD share/doc/zelvane/installed-files)

function(zelvane_install_is_staged out)
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# `path` absolute, against the directory the command runs in (cmake -P
# and cmake --install both take that as the current source directory), and
# without "." or ".." parts, doubled or trailing slashes: the one form both
# the install and the uninstall compare paths in. A backslash is a byte of
# a name, as Linux has it (get_filename_component would make it a slash).
function(zelvane_absolute_path out path)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE absolute)
  if(absolute MATCHES "./$")
    string(LENGTH "${absolute}" length)
    math(EXPR length "${length} - 1")
    string(SUBSTRING "${absolute}" 0 ${length} absolute)
  endif()
  set(${out} "${absolute}" PARENT_SCOPE)
endfunction()

# CMake's install step takes a backslash for a slash when it makes the
# directories, then fails on the name as given, leaving those behind:
# refused before anything is made.
function(zelvane_refuse_backslash prefix)
  string(FIND "${prefix}" "\\" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${prefix} holds a backslash, which CMake's install cannot put in a directory name")
  endif()
endfunction()

# Whether there is an entry at `path`, a link (dangling or not) included.
# if(EXISTS) and file(TIMESTAMP) answer whether it can be read: for a file
# its user may not read, test(1) has the last word.
function(zelvane_path_exists out path)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}" OR IS_DIRECTORY "${path}")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND test -e "${path}" RESULT_VARIABLE status)
  if(status EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(zelvane_record_line out kind path)
  string(REPLACE "\\" "\\\\" escaped "${path}")
  string(REPLACE "\n" "\\n" escaped "${escaped}")
  set(${out} "${kind} ${escaped}\n" PARENT_SCOPE)
endfunction()

# Before the first file: the directories on the way to each of
# `destinations` (relative to the prefix) that are not there yet, deepest
# first, as record lines, into zelvane_made_directories. The directories a
# former install under the same prefix made stay noted, as its record says.
function(zelvane_note_missing_directories destinations)
  set(made "")
  foreach(destination IN LISTS destinations)
    # Below the prefix: the destination and its parents, up to the prefix.
    set(relative "${destination}")
    while(NOT relative STREQUAL "")
      zelvane_path_exists(there "${CMAKE_INSTALL_PREFIX}/${relative}")
      if(there)
        break()
      endif()
      zelvane_record_line(line directory "${CMAKE_INSTALL_PREFIX}/${relative}")
      string(FIND "\n${made}" "\n${line}" seen)
      if(seen EQUAL -1)
        string(APPEND made "${line}")
      endif()
      get_filename_component(relative "${relative}" DIRECTORY)
    endwhile()
  endforeach()
  # The prefix and its parents: the climb ends at "/", whose parent is
  # itself (the prefix is absolute, so it gets there).
  set(path "${CMAKE_INSTALL_PREFIX}")
  zelvane_path_exists(there "${path}")
  while(NOT there)
    zelvane_record_line(line directory "${path}")
    string(APPEND made "${line}")
    get_filename_component(parent "${path}" DIRECTORY)
    if(parent STREQUAL path)
      break()
    endif()
    set(path "${parent}")
    zelvane_path_exists(there "${path}")
  endwhile()
  set(record "${CMAKE_INSTALL_PREFIX}/${ZELVANE_INSTALL_RECORD}")
  zelvane_path_exists(there "${record}")
  if(there AND NOT IS_SYMLINK "${record}")
    zelvane_read_install_record("${record}" former_files former_directories problem)
    if(problem STREQUAL "")
      while(NOT former_directories STREQUAL "")
        zelvane_take_entry("${former_directories}" path former_directories problem)
        zelvane_record_line(line directory "${path}")
        string(FIND "\n${made}" "\n${line}" seen)
        if(seen EQUAL -1)
          string(APPEND made "${line}")
        endif()
      endwhile()
    endif()
  endif()
  set(zelvane_made_directories "${made}" PARENT_SCOPE)
endfunction()

# After the last file: the record, of `files` (relative to the prefix) and
# of the directories noted before.
function(zelvane_write_install_record files)
  zelvane_install_is_staged(staged)
  if(staged)
    return()
  endif()
  set(record "${CMAKE_INSTALL_PREFIX}/${ZELVANE_INSTALL_RECORD}")
  set(lines "")
  foreach(file IN LISTS files)
    zelvane_record_line(line file "${CMAKE_INSTALL_PREFIX}/${file}")
    string(APPEND lines "${line}")
  endforeach()
  zelvane_record_line(line file "${record}")
  string(APPEND lines "${line}${zelvane_made_directories}")
  message(STATUS "Recording: ${record}")
  file(WRITE "${record}" "${lines}")
endfunction()

# The record's lines, split by kind and still escaped ("file " and
# "directory " taken off, each line ending in a newline), into
# `files_out` and `directories_out`; `problem_out` is "" or what makes the
# record unreadable (it cannot be opened, a line of another form, a last
# line cut short).
function(zelvane_read_install_record record files_out directories_out problem_out)
  set(${files_out} "" PARENT_SCOPE)
  set(${directories_out} "" PARENT_SCOPE)
  # cmake -E cat says why a record cannot be read, where file(READ) would
  # end the script.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${record}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE why)
  if(NOT status EQUAL 0)
    string(STRIP "${why}" why)
    set(${problem_out} "it cannot be read (${why})" PARENT_SCOPE)
    return()
  endif()
  file(READ "${record}" text)
  set(files "")
  set(directories "")
  set(number 0)
  string(LENGTH "${text}" left)
  while(left GREATER 0)
    math(EXPR number "${number} + 1")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(${problem_out} "its line ${number} does not end (a record cut short)" PARENT_SCOPE)
      return()
    endif()
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${text}" 0 ${next} line)
    string(SUBSTRING "${text}" ${next} -1 text)
    math(EXPR left "${left} - ${next}")
    if(line MATCHES "^file /")
      string(SUBSTRING "${line}" 5 -1 path)
      string(APPEND files "${path}")
    elseif(line MATCHES "^directory /")
      string(SUBSTRING "${line}" 10 -1 path)
      string(APPEND directories "${path}")
    else()
      set(${problem_out} "its line ${number} is not \"file /PATH\" or \"directory /PATH\"" PARENT_SCOPE)
      return()
    endif()
  endwhile()
  set(${files_out} "${files}" PARENT_SCOPE)
  set(${directories_out} "${directories}" PARENT_SCOPE)
  set(${problem_out} "" PARENT_SCOPE)
endfunction()

# The first entry of `lines` (escaped entries, each ending in a newline),
# unescaped, into `path_out`, and the lines after it into `rest_out`;
# `problem_out` is "" or what is wrong with its escapes.
function(zelvane_take_entry lines path_out rest_out problem_out)
  string(FIND "${lines}" "\n" end)
  string(SUBSTRING "${lines}" 0 ${end} escaped)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${lines}" ${next} -1 rest)
  set(path "")
  set(problem "")
  string(FIND "${escaped}" "\\" at)
  while(NOT at EQUAL -1)
    string(SUBSTRING "${escaped}" 0 ${at} before)
    math(EXPR code "${at} + 1")
    string(SUBSTRING "${escaped}" ${code} 1 escape)
    if(escape STREQUAL "\\")
      string(APPEND path "${before}\\")
    elseif(escape STREQUAL "n")
      string(APPEND path "${before}\n")
    else()
      set(problem "a backslash that is not \"\\\\\" or \"\\n\"")
      break()
    endif()
    math(EXPR after "${at} + 2")
    string(SUBSTRING "${escaped}" ${after} -1 escaped)
    string(FIND "${escaped}" "\\" at)
  endwhile()
  string(APPEND path "${escaped}")
  set(${path_out} "${path}" PARENT_SCOPE)
  set(${rest_out} "${rest}" PARENT_SCOPE)
  set(${problem_out} "${problem}" PARENT_SCOPE)
endfunction()
