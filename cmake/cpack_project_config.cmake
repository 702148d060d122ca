# Read by cpack for every package it makes. Only the source package's
# configuration lists directories to pack whole: that package is switched
# off, as it would take in whatever lies in the tree, build directories
# included (make dist makes the source tarball, of the tracked files).
if(CPACK_INSTALLED_DIRECTORIES)
  message(FATAL_ERROR "CPack's source package is switched off: `make dist` makes the source tarball")
endif()
# Every time stamp in the packages (see cmake/package.cmake).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZELVANE_SOURCE_DATE_EPOCH}")
endif()
