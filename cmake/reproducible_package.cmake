# make reproducible-package: builds the packages of the last commit twice,
# each from a clean copy of its files (the second under the restrictive
# umask 077), and compares them byte for byte.
#
#   cmake -P cmake/reproducible_package.cmake     (from the top of the tree)
cmake_minimum_required(VERSION 3.25)
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(top "${source}/build-reproducible")
find_program(git git REQUIRED)
find_program(sh sh REQUIRED)
find_program(tar tar REQUIRED)
# Both builds stamp the packages with the same time, the commit's.
execute_process(COMMAND ${git} -C "${source}" log -1 --format=%ct
  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

file(REMOVE_RECURSE "${top}")
foreach(copy one two)
  set(tree "${top}/${copy}")
  file(MAKE_DIRECTORY "${tree}")
  execute_process(COMMAND ${git} -C "${source}" archive -o "${top}/${copy}.tar" HEAD COMMAND_ERROR_IS_FATAL ANY)
  # tar, not file(ARCHIVE_EXTRACT): that reads the destination's path
  # through the locale and, without one, extracts nothing under a path
  # holding bytes beyond ASCII.
  execute_process(COMMAND ${tar} -xf "${top}/${copy}.tar" -C "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(umask 022)
  if(copy STREQUAL "two")
    set(umask 077)
  endif()
  # umask is the shell's to set: the packages must not depend on it.
  execute_process(COMMAND ${sh} -c "umask ${umask} && exec \"$0\" --workflow --preset package" ${CMAKE_COMMAND}
    WORKING_DIRECTORY "${tree}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(WRITE "${top}/${copy}.log" "${output}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "reproducible-package: the build in ${tree} failed:\n${output}")
  endif()
endforeach()

file(GLOB packages RELATIVE "${top}/one/build-package" "${top}/one/build-package/*.deb" "${top}/one/build-package/*.tar.gz")
if(NOT packages)
  message(FATAL_ERROR "reproducible-package: the first build made no package")
endif()
foreach(package IN LISTS packages)
  file(SHA256 "${top}/one/build-package/${package}" first)
  set(second "")
  if(EXISTS "${top}/two/build-package/${package}")
    file(SHA256 "${top}/two/build-package/${package}" second)
  endif()
  message("${first}  ${package}")
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "reproducible-package: ${package} differs between the two builds (${second})")
  endif()
endforeach()
message("reproducible-package: both builds gave the same packages")
