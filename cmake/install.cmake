# What `cmake --install` (and so make install and the packages) puts in
# place, under the prefix:
#   bin/zelvane                        the converter
#   share/man/man1/zelvane.1.gz        its manual page
#   share/doc/zelvane/copyright        the licence
#   share/doc/zelvane/changelog.gz     the changes, in Debian's changelog form
#   share/doc/zelvane/installed-files  what was installed, in an install
#                                      that is not staged (cmake/install_record.cmake)
# Pages and changelogs are compressed with gzip -9n, as Debian's policy asks:
# no name and no time stamp inside, so every build gives the same bytes.
include(GNUInstallDirs)

# CMake's install step writes its own list of the installed files into the
# build, as whoever installs: after `sudo make install` a file of root's
# there. That list goes to /dev/null; the record below is the one kept.
file(REMOVE ${PROJECT_BINARY_DIR}/install_manifest.txt)
file(CREATE_LINK /dev/null ${PROJECT_BINARY_DIR}/install_manifest.txt SYMBOLIC)

# The uninstall removes only what lies under the prefix, so every place
# the files go is relative to it.
foreach(destination CMAKE_INSTALL_BINDIR CMAKE_INSTALL_MANDIR CMAKE_INSTALL_DOCDIR)
  if(IS_ABSOLUTE "${${destination}}")
    message(FATAL_ERROR "${destination} is ${${destination}}: it must be relative to the prefix")
  endif()
endforeach()

# First, in every install: the prefix made absolute, against the directory
# the install was run from (`cmake --install build --prefix relstage`
# installs into ./relstage), before CMake's own steps use it.
set(ZELVANE_INSTALL_RECORD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)
install(CODE "include(\"${ZELVANE_INSTALL_RECORD_SCRIPT}\")
  zelvane_refuse_backslash(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  zelvane_absolute_path(CMAKE_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  zelvane_install_is_staged(staged)
  if(NOT staged)
    zelvane_note_missing_directories(\"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}\")
  endif()")

install(TARGETS zelvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(docs/zelvane.1.in ${PROJECT_BINARY_DIR}/zelvane.1 @ONLY)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)

find_program(ZELVANE_GZIP gzip)
if(ZELVANE_GZIP)
  set(ZELVANE_COMPRESSED ${PROJECT_BINARY_DIR}/compressed)
  foreach(file zelvane.1 changelog)
    add_custom_command(OUTPUT ${ZELVANE_COMPRESSED}/${file}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/${file} ${ZELVANE_COMPRESSED}/${file}
      COMMAND ${ZELVANE_GZIP} -9nf ${ZELVANE_COMPRESSED}/${file}
      DEPENDS ${PROJECT_BINARY_DIR}/${file}
      COMMENT "Compressing ${file}" VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${ZELVANE_COMPRESSED}/zelvane.1.gz ${ZELVANE_COMPRESSED}/changelog.gz)
  set(ZELVANE_PAGE zelvane.1.gz)
  set(ZELVANE_CHANGELOG changelog.gz)
  install(FILES ${ZELVANE_COMPRESSED}/zelvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${ZELVANE_COMPRESSED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  message(STATUS "gzip not found: the manual page and changelog are installed uncompressed")
  set(ZELVANE_PAGE zelvane.1)
  set(ZELVANE_CHANGELOG changelog)
  install(FILES ${PROJECT_BINARY_DIR}/zelvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Last, in an install that is not staged: the record of what it did, every
# file installed above.
install(CODE "zelvane_write_install_record(\"${CMAKE_INSTALL_BINDIR}/zelvane;${CMAKE_INSTALL_MANDIR}/man1/${ZELVANE_PAGE};${CMAKE_INSTALL_DOCDIR}/copyright;${CMAKE_INSTALL_DOCDIR}/${ZELVANE_CHANGELOG}\")")
