# Removes what an install put in place, from the record it keeps under its
# prefix (cmake/install_record.cmake). Needs no build.
#
#   cmake [-DPREFIX=/usr/local] -P cmake/uninstall.cmake     (make uninstall)
#
# It removes nothing the install did not put there:
# - A record that cannot be read, or that names a path outside the prefix
#   (or one with "." or ".." parts), refuses the whole uninstall: nothing
#   is removed.
# - A recorded file is removed only if it is still a file (a link or a
#   directory in its place is left, never followed), and only if no
#   directory on its way below the prefix is a link; else it is left and
#   named, and the uninstall fails once it has done the rest.
# - A recorded directory (one the install had to create: under the prefix,
#   the prefix itself or a directory on the way to it) is removed with
#   rmdir, deepest first, so only when it is empty: the files someone put
#   there since stay, with it. Nothing is ever removed recursively.
# - The record goes last, once every recorded file has gone: a second run
#   finds no record and has nothing to do.
# A staged install (DESTDIR) keeps no record: its staging directory is
# removed as a whole.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
if(NOT DEFINED PREFIX OR PREFIX STREQUAL "")
  set(PREFIX /usr/local)
endif()
zelvane_absolute_path(PREFIX "${PREFIX}")
set(root "$ENV{DESTDIR}${PREFIX}")
set(record "${root}/${ZELVANE_INSTALL_RECORD}")
zelvane_path_exists(there "${record}")
if(NOT there)
  message("uninstall: nothing to remove under ${root}: no ${ZELVANE_INSTALL_RECORD} there "
    "(a staged install keeps none: remove its staging directory)")
  return()
endif()

function(refuse why)
  message(NOTICE "uninstall: refused: ${why}")
  message(FATAL_ERROR "uninstall: nothing was removed")
endfunction()

# Strictly below the root: "/" ends it already.
if(root STREQUAL "/")
  set(below "/")
else()
  set(below "${root}/")
endif()
string(LENGTH "${below}" below_length)

# Whether `path` starts with `start`, byte for byte (no pattern).
function(starts_with out path start)
  string(LENGTH "${start}" length)
  string(SUBSTRING "${path}" 0 ${length} head)
  if(head STREQUAL start)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Where `path` (absolute, clean) lies: "below" the root, "root" itself, on
# the way "above" it (one of its parent directories), or "outside".
function(place_of out path)
  starts_with(is_below "${path}" "${below}")
  starts_with(is_above "${root}/" "${path}/")
  if(path STREQUAL root)
    set(${out} root PARENT_SCOPE)
  elseif(is_below)
    set(${out} below PARENT_SCOPE)
  elseif(is_above OR path STREQUAL "/")
    set(${out} above PARENT_SCOPE)
  else()
    set(${out} outside PARENT_SCOPE)
  endif()
endfunction()

# The first link among the directories between the root and `path` (below
# it) into `out`; "" when there is none.
function(link_on_the_way out path)
  string(SUBSTRING "${path}" ${below_length} -1 rest)
  set(way "${root}")
  string(FIND "${rest}" "/" slash)
  while(NOT slash EQUAL -1)
    string(SUBSTRING "${rest}" 0 ${slash} part)
    set(way "${way}/${part}")
    if(IS_SYMLINK "${way}")
      set(${out} "${way}" PARENT_SCOPE)
      return()
    endif()
    math(EXPR after "${slash} + 1")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(FIND "${rest}" "/" slash)
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Every entry of `lines` checked before anything is removed: each must be
# clean and inside the prefix (a directory may be the prefix or on the way
# to it). Refuses the uninstall otherwise; `names_record_out`: whether one
# of them is the record.
function(check_entries lines kind names_record_out)
  set(${names_record_out} FALSE PARENT_SCOPE)
  while(NOT lines STREQUAL "")
    zelvane_take_entry("${lines}" path lines problem)
    if(NOT problem STREQUAL "")
      refuse("${record}: a ${kind} entry holds ${problem}")
    endif()
    zelvane_absolute_path(clean "${path}")
    if(NOT clean STREQUAL path)
      refuse("${record} names ${path}, which is not a plain absolute path (\".\", \"..\" or a doubled slash)")
    endif()
    place_of(place "${path}")
    if(place STREQUAL "outside" OR (kind STREQUAL "file" AND NOT place STREQUAL "below"))
      refuse("${record} names ${path}, which is not inside ${root}")
    endif()
    if(path STREQUAL record)
      set(${names_record_out} TRUE PARENT_SCOPE)
    endif()
  endwhile()
