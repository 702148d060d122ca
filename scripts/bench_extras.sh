#!/bin/sh
# The costs that grow with something other than the FileBase, and start-up
# (run by scripts/bench.sh after the sizes; also on its own):
#
#   scripts/bench_extras.sh BUILD_DIR
#
#   allocations  the heap allocations of a run (count_allocations) for
#                R = 2,000 and R = 200,000 records in 10 IdCodes: they must
#                be the same
#   terminals    300 IdCodes (R = 1,000) on pseudo-terminals of 80 x 25,
#                300 x 100 and 4000 x 4000: the whole run on the large ones
#                against the run on 80 x 25
#   runtime      the converter as built and with the C++ runtime linked
#                statically (the preset static, in build-static, which
#                make bench builds) against the floor, at
#                R = 1,000, n = 10, and on an empty FileBase (start-up)
#
# Rounds interleaved, each starting with the next program in turn; medians
# of the per-round ratios. Results also go to BUILD_DIR/bench/results-extras.csv
# (`make bench-results` copies it over the committed bench/results-extras.csv).
# Environment: BENCH_EXTRA_ROUNDS (default 15), TMPDIR.
#
# A shell script, not CMake, for the reason scripts/bench.sh gives.
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
# shellcheck source=scripts/bench_lib.sh
. "$script_dir/bench_lib.sh"
resolve_build_dir "$0" "$@"

converter=$build_dir/zelvane
counting=$build_dir/count_allocations
floor=$build_dir/bench/floor
measure=$build_dir/bench/measure_run
generate=$build_dir/bench/make_bench_filebase
static_converter=$source_dir/build-static/zelvane
for tool in "$converter" "$counting" "$floor" "$measure" "$generate" "$static_converter"; do
  if [ ! -x "$tool" ]; then
    echo "bench_extras: no $tool; make bench builds it" >&2
    exit 1
  fi
done

rounds=${BENCH_EXTRA_ROUNDS:-15}
csv=$build_dir/bench/results-extras.csv
fb=FB.DAT
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-extras.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM
run=$scratch/run
mkdir -p -- "$run"

# Runs "$@" through measure_run in the run directory; appends its time
# (floor_ns for the floor, wall_ns otherwise) to $scratch/$label.
measure_as() {
  label=$1
  shift
  clean_run_directory
  report=$(cd -- "$run" && "$measure" "$@")
  if [ "$(value exit "$report")" != 0 ]; then
    echo "bench_extras: $label failed: $report" >&2
    exit 1
  fi
  if [ -n "$(value floor_ns "$report")" ]; then value floor_ns "$report"; else value wall_ns "$report"; fi \
    >>"$scratch/$label"
}

# Rounds of the labelled commands "label:measure_run arguments" (arguments
# without blanks), each round starting with the next; then, per label, the
# median time and the median ratio to the first label's time in the round.
rounds_of() {
  rm -f -- "$scratch"/t.*
  set -- "$@"
  count=$#
  i=0
  while [ "$i" -lt "$rounds" ]; do
    j=0
    while [ "$j" -lt "$count" ]; do
      k=$(((i + j) % count + 1))
      eval "entry=\${$k}"
      label=${entry%%:*}
      # shellcheck disable=SC2086
      measure_as "t.$label" ${entry#*:}
      j=$((j + 1))
    done
    i=$((i + 1))
  done
  first=$1
  first=${first%%:*}
  for entry in "$@"; do
    label=${entry%%:*}
    ms=$(median <"$scratch/t.$label" | awk '{ printf "%.2f", $1 / 1e6 }')
    ratio=$(paste -d' ' "$scratch/t.$label" "$scratch/t.$first" | awk '{ printf "%.6f\n", $1 / $2 }' | median |
      awk '{ printf "%.3f", $1 }')
    echo "$case,$label,$rounds,$ms,$ratio" >>"$csv"
    echo "bench_extras: $case: $label $ms ms, $ratio x $first"
  done
}

echo "case,program,rounds,median_ms,ratio_to_first" >"$csv"

# Allocations: one run each, the count is exact.
for records in 2000 200000; do
  rm -f -- "$run/$fb"
  "$generate" "$records" 10 "$run/$fb"
  clean_run_directory
  out=$(cd -- "$run" && setsid "$counting" "$fb" </dev/null 2>/dev/null)
  allocations=$(value allocations "$out")
  echo "allocations,R=$records n=10,1,$allocations," >>"$csv"
  echo "bench_extras: allocations of a run, R = $records, n = 10: $allocations"
done

# Terminals: 300 IdCodes.
rm -f -- "$run/$fb"
"$generate" 1000 300 "$run/$fb"
case=terminal
rounds_of "80x25:--terminal=80x25 -- $converter $fb" "300x100:--terminal=300x100 -- $converter $fb" \
  "4000x4000:--terminal=4000x4000 -- $converter $fb"

# Start-up and the static runtime: the floor first, so the ratios are to it.
rm -f -- "$run/$fb"
"$generate" 1000 10 "$run/$fb"
case=runtime
rounds_of "floor:-- $floor $fb" "dynamic:-- $converter $fb" "static:-- $static_converter $fb"
: >"$run/$fb"
case=startup
rounds_of "dynamic:-- $converter $fb" "static:-- $static_converter $fb"

echo "bench_extras: results in $csv"
