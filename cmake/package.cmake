# The .deb and the .tar.gz of what cmake/install.cmake installs: `cpack`
# in the build directory, or the workflow package (make package), which
# builds with Debian's flags, packs and checks the .deb with lintian (the
# target lintian). Every time stamp in them is SOURCE_DATE_EPOCH, from the
# environment or else the last commit's time (out of a source tarball: the
# time of its CMakeLists.txt), so two builds of one commit give the same
# bytes.
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "The ZELVANE Authors")
set(CPACK_PACKAGE_CONTACT "${ZELVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert UltraBBS 2.x FileBases to Quorvex 14.x directory files")
set(CPACK_PACKAGE_DESCRIPTION
  "ZELVANE reads the file list of an UltraBBS 2.x bulletin board, its FileBase\n"
  "file, and writes one Quorvex 14.x directory file per ID code (file area),\n"
  "with every listed file's name, size, date and wrapped description.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A native package (no Debian revision): its changelog is changelog.gz.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: computed from the binary's libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_ZELVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_program(ZELVANE_GIT git)
  if(ZELVANE_GIT)
    execute_process(COMMAND ${ZELVANE_GIT} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE CPACK_ZELVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT CPACK_ZELVANE_SOURCE_DATE_EPOCH)
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt CPACK_ZELVANE_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()

# The source tarball is make dist's; CPack's own is switched off there.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake)

include(CPack)

# The packages (the workflow package builds this target, then lintian's):
# cpack under umask 022 whatever the caller's, as the files and
# directories cpack makes itself take the umask's modes, inside the .deb
# and in its archive's headers, so two builds would differ; from any path
# the build lies in (cmake/packages.cmake).
find_program(ZELVANE_SH sh)
add_custom_target(packages
  COMMAND ${ZELVANE_SH} -c "umask 022 && exec \"$0\" \"$@\"" ${CMAKE_COMMAND}
    -DCPACK=${CMAKE_CPACK_COMMAND} -DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake -DOUT=${PROJECT_BINARY_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/packages.cmake
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR} VERBATIM)

# lintian on the .deb of this version, with its temporary files in the build.
find_program(ZELVANE_LINTIAN lintian)
add_custom_target(lintian
  COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DVERSION=${PROJECT_VERSION} -DLINTIAN=${ZELVANE_LINTIAN}
    -P ${PROJECT_SOURCE_DIR}/cmake/lintian.cmake
  VERBATIM)
