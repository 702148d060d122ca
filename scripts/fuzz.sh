#!/usr/bin/env bash
# Fuzzes the converter with libFuzzer: one record through the entry
# formatter, the command tail through the FileBase name rules, and a whole
# FileBase through both passes on the in-memory platform.
#
#   scripts/fuzz.sh long    each target for FUZZ_SECONDS seconds (60)
#   scripts/fuzz.sh smoke   each target for FUZZ_SMOKE_SECONDS seconds (5)
#
# It configures and builds build-fuzz with clang first (FUZZ_BUILD and
# FUZZ_CXX choose another). The seeds in fuzz/corpus/<target> are only read;
# what the fuzzer finds goes to build-fuzz/corpus/<target>. An input that
# crashes a target, breaks one of its properties or makes it hang is kept in
# build-fuzz/crashes/<target>/, and the script fails.
set -euo pipefail

case "${1:-}" in
  long) seconds=${FUZZ_SECONDS:-60} ;;
  smoke) seconds=${FUZZ_SMOKE_SECONDS:-5} ;;
  *)
    echo "usage: $0 long|smoke" >&2
    exit 2
    ;;
esac

source_dir=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
build=${FUZZ_BUILD:-$source_dir/build-fuzz}
cxx=${FUZZ_CXX:-clang++}
# The smoke run is part of make test: without clang it is skipped, saying
# so; a long run was asked for by name, and fails.
if ! command -v "$cxx" >/dev/null; then
  if [ "$1" = smoke ]; then
    echo "fuzz.sh: SKIPPED: needs $cxx, which is not installed; libFuzzer comes with clang (scripts/install-deps.sh)"
    exit 0
  fi
  echo "fuzz.sh: $cxx is not installed; libFuzzer comes with clang (scripts/install-deps.sh)" >&2
  exit 1
fi

# Target and the longest input worth trying: a record, a command line, a
# FileBase of some two dozen records (every record is read once per IdCode).
targets=(entry_formatter_fuzzer file_base_name_fuzzer conversion_fuzzer)
declare -A max_len=([entry_formatter_fuzzer]=338 [file_base_name_fuzzer]=512 [conversion_fuzzer]=8192)
# A run that takes longer than this is a hang.
hang_seconds=10

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DZELVANE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DZELVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target/
  log=$build/$target.log
  mkdir -p "$corpus" "$crashes"
  echo "fuzz.sh: $target for $seconds s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout="$hang_seconds" -max_len="${max_len[$target]}" \
    -print_final_stats=1 -artifact_prefix="$crashes" "$corpus" "$source_dir/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz.sh: $target FAILED; the input is in $crashes, the whole log in $log:" >&2
    tail -n 40 "$log" >&2
    status=1
    continue
  fi
  grep -E '^stat::number_of_executed_units|^Done ' "$log" | tail -n 1
done
exit "$status"
