# shellcheck shell=sh
# Sourced by the bench scripts: helpers over measure_run's reports and the
# run directory ($run, holding the FileBase $fb), which the scripts set.
# Shell, as the scripts that source it are.
# shellcheck disable=SC2154

# The number after NAME= in the last line of $2 that has one.
value() {
  printf '%s\n' "$2" | sed -n "s/.*$1=\([0-9][0-9]*\).*/\1/p" | tail -n 1
}

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Empties the run directory but for the FileBase.
clean_run_directory() {
  find "$run" -mindepth 1 -maxdepth 1 ! -name "$fb" -exec rm -rf -- {} +
}
