#!/bin/sh
# Compiles everything (converter, tests, benchmarks) as Release with each
# compiler, warnings as errors, so that an optimised build that breaks is
# caught before it lands. Compiles only; make test runs the suite.
#
#   scripts/compile-check.sh [COMPILER...]    default: g++ clang++
#
# Each compiler builds into build-check-COMPILER at the top of the tree.
set -eu

source_dir=$(dirname -- "$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)")
[ $# -gt 0 ] || set -- g++ clang++
for compiler in "$@"; do
  if ! command -v "$compiler" >/dev/null 2>&1; then
    echo "compile-check: $compiler is not installed (scripts/install-deps.sh)" >&2
    exit 1
  fi
  build=$source_dir/build-check-$(basename -- "$compiler")
  echo "compile-check: Release with $compiler"
  cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Release \
    -DZELVANE_WERROR=ON -DBUILD_TESTING=ON -DZELVANE_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" >"$build/compile.log" 2>&1 || {
    cat -- "$build/compile.log" >&2
    echo "compile-check: the Release build with $compiler FAILED" >&2
    exit 1
  }
done
echo "compile-check: every build compiled"
