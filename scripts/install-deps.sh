#!/bin/sh
# Installs what the build and the tests need, from Debian's packages, when it
# is missing. Quiet and idempotent: a machine that has everything installs
# nothing.
set -eu

PACKAGES="cmake make g++ libgtest-dev libbenchmark-dev tmux util-linux clang valgrind strace gcovr"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
