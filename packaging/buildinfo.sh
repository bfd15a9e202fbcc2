#!/usr/bin/env bash
# The one clock of the downloads and the package, and the record of how they
# were built:
#   packaging/buildinfo.sh epoch                  prints SOURCE_DATE_EPOCH
#   packaging/buildinfo.sh record TITLE PACKAGE...
#                                                 prints the build record: TITLE, the
#                                                 commit, its time and the Debian
#                                                 package versions of PACKAGE...
#
# SOURCE_DATE_EPOCH is the commit's time (git log -1 --format=%ct), so that
# the same commit gives the same timestamps in any folder, at any time. A
# tree without git is one that git archive made: packaging/source-commit then
# holds the commit and its time (export-subst in .gitattributes). A
# SOURCE_DATE_EPOCH already set in the environment wins, as everywhere.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd -P)

die() {
  echo "buildinfo: $*" >&2
  exit 1
}
usage() {
  echo "usage: packaging/buildinfo.sh epoch | record TITLE PACKAGE..." >&2
  exit 2
}

# "COMMIT TIME" of this tree; COMMIT is "unknown" where only the environment
# says the time.
commit=unknown time= changed=
top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null) || top=
if [ "$top" = "$root" ]; then
  read -r commit time < <(git -C "$root" log -1 --format='%H %ct')
  [ -z "$(git -C "$root" --no-optional-locks status --porcelain)" ] || changed=yes
else
  read -r commit time <"$root/packaging/source-commit" || true
  case $commit in
    *Format*) commit=unknown time= ;;
  esac
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  time=$SOURCE_DATE_EPOCH
fi
case $time in
  '' ) die "no commit time: build from a git clone or from what git archive made, or set SOURCE_DATE_EPOCH" ;;
  *[!0-9]*) die "SOURCE_DATE_EPOCH is '$time', not a number of seconds" ;;
esac

[ $# -ge 1 ] || usage
case $1 in
  epoch)
    [ $# -eq 1 ] || usage
    echo "$time"
    ;;
  record)
    [ $# -ge 2 ] || usage
    title=$2
    shift 2
    echo "$title"
    if [ -n "$changed" ]; then
      echo "Commit: $commit, with changes not committed"
    else
      echo "Commit: $commit"
    fi
    echo "Source-Date-Epoch: $time ($(date -u -d "@$time" '+%Y-%m-%d %H:%M:%S UTC'))"
    arch=$(dpkg --print-architecture)
    echo "Build-Architecture: $arch"
    echo "Toolchain (Debian 12 packages):"
    for package in "$@"; do
      # The build machine's own architecture where a library is installed
      # for others too (Wine's i386 libraries), else the one (all) there is.
      version=$(dpkg-query -W -f '${Version}' "$package:$arch" 2>/dev/null) ||
        version=$(dpkg-query -W -f '${Version}' "$package" 2>/dev/null) || version=
      if [ -n "$version" ]; then
        echo " $package (= $version)"
      else
        echo " $package (not installed)"
      fi
    done
    ;;
  *) usage ;;
esac
