#!/usr/bin/env bash
# Builds the Linux program's Debian package (flickwright_VERSION_ARCH.deb)
# with CPack from the install layout, in a release build of its own with
# Debian's build flags (hardening included), without the tests:
#   scripts/package-deb.sh            leaves the package in build/linux-deb/
# Then: sudo apt-get install ./build/linux-deb/flickwright_*.deb
#
# FLICKWRIGHT_DEB_BUILD_DIR builds elsewhere than build/linux-deb.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${FLICKWRIGHT_DEB_BUILD_DIR:-build/linux-deb}

# Build tools, GTK 3 and FFmpeg; dpkg-shlibdeps (dpkg-dev) finds what the
# program links against.
scripts/install-deps.sh run

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS)
CXXFLAGS=$(dpkg-buildflags --get CXXFLAGS)
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS

echo "package-deb: building in $build_dir"
cmake --preset linux -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DFLICKWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
rm -f "$build_dir"/flickwright_*.deb
(cd "$build_dir" && cpack -G DEB)

deb=$(ls "$build_dir"/flickwright_*.deb)
echo
echo "package-deb: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
