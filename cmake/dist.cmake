# The source tarball, zelvane-VERSION.tar.gz in the build: the files of the
# last commit (make dist), whatever lies in the tree besides.
find_program(ZELVANE_GIT git)
if(ZELVANE_GIT)
  set(ZELVANE_DIST_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
  add_custom_target(dist
    COMMAND ${ZELVANE_GIT} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz --prefix=${ZELVANE_DIST_NAME}/
      -o ${PROJECT_BINARY_DIR}/${ZELVANE_DIST_NAME}.tar.gz HEAD
    COMMAND ${CMAKE_COMMAND} -E echo "dist: ${PROJECT_BINARY_DIR}/${ZELVANE_DIST_NAME}.tar.gz"
    VERBATIM)
endif()