endfunction()

# The record itself must be what the install wrote: a file, reached through
# no link below the prefix.
link_on_the_way(link "${record}")
if(NOT link STREQUAL "")
  refuse("${record} is reached through the link ${link}")
elseif(IS_SYMLINK "${record}")
  refuse("${record} is a link, not the record the install wrote")
endif()
zelvane_read_install_record("${record}" files directories problem)
if(NOT problem STREQUAL "")
  refuse("${record}: ${problem}")
endif()
check_entries("${files}" file names_record)
check_entries("${directories}" directory names_record_as_directory)
# A file of that name that does not list itself is not an install's record.
if(NOT names_record OR names_record_as_directory)
  refuse("${record} does not name itself as a file: it is not the record of an install")
endif()

set(left 0)
function(leave path why)
  message(NOTICE "uninstall: warning: left ${path}: ${why}")
  math(EXPR count "${left} + 1")
  set(left ${count} PARENT_SCOPE)
endfunction()

# file(REMOVE) says nothing when it cannot: whether the file went is looked
# at afterwards.
function(remove_file path)
  file(REMOVE "${path}")
  zelvane_path_exists(there "${path}")
  if(there)
    leave("${path}" "it could not be removed")
    set(left ${left} PARENT_SCOPE)
  else()
    message("uninstall: removed ${path}")
  endif()
endfunction()

# The files, the record last.
while(NOT files STREQUAL "")
  zelvane_take_entry("${files}" path files problem)
  link_on_the_way(link "${path}")
  if(path STREQUAL record)
    continue()
  elseif(NOT link STREQUAL "")
    leave("${path}" "${link} on its way is a link")
  elseif(IS_SYMLINK "${path}")
    leave("${path}" "it is a link now, not the file installed")
  elseif(IS_DIRECTORY "${path}")
    leave("${path}" "it is a directory now, not the file installed")
  else()
    zelvane_path_exists(there "${path}")
    if(NOT there)
      continue()
    endif()
    remove_file("${path}")
  endif()
endwhile()
if(left EQUAL 0)
  remove_file("${record}")
endif()

# The directories, deepest first (most slashes), each with a plain rmdir.
set(deepest 0)
set(lines "${directories}")
while(NOT lines STREQUAL "")
  zelvane_take_entry("${lines}" path lines problem)
  string(REPLACE "/" "" slashless "${path}")
  string(LENGTH "${path}" length)
  string(LENGTH "${slashless}" slashless_length)
  math(EXPR depth "${length} - ${slashless_length}")
  if(depth GREATER deepest)
    set(deepest ${depth})
  endif()
endwhile()
while(deepest GREATER 0)
  set(depth ${deepest})
  math(EXPR deepest "${deepest} - 1")
  set(lines "${directories}")
  while(NOT lines STREQUAL "")
    zelvane_take_entry("${lines}" path lines problem)
    string(REPLACE "/" "" slashless "${path}")
    string(LENGTH "${path}" length)
    string(LENGTH "${slashless}" slashless_length)
    math(EXPR path_depth "${length} - ${slashless_length}")
    zelvane_path_exists(there "${path}")
    if(NOT path_depth EQUAL depth OR NOT there)
      continue()
    endif()
    place_of(place "${path}")
    set(link "")
    if(place STREQUAL "below")
      link_on_the_way(link "${path}")
    endif()
    if(NOT link STREQUAL "")
      leave("${path}/" "${link} on its way is a link")
    elseif(IS_SYMLINK "${path}" OR NOT IS_DIRECTORY "${path}")
      leave("${path}" "it is no longer the directory the install made")
    else()
      # rmdir's own reason, in the C locale's words, after its last ": ".
      execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C rmdir -- "${path}"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE why)
      string(REGEX REPLACE "^.*: " "" why "${why}")
      string(STRIP "${why}" why)
      if(status EQUAL 0)
        message("uninstall: removed ${path}/")
      elseif(why STREQUAL "Directory not empty")
        message("uninstall: kept ${path}/: it holds what the install did not put there")
      else()
        leave("${path}/" "${why}")
      endif()
    endif()
  endwhile()
endwhile()

if(NOT left EQUAL 0)
  zelvane_path_exists(there "${record}")
  if(there)
    set(kept "; ${record} stays, for another run once they are dealt with")
  else()
    set(kept "")
  endif()
  message(NOTICE "uninstall: ${left} recorded entries were left (named above)${kept}")
  message(FATAL_ERROR "uninstall: not everything the install put there was removed")
endif()
