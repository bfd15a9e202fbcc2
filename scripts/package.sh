#!/usr/bin/env bash
# Builds a Windows preset and makes its downloads, the portable zip, the
# installer and the FFmpeg source download, and SHA256SUMS beside them:
#   scripts/package.sh              the shipped 32-bit program (build/windows)
#   scripts/package.sh windows64    the 64-bit test build (build/windows64)
# Needs the packages of scripts/install-deps.sh test, and Debian's mirror for
# the FFmpeg's source packages: the first run on a machine builds the FFmpeg
# of that bitness (3 to 8 minutes on two idle cores), later runs take it
# from the cache (packaging/windows/build-ffmpeg.sh).
#
# The same commit gives the same bytes on any machine with the same Debian
# package versions of the tools (BUILDINFO.txt in the downloads lists them):
# compare SHA256SUMS (docs/packaging.md).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-windows}
case $preset in
  windows | windows64) ;;
  *) echo "usage: scripts/package.sh [windows|windows64]" >&2; exit 2 ;;
esac
# The commit's time, which the linker writes into the programs' PE headers.
SOURCE_DATE_EPOCH=$(packaging/buildinfo.sh epoch)
export SOURCE_DATE_EPOCH
cmake --preset "$preset" >/dev/null
# Linked anew, so that no earlier link's time stays in them.
rm -f "build/$preset/Flickwright.exe" "build/$preset/Flickwright.dll"
cmake --build --preset "$preset" -j "$(nproc)" --target Flickwright flickwright_front
packaging/windows/make-packages.sh "build/$preset"
echo
cat "build/$preset/SHA256SUMS"
