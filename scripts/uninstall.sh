#!/bin/sh
# Removes what `make install` put in place, and nothing else.
#
#   [DESTDIR=...] scripts/uninstall.sh BUILD_DIR PREFIX
#
# The list of files comes from the build itself: it is installed once more
# into a scratch directory, and every file found there is removed from
# DESTDIR/PREFIX. (CMake's install_manifest.txt is not used: any later
# install from the same build, a staged one as the tests make, replaces
# it.) Then the directories that are the converter's own (share/doc/zelvane)
# go, when nothing else is left in them.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR PREFIX" >&2
  exit 2
fi
script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
resolve_build_dir "$0" "$1"
prefix=$2
destdir=${DESTDIR:-}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-uninstall.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM
staging=$scratch/root
if ! DESTDIR=$staging cmake --install "$build_dir" --prefix "$prefix" >"$scratch/log" 2>&1; then
  echo "uninstall: cannot list what $build_dir installs:" >&2
  cat -- "$scratch/log" >&2
  exit 1
fi

(cd -- "$staging" && find . ! -type d) | while IFS= read -r file; do
  target=$destdir${file#.}
  if [ -e "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    echo "uninstall: removed $target"
  fi
done
(cd -- "$staging" && find . -depth -type d -name zelvane) | while IFS= read -r directory; do
  target=$destdir${directory#.}
  if [ -d "$target" ] && rmdir -- "$target" 2>/dev/null; then
    echo "uninstall: removed $target/"
  fi
done
