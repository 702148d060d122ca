#!/bin/sh
# Builds the Debian package and the .tar.gz (make package), then checks the
# .deb with lintian.
#
#   scripts/package.sh BUILD_DIR
#
# The build takes the flags a Debian package build takes, from
# dpkg-buildflags (optimisation, the stack protector, every hardening
# feature), with the build type None so that CMake adds none of its own;
# without dpkg-dev it is a plain Release build. Warnings are errors. The packages land in
# BUILD_DIR, lintian's report in BUILD_DIR/lintian.txt; an error or a
# warning from lintian fails the script (informational tags do not).
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
resolve_build_dir "$0" "$@"

if command -v dpkg-buildflags >/dev/null 2>&1; then
  # Every hardening feature, as Debian recommends for new packages (adds
  # immediate binding, -z now, to the defaults).
  DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
  export DEB_BUILD_MAINT_OPTIONS
  build_type=None
  cxx_flags="$(cd -- "$source_dir" && dpkg-buildflags --get CXXFLAGS) $(cd -- "$source_dir" && dpkg-buildflags --get CPPFLAGS)"
  linker_flags=$(cd -- "$source_dir" && dpkg-buildflags --get LDFLAGS)
else
  echo "package: dpkg-buildflags is missing (Debian package dpkg-dev): a plain Release build" >&2
  build_type=Release
  cxx_flags=""
  linker_flags=""
fi

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_CXX_FLAGS="$cxx_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" -DZELVANE_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
rm -f -- "$build_dir"/*.deb "$build_dir"/*.tar.gz
(cd -- "$build_dir" && cpack)

for deb in "$build_dir"/*.deb; do
  if ! command -v lintian >/dev/null 2>&1; then
    echo "package: lintian is missing (Debian package lintian): $deb is not checked" >&2
    break
  fi
  echo "package: lintian $deb"
  status=0
  lintian --fail-on error,warning --display-info -- "$deb" >"$build_dir/lintian.txt" 2>&1 || status=$?
  cat -- "$build_dir/lintian.txt"
  if [ "$status" -ne 0 ]; then
    echo "package: lintian found errors or warnings (above)" >&2
    exit 1
  fi
  echo "package: lintian reports no error and no warning"
done
