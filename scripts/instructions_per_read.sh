#!/bin/sh
# Counts, with callgrind, the instructions the converter spends around its
# system calls, against the floor's (bench/floor):
#
#   scripts/instructions_per_read.sh BUILD_DIR [RECORDS [N1 N2]]
#
#   second pass  per read: two runs on FileBases of RECORDS records that
#                differ only in the number of IdCodes (N1 and N2), the
#                difference of their instruction counts over the difference
#                of their reads, RECORDS x (N2 - N1); the floor's the same
#                way, counted over its calls alone (CarryOut)
#   first pass   per read: the inclusive count of BuildDirectoryNameList
#                over RECORDS (run N1)
#   line write   per write: the inclusive count of the writer's WriteEntry
#                over the directory files' writes (run N1)
#
# Instructions do not depend on how busy the machine is, unlike time; this
# is the measure that stays put on a shared machine. Defaults: 20,000
# records, 10 and 20 IdCodes (the per-IdCode work, a directory file and a
# progress line, then weighs less than one instruction per read). Prints
# one line "instructions_per_read second_pass=... floor=... first_pass=...
# line_write=..." last. Skips (exit 0, saying so) where valgrind is not
# installed. Written here, not taken from a tool: no packaged tool knows
# which of a program's instructions belong to which pass.
set -eu

if [ $# -lt 1 ] || [ $# -gt 4 ]; then
  echo "usage: $0 BUILD_DIR [RECORDS [N1 N2]]" >&2
  exit 2
fi
build_dir=$(cd -- "$1" && pwd)
records=${2:-20000}
n1=${3:-10}
n2=${4:-20}
if ! command -v valgrind >/dev/null 2>&1 || ! command -v callgrind_annotate >/dev/null 2>&1; then
  echo "instructions_per_read: skipped: needs valgrind (Debian package valgrind)"
  exit 0
fi
converter=$build_dir/zelvane
floor=$build_dir/bench/floor
generate=$build_dir/bench/make_bench_filebase
for tool in "$converter" "$floor" "$generate"; do
  if [ ! -x "$tool" ]; then
    echo "instructions_per_read: no $tool; build the bench first" >&2
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-instructions.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM

# Runs program $1 (converter or floor) on a FileBase of $2 IdCodes in a
# fresh directory under callgrind, with more options in $3; the profile is
# $scratch/$1-$2.out.
profile() {
  dir=$scratch/$1-$2
  mkdir -p -- "$dir"
  cp -- "$scratch/fb-$2" "$dir/FB.DAT"
  if [ "$1" = converter ]; then program=$converter; else program=$floor; fi
  # shellcheck disable=SC2086 # the options are words
  if ! (cd -- "$dir" && setsid valgrind --tool=callgrind --callgrind-out-file="$scratch/$1-$2.out" $3 \
    "$program" FB.DAT </dev/null >"$scratch/$1-$2.stdout" 2>"$scratch/$1-$2.stderr"); then
    echo "instructions_per_read: $1 failed under callgrind:" >&2
    tail -5 "$scratch/$1-$2.stderr" >&2
    exit 1
  fi
}

total() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

# The inclusive count of the function whose name contains $2, in profile $1.
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v name="$2" 'index($0, name) { gsub(/,/, "", $1); print $1; exit }'
}

for n in "$n1" "$n2"; do
  "$generate" "$records" "$n" "$scratch/fb-$n"
  profile converter "$n" ""
  profile floor "$n" "--toggle-collect=*CarryOut*"
done

per_read() { echo "$1 $2" | awk -v r="$records" -v d="$((n2 - n1))" '{ printf "%.1f", ($2 - $1) / (r * d) }'; }
second=$(per_read "$(total "$scratch/converter-$n1.out")" "$(total "$scratch/converter-$n2.out")")
floor_read=$(per_read "$(total "$scratch/floor-$n1.out")" "$(total "$scratch/floor-$n2.out")")
first=$(inclusive "$scratch/converter-$n1.out" BuildDirectoryNameList |
  awk -v r="$records" '{ printf "%.1f", $1 / r }')
# The floor's result line counts the directory files' writes.
writes=$(awk '/^floor_ns=/ { sub(/.*writes=/, ""); print $1 + 0 }' "$scratch/floor-$n1.stdout")
line=$(inclusive "$scratch/converter-$n1.out" WriteEntry | awk -v w="$writes" '{ printf "%.1f", $1 / w }')
echo "instructions_per_read: R=$records, n=$n1 and $n2: $((records * (n2 - n1))) reads apart, $writes writes at n=$n1"
echo "instructions_per_read second_pass=$second floor=$floor_read first_pass=$first line_write=$line"
