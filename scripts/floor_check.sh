#!/bin/sh
# Checks that the floor makes exactly the converter's system calls: both run
# under strace on the same FileBases, each in a directory of its own with the
# same contents, and their calls must match one for one, arguments, data and
# results included.
#
#   scripts/floor_check.sh BUILD_DIR
#
# What is compared: for the converter, every file and descriptor call from
# the first one that names the FileBase (the lookup of its spelling when it
# is opened) to the end; what comes before is start-up (loading, the
# terminal probe, the banner, the existence test). For the floor, every call
# between its "plan" line and its result line on standard output. Cases: the
# bundled sample in an empty directory and again over its own output, a
# generated FileBase with multi-line descriptions, IdCodes that differ only
# in letter case (one file gathers both), a part record at the end, and an
# empty FileBase. Exits 1 on the first difference, showing it. A CTest
# test of the bench build (label bench).
#
# A shell script, not CMake: it compares strace's traces line by line with
# awk and sed, which CMake's string commands would do at a crawl and less
# plainly.
set -eu

# A relative BUILD_DIR is taken from the current directory, or else from the
# top of the tree, so the check runs from anywhere.
source_dir=$(dirname -- "$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)")
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
case $1 in
  /*) build_dir=$1 ;;
  *) if [ -d "$1" ]; then build_dir=$(cd -- "$1" && pwd); else build_dir=$source_dir/$1; fi ;;
esac

converter=$build_dir/zelvane
floor=$build_dir/bench/floor
generate=$build_dir/bench/make_bench_filebase
make_filebase=$build_dir/make_filebase
for tool in "$converter" "$floor" "$generate" "$make_filebase"; do
  if [ ! -x "$tool" ]; then
    echo "floor_check: no $tool; build first (make build)" >&2
    exit 1
  fi
done
if ! command -v strace >/dev/null 2>&1; then
  echo "floor_check: needs strace, which is not installed (Debian package strace)" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-floor-check.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM

fb=FB.DAT
tab=$(printf '\t')

# The calls of one program, run without a terminal in directory $1.
trace() {
  dir=$1
  out=$2
  shift 2
  if ! (cd -- "$dir" && setsid strace -e trace=file,desc -s 65536 -o "$out" "$@" "$fb" </dev/null >/dev/null \
    2>"$scratch/stderr"); then
    echo "floor_check: $1 failed under strace on $dir:" >&2
    cat -- "$scratch/stderr" >&2
    exit 1
  fi
}

# A look-up that finds nothing shows the address of its buffer, which lies
# elsewhere in each program: addresses are not compared.
without_addresses() {
  sed -E 's/0x[0-9a-f]+/0x.../g'
}

converter_calls() {
  awk -v name="\"$fb\"" 'NR > 1 && index($0, name) { on = 1 } on && !/^(exit_group|\+\+\+)/' "$1" | without_addresses
}

floor_calls() {
  awk '/^write\(1, "floor_ns=/ { on = 0 } on; /^write\(1, "plan / { on = 1 }' "$1" | without_addresses
}

cases=0
# Compares the two programs in directories $1 (converter) and $2 (floor),
# whose contents are the same.
compare() {
  label=$1
  trace "$2" "$scratch/converter.trace" "$converter"
  trace "$3" "$scratch/floor.trace" "$floor"
  converter_calls "$scratch/converter.trace" >"$scratch/converter.calls"
  floor_calls "$scratch/floor.trace" >"$scratch/floor.calls"
  if [ ! -s "$scratch/converter.calls" ]; then
    echo "floor_check: $label: the converter made no call on $fb" >&2
    exit 1
  fi
  if ! cmp -s "$scratch/converter.calls" "$scratch/floor.calls"; then
    echo "floor_check: $label: the floor's calls differ from the converter's (< converter, > floor):" >&2
    diff "$scratch/converter.calls" "$scratch/floor.calls" | cut -c1-200 | head -20 >&2
    exit 1
  fi
  cases=$((cases + 1))
  echo "floor_check: $label: $(wc -l <"$scratch/converter.calls") calls, the same"
}

# A fresh pair of directories holding the FileBase $2, named after $1.
fresh_pair() {
  rm -rf -- "${scratch:?}/$1"
  mkdir -p -- "$scratch/$1/converter" "$scratch/$1/floor"
  cp -- "$2" "$scratch/$1/converter/$fb"
  cp -- "$2" "$scratch/$1/floor/$fb"
}

check() {
  fresh_pair "$1" "$2"
  compare "$1" "$scratch/$1/converter" "$scratch/$1/floor"
}

check "sample, empty directory" "$source_dir/examples/sample.fb"
compare "sample, over its own output" "$scratch/sample, empty directory/converter" "$scratch/sample, empty directory/floor"

"$generate" 300 12 "$scratch/generated.fb"
check "300 records in 12 areas" "$scratch/generated.fb"

{
  printf 'ONE.ZIP%s100%s01/02/93%sab%sfirst of a lower-case area\n' "$tab" "$tab" "$tab" "$tab"
  printf 'TWO.ZIP%s200%s01/02/93%sAB%sthe same name in capitals\n' "$tab" "$tab" "$tab" "$tab"
  printf 'THREE.ZIP%s300%s01/02/93%sab%sback in the lower-case area\n' "$tab" "$tab" "$tab" "$tab"
} >"$scratch/clash.txt"
"$make_filebase" "$scratch/clash.txt" "$scratch/clash.fb"
check "IdCodes differing in letter case" "$scratch/clash.fb"

cp -- "$scratch/generated.fb" "$scratch/part.fb"
head -c 200 "$scratch/generated.fb" >>"$scratch/part.fb"
check "a part record at the end" "$scratch/part.fb"

: >"$scratch/empty.fb"
check "an empty FileBase" "$scratch/empty.fb"

echo "floor_check: all $cases cases match call for call"
