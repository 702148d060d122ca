# make install: CMake's install step of a build into a prefix. It never
# configures or builds (so `sudo make install` leaves nothing of root's in
# the build), and a refusal says what was refused and what to do instead.
#
#   cmake -DBUILD=build -DPREFIX=/usr/local -P cmake/install_step.cmake   (DESTDIR from the environment)
cmake_minimum_required(VERSION 3.20)
if(NOT EXISTS "${BUILD}/cmake_install.cmake" OR NOT EXISTS "${BUILD}/zelvane")
  message(FATAL_ERROR "install: nothing is built in ${BUILD}; run make first (as yourself: install does not build)")
endif()
# A relative prefix is taken from the directory make (or this script) runs
# in, as BUILD is.
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
zelvane_refuse_backslash("$ENV{DESTDIR}${PREFIX}")
zelvane_absolute_path(PREFIX "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT status EQUAL 0)
  # CMake's own words name what it could not do, on the lines after its
  # "CMake Error at ... (file):".
  string(REGEX REPLACE "^.*CMake Error at [^\n]*\n" "" refused "${errors}")
  string(REGEX REPLACE "\n *\n.*$" "" refused "${refused}")
  string(REGEX REPLACE "[ \n]+" " " refused "${refused}")
  string(STRIP "${refused}" refused)
  message(NOTICE "install: refused: ${refused}\n"
    "install: to install under $ENV{DESTDIR}${PREFIX}, run it as root: sudo make install "
    "(without sudo: su -c 'make install'), or install under your home: make install PREFIX=$HOME/.local")
  message(FATAL_ERROR "install: nothing more was installed")
endif()
