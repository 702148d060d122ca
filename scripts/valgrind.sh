#!/bin/sh
# Runs the built converter under valgrind's memcheck, without a terminal as
# the end-to-end tests do: the usage text, a conversion of the sample
# FileBase, and runs that fail before, at the start of and in the middle of
# a conversion. Any memory error or leak, or an exit status other than the
# run's own, fails the script.
#
#   scripts/valgrind.sh BUILD_DIR
#
# BUILD_DIR holds a plain (not sanitized) build; a relative path is taken
# from the current directory, or else from the top of the source tree.
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
source_dir=$(dirname -- "$script_dir")
sample=$source_dir/examples/sample.fb
# What valgrind ends with when it found an error; no run of ours ends so.
valgrind_failed=99

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
if [ ! -x "$build/zelvane" ] && [ -x "$source_dir/$build/zelvane" ]; then build=$source_dir/$build; fi
binary=$(CDPATH='' cd -- "$build" 2>/dev/null && pwd)/zelvane
if [ ! -x "$binary" ]; then
  echo "valgrind.sh: no built converter in $1 (make build)" >&2
  exit 1
fi
# Part of make test: without valgrind (or setsid) the runs are skipped,
# saying so.
for tool in valgrind setsid; do
  if ! command -v "$tool" >/dev/null; then
    echo "valgrind.sh: SKIPPED: needs $tool, which is not installed (scripts/install-deps.sh)"
    exit 0
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-valgrind.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

# check NAME EXPECTED_STATUS DIRECTORY [ARGUMENT...]: one run of the
# converter in DIRECTORY, in a session of its own (so with no terminal).
check() {
  name=$1
  expected=$2
  directory=$3
  shift 3
  report=$scratch/$name.valgrind
  status=0
  (cd "$directory" && setsid --wait valgrind --quiet --log-file="$report" --error-exitcode=$valgrind_failed \
    --leak-check=full --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible \
    "$binary" "$@") </dev/null >"$scratch/$name.out" 2>"$scratch/$name.err" || status=$?
  if [ "$status" -eq $valgrind_failed ]; then
    echo "valgrind.sh: $name: memcheck found errors:" >&2
    cat "$report" >&2
    failures=$((failures + 1))
  elif [ "$status" -ne "$expected" ]; then
    echo "valgrind.sh: $name: exit status $status, not $expected; the run showed:" >&2
    cat "$scratch/$name.err" >&2
    failures=$((failures + 1))
  else
    echo "valgrind.sh: $name: clean (exit status $status)"
  fi
}

# A board directory with the sample FileBase in it.
board() {
  directory=$scratch/$1
  mkdir -p "$directory"
  cp "$sample" "$directory/SAMPLE.FB"
  echo "$directory"
}

check usage 2 "$(board usage)"
check help 0 "$(board help)" --help
check conversion 0 "$(board conversion)" sample.fb
if [ ! -s "$scratch/conversion/UTIL." ]; then
  echo "valgrind.sh: conversion: no directory file UTIL. was written" >&2
  failures=$((failures + 1))
fi
check missing-directory 76 "$(board missing-directory)" nodir/sample.fb
check wildcard 64 "$(board wildcard)" 'sample.*'
directory=$(board directory-as-filebase)
mkdir "$directory/AREA"
check directory-as-filebase 75 "$directory" AREA
# The second IdCode's file cannot be opened: the failure comes with the
# FileBase open and the first directory file just closed.
directory=$(board mid-conversion)
mkdir "$directory/GAMES."
check mid-conversion 75 "$directory" sample.fb

if [ "$failures" -ne 0 ]; then
  echo "valgrind.sh: $failures run(s) failed" >&2
  exit 1
fi
