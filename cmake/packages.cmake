# The packing step of make package: cpack on the build's configuration,
# the .deb and the .tar.gz into OUT. Where OUT's path holds bytes beyond
# ASCII, cpack packs in a fresh temporary directory of a plain name
# (cmake/plain_path.cmake), whatever the caller's locale, and the packages
# are then copied into OUT; that directory goes whether cpack succeeded or
# not.
#
#   cmake -DCPACK=cpack -DCONFIG=build/CPackConfig.cmake -DOUT=build -P cmake/packages.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/plain_path.cmake)

zelvane_is_plain_path(plain "${OUT}")
if(plain)
  execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${OUT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package: cpack failed (above)")
  endif()
  return()
endif()

zelvane_plain_temporary_root(root)
execute_process(COMMAND mktemp -d "${root}/zelvane-package.XXXXXXXX"
  OUTPUT_VARIABLE packing OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "package: cannot make a temporary directory in ${root} to pack in")
endif()
message("package: packing in ${packing}, as cpack cannot open files under ${OUT}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${packing}" RESULT_VARIABLE status)
if(status EQUAL 0)
  file(GLOB packages "${packing}/*.deb" "${packing}/*.tar.gz")
  file(COPY ${packages} DESTINATION "${OUT}")
endif()
file(REMOVE_RECURSE "${packing}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "package: cpack failed (above)")
endif()
