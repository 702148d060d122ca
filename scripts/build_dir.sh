# shellcheck shell=sh
# Sourced by the bench scripts, which take a BUILD_DIR argument: sets source_dir
# (the top of the tree) and build_dir (absolute). A relative BUILD_DIR is
# taken from the current directory, or else from the top of the tree (what
# make passes), so the scripts run from anywhere.
#
#   . "$script_dir/build_dir.sh"; resolve_build_dir "$0" "$@"
# Both are for the script that sources this file.
# shellcheck disable=SC2034
resolve_build_dir() {
  script=$1
  shift
  source_dir=$(dirname -- "$(CDPATH='' cd -- "$(dirname -- "$script")" && pwd)")
  if [ $# -ne 1 ]; then
    echo "usage: $script BUILD_DIR" >&2
    exit 2
  fi
  case $1 in
    /*) build_dir=$1 ;;
    *) if [ -d "$1" ]; then build_dir=$(cd -- "$1" && pwd); else build_dir=$source_dir/$1; fi ;;
  esac
}
