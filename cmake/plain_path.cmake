# Some packaging tools cannot open a file whose path holds bytes beyond
# ASCII: cpack, without a locale that reads them (and none reads a byte
# that is not UTF-8), and lintian. Where the build's path does, they work
# in a temporary directory of a plain name.
#
# Included by cmake/packages.cmake and cmake/lintian.cmake.

# Whether `path` holds only letters, digits, "/", ".", "_", "+" and "-".
function(zelvane_is_plain_path out path)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Where such a directory goes: TMPDIR when its path is plain, else /tmp.
function(zelvane_plain_temporary_root out)
  zelvane_is_plain_path(plain "$ENV{TMPDIR}")
  if(plain)
    set(${out} "$ENV{TMPDIR}" PARENT_SCOPE)
  else()
    set(${out} /tmp PARENT_SCOPE)
  endif()
endfunction()
