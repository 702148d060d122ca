#!/bin/sh
# make install and make uninstall: installs what a build holds, or removes
# what such an install put in place, and nothing else. Never configures or
# builds (so `sudo make install` leaves no file of root's in the build).
#
#   [DESTDIR=...] scripts/install.sh install|uninstall BUILD_DIR PREFIX
#
# The list of files comes from the build itself: it is installed into a
# scratch directory first, and every file found there is what install puts
# in (and uninstall takes out of) DESTDIR/PREFIX. (CMake's
# install_manifest.txt is not used, and not left behind: any later install
# from the same build replaces it, and as root it would be root's.) install
# records the directories it had to create in share/doc/zelvane; uninstall
# removes them again once they are empty, and share/doc/zelvane itself.
set -eu

if [ $# -ne 3 ] || { [ "$1" != install ] && [ "$1" != uninstall ]; }; then
  echo "usage: $0 install|uninstall BUILD_DIR PREFIX" >&2
  exit 2
fi
action=$1
shift
script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
resolve_build_dir "$0" "$1"
prefix=$2
destdir=${DESTDIR:-}
record=$prefix/share/doc/zelvane/directories-made-by-install

if [ ! -f "$build_dir/cmake_install.cmake" ] || [ ! -x "$build_dir/zelvane" ]; then
  echo "$action: nothing is built in $build_dir; run make first (as yourself: install does not build)" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-install.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM

# install_files ROOT: CMake's install step into DESTDIR=ROOT.
install_files() {
  status=0
  DESTDIR=$1 cmake --install "$build_dir" --prefix "$prefix" >"$scratch/log" 2>&1 || status=$?
  rm -f -- "$build_dir/install_manifest.txt"
  if [ "$status" -ne 0 ]; then
    echo "$action: cmake --install $build_dir failed (is all of it built? run make first):" >&2
    cat -- "$scratch/log" >&2
    exit 1
  fi
}

staging=$scratch/root
install_files "$staging"

if [ "$action" = install ]; then
  (cd -- "$staging" && find . -mindepth 1 -type d) | while IFS= read -r directory; do
    [ -d "$destdir${directory#.}" ] || echo "${directory#.}"
  done >"$scratch/made"
  install_files "$destdir"
  cp -- "$scratch/made" "$destdir$record"
  chmod 644 -- "$destdir$record"
  echo "install: installed $build_dir under $destdir$prefix"
  exit 0
fi

if [ -f "$destdir$record" ]; then cp -- "$destdir$record" "$scratch/made"; else : >"$scratch/made"; fi
{
  (cd -- "$staging" && find . ! -type d) | sed 's/^\.//'
  echo "$record"
} | while IFS= read -r file; do
  target=$destdir$file
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "uninstall: removed $target"
  fi
done
# Deepest first, so that a directory's own directories go before it.
{
  (cd -- "$staging" && find . -type d -name zelvane) | sed 's/^\.//'
  cat -- "$scratch/made"
} | LC_ALL=C sort -r -u | while IFS= read -r directory; do
  target=$destdir$directory
  if [ -d "$target" ] && rmdir -- "$target" 2>/dev/null; then
    echo "uninstall: removed $target/"
  fi
done
