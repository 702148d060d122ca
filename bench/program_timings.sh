#!/bin/sh
# The converter timed against itself, by hyperfine (make bench runs it
# after bench_runs):
#
#   terminal  300 IdCodes (R = 1,000) on pseudo-terminals of 80 x 25,
#             300 x 100 and 4000 x 4000 (measure_run --terminal makes the
#             terminal and reads it)
#   startup   the converter as built and with the C++ runtime linked in
#             (STATIC_CONVERTER), on an empty FileBase
#
#   bench/program_timings.sh BUILD_DIR STATIC_CONVERTER
#
# Warm-ups, medians, the relative speeds and the export are hyperfine's:
# no case here needs the floor, whose own call time and turn-about order
# are what bench_runs is written for. Results: BUILD_DIR/bench/timings-
# terminal.json and timings-startup.json, with a Markdown table beside
# each. BENCH_EXTRA_ROUNDS runs per program (default 15); TMPDIR as for
# bench_runs. Skips, saying so, where hyperfine is not installed.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR STATIC_CONVERTER" >&2
  exit 2
fi
build_dir=$(cd -- "$1" && pwd)
static_converter=$2
runs=${BENCH_EXTRA_ROUNDS:-15}
if ! command -v hyperfine >/dev/null 2>&1; then
  echo "program_timings: skipped: needs hyperfine (Debian package hyperfine; scripts/install-deps.sh bench)"
  exit 0
fi
measure=$build_dir/bench/measure_run
converter=$build_dir/zelvane
results=$build_dir/bench
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-timings.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM
run=$scratch/run
mkdir -- "$run"

# Each run starts from a directory holding the FileBase alone.
timings() {
  name=$1
  shift
  (cd -- "$run" && hyperfine -N --style basic --warmup 2 --runs "$runs" \
    --prepare "find '$run' -mindepth 1 ! -name FB.DAT -delete" \
    --export-json "$results/timings-$name.json" --export-markdown "$results/timings-$name.md" "$@")
}

"$build_dir/bench/make_bench_filebase" 1000 300 "$run/FB.DAT"
timings terminal \
  -n 80x25 "'$measure' --terminal=80x25 -- '$converter' FB.DAT" \
  -n 300x100 "'$measure' --terminal=300x100 -- '$converter' FB.DAT" \
  -n 4000x4000 "'$measure' --terminal=4000x4000 -- '$converter' FB.DAT"

: >"$run/FB.DAT"
timings startup \
  -n dynamic "'$measure' -- '$converter' FB.DAT" \
  -n static "'$measure' -- '$static_converter' FB.DAT"
