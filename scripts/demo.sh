#!/bin/sh
# Converts the bundled sample FileBase in a fresh scratch directory, shows
# what the converter wrote there, and removes the directory again (whether
# the run worked or not).
#
#   scripts/demo.sh BUILD_DIR
#
# BUILD_DIR holds the built converter; a relative path is taken from the
# current directory, or else from the top of the source tree (what
# `make demo` passes), so the script runs from anywhere.
set -eu

script_dir=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd)
# shellcheck source=scripts/build_dir.sh
. "$script_dir/build_dir.sh"
resolve_build_dir "$0" "$@"
sample=$source_dir/examples/sample.fb
# The directory file shown in full; its entries wrap to several lines.
shown_area=UTIL

converter=$build_dir/zelvane
if [ ! -x "$converter" ]; then
  echo "demo: no converter at $converter; build it first (make build)" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-demo.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT INT TERM
cp -- "$sample" "$scratch/"

# The converter takes the screen for its banner and progress lines.
(cd -- "$scratch" && "$converter" sample.fb)

echo
echo "Files in $scratch (bytes, name):"
for file in "$scratch"/*; do
  printf '%10s  %s\n' "$(wc -c < "$file")" "$(basename -- "$file")"
done

shown=$scratch/$shown_area.
if [ ! -f "$shown" ]; then
  echo "demo: the converter wrote no $shown_area. file" >&2
  exit 1
fi
echo
echo "$shown_area. (cat -v: ^M is the CR of each CR LF line end):"
cat -v -- "$shown"
echo
echo "demo: the scratch directory $scratch is removed; the converter is $converter"
