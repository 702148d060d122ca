#!/bin/sh
# Installs, from Debian 12 (bookworm)'s packages, what a goal needs and this
# machine lacks. Idempotent: a machine that has it all installs nothing (and
# needs no network). Every preset of CMakePresets.json has its goal.
#
#   scripts/install-deps.sh [demo|test|compile|coverage|package|bench|ci]     default: test
#
#   demo      make demo and make (presets dev, demo): a C++ compiler, CMake,
#             Ninja (the presets' generator) and make
#   test      make test (presets dev, asan, fuzz, fuzz-smoke): the demo's,
#             GoogleTest, tmux (the end-to-end tests run the converter on a
#             terminal), util-linux (setpriv, prlimit, setsid), strace,
#             valgrind, clang with libFuzzer (libclang-rt-dev), gzip,
#             dpkg-dev (the package test)
#   compile   make compile-check (presets release-gcc, release-clang): the
#             demo's, clang, GoogleTest, Google Benchmark
#   coverage  make coverage (preset coverage): the test's and gcovr
#   package   make package and make reproducible-package (preset package):
#             the demo's, gzip, dpkg-dev, lintian, git
#   bench     make bench (presets bench, static): the demo's, strace,
#             gnuplot (the fit and the chart), Google Benchmark (the micro
#             benchmarks), hyperfine (the converter timed against itself),
#             valgrind (instructions per read)
#   ci        everything .ci/run does: the test's, compile's, package's and
#             bench's, shellcheck (make lint)
#
# As root it runs apt-get, through sudo when that is there; otherwise it
# prints the apt-get command to run as root, and fails, as the goal cannot
# be reached.
set -eu

goal=${1:-test}
demo="g++ cmake ninja-build make"
test="$demo libgtest-dev tmux util-linux strace valgrind clang libclang-rt-dev gzip dpkg-dev"
compile="$demo clang libgtest-dev libbenchmark-dev"
package="$demo gzip dpkg-dev lintian git"
bench="$demo strace gnuplot-nox libbenchmark-dev hyperfine valgrind"
case $goal in
  demo) packages=$demo ;;
  test) packages=$test ;;
  compile) packages=$compile ;;
  coverage) packages="$test gcovr" ;;
  package) packages=$package ;;
  bench) packages=$bench ;;
  ci) packages="$test $compile $package $bench shellcheck" ;;
  *)
    echo "usage: $0 [demo|test|compile|coverage|package|bench|ci]" >&2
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
