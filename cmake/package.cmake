# The .deb and the .tar.gz of what cmake/install.cmake installs: `cpack`
# in the build directory, or make package (scripts/package.sh), which
# builds with the distribution's flags and checks the .deb with lintian.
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

include(CPack)
