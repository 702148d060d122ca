# The compiler and linker flags of a Debian package build, with every
# hardening feature, as dpkg-buildflags gives them (the preset package
# turns ZELVANE_DPKG_BUILDFLAGS on): in front of any flags of the cache.
find_program(ZELVANE_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT ZELVANE_DPKG_BUILDFLAGS_PROGRAM)
  message(FATAL_ERROR "The package build takes Debian's flags from dpkg-buildflags (Debian package dpkg-dev), "
    "which is not installed")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${ZELVANE_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
    OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(CMAKE_CXX_FLAGS "${debian_CPPFLAGS} ${debian_CXXFLAGS} ${CMAKE_CXX_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS "${debian_LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
# dpkg-buildflags leaves out its map of the build's path (which keeps the
# path out of the binary, so that two trees build the same bytes) where the
# path holds a blank, which its flags cannot carry: given here as one
# argument of its own, whatever the path.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
