#!/bin/sh
# Installs what the build and the tests need, from Debian's packages, when it
# is missing. Quiet and idempotent: a machine that has everything installs
# nothing (and needs no network).
#
#   cmake make g++            the build
#   libgtest-dev              the tests; libbenchmark-dev the micro benchmarks
#   tmux                      the end-to-end tests run the program on a terminal
#   util-linux                setpriv, prlimit and setsid for the tests
#   clang libclang-rt-14-dev  the fuzz targets: libFuzzer and clang's
#                             sanitizer runtimes are in the second
#   valgrind strace           make test's memcheck runs, make bench's floor check
#   dpkg-dev lintian          make package: dpkg-shlibdeps, then the check
#   make lint, the check of every script: the Debian package shellcheck
#   gcovr                     make coverage: line and branch tables per file
set -eu

PACKAGES="cmake make g++ libgtest-dev libbenchmark-dev tmux util-linux clang libclang-rt-14-dev valgrind strace
  dpkg-dev lintian shellcheck gcovr"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

# sudo starts the command with a clean environment: the variable has to be
# set by env, inside it.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086 # one word per package
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
