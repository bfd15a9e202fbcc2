#!/usr/bin/env bash
# Builds a Windows preset and makes its two downloads, the portable zip and
# the installer:
#   scripts/package.sh              the shipped 32-bit program (build/windows)
#   scripts/package.sh windows64    the 64-bit test build (build/windows64)
# Needs the packages of scripts/install-deps.sh test, and the npm registry for
# the Windows FFmpeg (fetched once into the build folder and checked).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-windows}
case $preset in
  windows | windows64) ;;
  *) echo "usage: scripts/package.sh [windows|windows64]" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target Flickwright flickwright_front
packaging/windows/make-packages.sh "build/$preset"
