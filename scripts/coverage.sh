#!/bin/sh
# Runs the whole suite in a build with gcov's counters (make coverage, which
# builds the preset coverage first), and prints the line and then the branch coverage of every file of
# src/: a way to find behaviour that no test exercises, not a figure to
# reach. Branches that only the compiler made (exception clean-up, calls
# that cannot throw) are left out. The reports stay in BUILD_DIR as
# coverage-lines.txt and coverage-branches.txt.
#
#   scripts/coverage.sh BUILD_DIR
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
resolve_build_dir "$0" "$@"

if ! command -v gcovr >/dev/null; then
  echo "coverage.sh: gcovr is not installed (Debian package gcovr)" >&2
  exit 1
fi

if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "coverage.sh: no build in $build_dir (make coverage builds it)" >&2
  exit 1
fi
# Counts of an earlier run would add up with this one's.
find "$build_dir" -name '*.gcda' -delete

# Some tests run the program as the unprivileged user 65534: its counters
# must be able to go into the same files as root's runs, or it would say so
# on its standard error, which those tests read.
find "$build_dir" -name '*.gcno' -exec dirname {} + | sort -u | while read -r directory; do
  chmod a+rwx "$directory"
done
tests_status=0
(umask 0 && cd "$build_dir" && ctest --output-on-failure -j "$(nproc)") || tests_status=$?

report() {
  gcovr --root "$source_dir" --object-directory "$build_dir" --filter "$source_dir/src/" \
    --exclude-throw-branches --exclude-unreachable-branches "$@"
}
report --txt "$build_dir/coverage-lines.txt"
report --branches --txt "$build_dir/coverage-branches.txt"
cat "$build_dir/coverage-lines.txt" "$build_dir/coverage-branches.txt"

if [ "$tests_status" -ne 0 ]; then
  echo "coverage.sh: some tests failed (above); the coverage counts their runs as far as they went" >&2
  exit "$tests_status"
fi
