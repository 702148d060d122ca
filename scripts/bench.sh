#!/bin/sh
# The whole run against its system-call floor (make bench).
#
#   scripts/bench.sh BUILD_DIR
#
# For FileBases of R = 1,000, 10,000 and 100,000 records in n = 1, 10, 100
# and 200 areas (realistic records, see bench/realistic_records.h), plus an
# empty one (the fixed cost of a run) and one of 1,000,000 records (memory
# must not grow with R), it runs, in turn and several times each:
#
#   converter  without a terminal (a session of its own; the line log goes
#              to /dev/null): wall time of the whole process
#   floor      the same system calls and nothing else (bench/floor.cc):
#              the time of those calls alone, measured inside it
#   terminal   the converter on a pseudo-terminal, drawing its screen
#
# each in an empty directory holding only the FileBase, and prints per size
# the median times, converter / floor, the peak resident memory of each and
# the records read per second. Results go to BUILD_DIR/bench/results.csv
# (the target bench-run then draws the chart of time against R x (n + 1),
# BUILD_DIR/bench/results.svg, with gnuplot; `make bench-results` copies
# both over the committed bench/results.*); then scripts/bench_extras.sh
# (allocations, large terminals, the static runtime) and the micro
# benchmarks. Before it, the workflow bench runs the floor check
# (scripts/floor_check.sh, a CTest test), which makes sure that the floor's
# calls are the converter's; the output files of both are compared here
# for every size.
#
# A shell script, not CMake: it times processes run thousands of times in
# a scratch directory, which a CMake script can only do one
# execute_process at a time, each costing a process of its own.
#
# Environment: BENCH_REPEATS runs of each program per size (default 5; three
# times as many for the short runs, 3 for the longest and for the million
# records), BENCH_SIZES to run only some sizes ("R:n R:n ..."), TMPDIR where
# the FileBases and the output go (its file system is part of what is
# measured).
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
# shellcheck source=scripts/bench_lib.sh
. "$script_dir/bench_lib.sh"
resolve_build_dir "$0" "$@"

converter=$build_dir/zelvane
floor=$build_dir/bench/floor
measure=$build_dir/bench/measure_run
generate=$build_dir/bench/make_bench_filebase
for tool in "$converter" "$floor" "$measure" "$generate"; do
  if [ ! -x "$tool" ]; then
    echo "bench: no $tool; make bench builds it" >&2
    exit 1
  fi
done

repeats=${BENCH_REPEATS:-5}
big_repeats=${BENCH_REPEATS:-3}
big_records=1000000
sizes=${BENCH_SIZES:-"0:0 1000:1 1000:10 1000:100 1000:200 10000:1 10000:10 10000:100 10000:200
  100000:1 100000:10 100000:100 100000:200 $big_records:1"}
csv=$build_dir/bench/results.csv
fb=FB.DAT

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-bench.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM
run=$scratch/run
mkdir -p -- "$run"
started=$(date +%s)

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
machine="$(nproc) cores, ${cpu:-unknown CPU}, Linux $(uname -r)"
echo "bench: $machine"
echo "bench: scratch directory on $(df -P -- "$scratch" | awk 'NR == 2 { print $1 }'); runs per size in the runs column"

# Names and checksums of the files a run wrote.
outputs() {
  (cd -- "$run" && find . -mindepth 1 -maxdepth 1 -type f ! -name "$fb" | LC_ALL=C sort | while IFS= read -r file; do
    printf '%s %s\n' "$file" "$(cksum <"$file")"
  done)
}

# Runs program kind $1 once; appends "time_ns rss_kb" to $scratch/$1.
measure_once() {
  clean_run_directory
  case $1 in
    converter) report=$(cd -- "$run" && "$measure" -- "$converter" "$fb") ;;
    terminal) report=$(cd -- "$run" && "$measure" --terminal -- "$converter" "$fb") ;;
    floor) report=$(cd -- "$run" && "$measure" -- "$floor" "$fb") ;;
  esac
  if [ "$(value exit "$report")" != 0 ]; then
    echo "bench: the $1 run failed on $records records, $areas areas: $report" >&2
    exit 1
  fi
  if [ "$1" = floor ]; then
    time_ns=$(value floor_ns "$report")
    reads=$(value reads "$report")
    writes=$(value writes "$report")
  else
    time_ns=$(value wall_ns "$report")
  fi
  echo "$time_ns $(value max_rss_kb "$report")" >>"$scratch/$1"
}

echo "records,areas,reads,writes,converter_ms,floor_ms,ratio,terminal_ms,terminal_ratio,converter_rss_kb,terminal_rss_kb,floor_rss_kb,reads_per_second,runs" >"$csv"

