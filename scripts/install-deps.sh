#!/bin/sh
# Installs, from Debian 12 (bookworm)'s packages, what a goal needs and this
# machine lacks. Idempotent: a machine that has it all installs nothing (and
# needs no network).
#
#   scripts/install-deps.sh [demo|test|bench|ci]     default: test
#
#   demo   make demo and make: a C++ compiler, CMake and make
#   test   make test: and GoogleTest, tmux (the end-to-end tests run the
#          converter on a terminal), util-linux (setpriv, prlimit, setsid),
#          strace, valgrind, clang with libFuzzer (libclang-rt-dev), gzip,
#          dpkg-dev (the package test)
#   bench  make bench: the demo's, strace, gnuplot (the fit and the chart),
#          Google Benchmark (the micro benchmarks), hyperfine (the
#          converter timed against itself), valgrind (instructions per read)
#   ci     everything .ci/run does: the test's and the bench's, lintian
#          (make package), shellcheck (make lint), git (make
#          reproducible-package)
#
# As root it runs apt-get, through sudo when that is there; otherwise it
# prints the one apt-get command that would install what is missing, and
# fails, as the goal cannot be reached. (make coverage needs gcovr besides.)
set -eu

goal=${1:-test}
demo="g++ cmake make"
test="$demo libgtest-dev tmux util-linux strace valgrind clang libclang-rt-dev gzip dpkg-dev"
bench="$demo strace gnuplot-nox libbenchmark-dev hyperfine valgrind"
case $goal in
  demo) packages=$demo ;;
  test) packages=$test ;;
  bench) packages=$bench ;;
  ci) packages="$test $bench lintian shellcheck git" ;;
  *)
    echo "usage: $0 [demo|test|bench|ci]" >&2
    exit 2
    ;;
esac

missing=""
for package in $packages; do
  case " $missing " in *" $package "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

command="apt-get install -y -qq --no-install-recommends$missing"
if [ "$(id -u)" -eq 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1; then
  run="sudo"
else
  echo "install-deps: $goal needs packages this machine lacks; as root, run:" >&2
  echo "  apt-get update && $command" >&2
  exit 1
fi
echo "install-deps: installing$missing"
# sudo starts the command with a clean environment: the variable is set by
# env, inside it.
$run env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086 # one word per package
$run env DEBIAN_FRONTEND=noninteractive $command >/dev/null
