# The .deb and the .tar.gz of what cmake/install.cmake installs: `cpack`
# in the build directory, or make package, which builds the preset package
# with Debian's flags and checks the .deb with lintian. With
# SOURCE_DATE_EPOCH set (make package sets it from the last commit) every
# time stamp in them is that one, so two builds give the same bytes.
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

# The source tarball is make dist's; CPack's own is switched off there.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project_config.cmake)

include(CPack)