for size in $sizes; do
  records=${size%%:*}
  areas=${size##*:}
  rm -f -- "$run/$fb"
  if [ "$records" -eq 0 ]; then
    : >"$run/$fb"
  else
    "$generate" "$records" "$areas" "$run/$fb"
  fi
  # Short runs are cheap and the noisiest: three times as many of them. The
  # longest ones (20 s each here) get fewer, to keep the whole within 15
  # minutes.
  runs=$repeats
  [ $((records * (areas + 1))) -lt 1000000 ] && runs=$((repeats * 3))
  [ $((records * (areas + 1))) -gt 15000000 ] && runs=$big_repeats
  [ "$records" -ge "$big_records" ] && runs=$big_repeats
  rm -f -- "$scratch/converter" "$scratch/floor" "$scratch/terminal"
  # The first round also compares what the converter and the floor wrote.
  measure_once converter
  outputs >"$scratch/converter.outputs"
  measure_once floor
  outputs >"$scratch/floor.outputs"
  if ! cmp -s "$scratch/converter.outputs" "$scratch/floor.outputs"; then
    echo "bench: the floor wrote other files than the converter for $records records, $areas areas" >&2
    diff "$scratch/converter.outputs" "$scratch/floor.outputs" | head >&2
    exit 1
  fi
  measure_once terminal
  # The program that runs first in a round runs measurably slower or faster
  # here than the others, so each round starts with the next one.
  i=1
  while [ "$i" -lt "$runs" ]; do
    case $((i % 3)) in
      0) order="converter floor terminal" ;;
      1) order="floor terminal converter" ;;
      2) order="terminal converter floor" ;;
    esac
    for kind in $order; do measure_once "$kind"; done
    i=$((i + 1))
  done
  converter_ns=$(cut -d' ' -f1 "$scratch/converter" | median)
  floor_ns=$(cut -d' ' -f1 "$scratch/floor" | median)
  terminal_ns=$(cut -d' ' -f1 "$scratch/terminal" | median)
  converter_rss=$(cut -d' ' -f2 "$scratch/converter" | median)
  floor_rss=$(cut -d' ' -f2 "$scratch/floor" | median)
  terminal_rss=$(cut -d' ' -f2 "$scratch/terminal" | median)
  # Each ratio from the runs of one round, made one right after the other,
  # so that a machine that is slower for a while slows both.
  ratio=$(paste -d' ' "$scratch/converter" "$scratch/floor" | awk '{ printf "%.6f\n", $1 / $3 }' | median)
  terminal_ratio=$(paste -d' ' "$scratch/terminal" "$scratch/floor" | awk '{ printf "%.6f\n", $1 / $3 }' | median)
  awk -v r="$records" -v n="$areas" -v reads="$reads" -v writes="$writes" -v c="$converter_ns" -v f="$floor_ns" \
    -v t="$terminal_ns" -v cr="$converter_rss" -v tr="$terminal_rss" -v fr="$floor_rss" -v runs="$runs" \
    -v ratio="$ratio" -v tratio="$terminal_ratio" 'BEGIN {
      printf "%d,%d,%d,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%.0f,%d\n", r, n, reads, writes, c / 1e6, f / 1e6,
        ratio, t / 1e6, tratio, cr, tr, fr, reads / (c / 1e9), runs
    }' >>"$csv"
  echo "bench: $records records, $areas areas: converter $(awk -v c="$converter_ns" 'BEGIN { printf "%.1f", c / 1e6 }') ms, floor $(awk -v f="$floor_ns" 'BEGIN { printf "%.1f", f / 1e6 }') ms"
  rm -f -- "$run/$fb"
  clean_run_directory
done

echo
echo "Medians of the runs ($machine). Times in ms; converter and terminal: the whole process;"
echo "floor: its system calls alone. Ratios: the median of the ratios of each round. RSS: peak"
echo "resident set in KiB."
awk -F, 'NR == 1 {
    printf "%9s %5s %10s %8s %11s %10s %6s %11s %6s %8s %8s %8s %10s\n", "records", "areas", "reads", "writes",
      "converter", "floor", "ratio", "terminal", "ratio", "conv_rss", "term_rss", "flr_rss", "reads/s"
    next
  }
  { printf "%9d %5d %10d %8d %11.1f %10.1f %6.3f %11.1f %6.3f %8d %8d %8d %10.0f\n", $1, $2, $3, $4, $5, $6, $7, $8,
      $9, $10, $11, $12, $13 }' "$csv"

echo
# Memory: the converter holds one record and the IdCode list, whatever R.
awk -F, -v big="$big_records" 'NR > 1 && $2 == 1 && $1 == 1000 { small = $10; smallT = $11 }
  NR > 1 && $2 == 1 && $1 == big { large = $10; largeT = $11 }
  END {
    if (small && large) printf "Peak RSS, 1,000 against %d records: %d KiB and %d KiB (%+.1f%%); on a terminal %d and %d KiB (%+.1f%%)\n", big, small, large, 100 * (large - small) / small, smallT, largeT, 100 * (largeT - smallT) / smallT
  }' "$csv"

echo "$machine" >"$build_dir/bench/machine.txt"
echo
"$script_dir/bench_extras.sh" "$build_dir"

micro=$build_dir/bench/micro_bench
if [ -x "$micro" ]; then
  echo
  echo "Micro benchmarks (in memory, no system calls):"
  "$micro" --benchmark_min_time=0.2 2>&1
fi

echo
echo "bench: results in $csv ($(($(date +%s) - started)) s in all)"
