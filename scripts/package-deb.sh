#!/usr/bin/env bash
# Builds the Linux program's Debian package (flickwright_VERSION_ARCH.deb)
# with CPack from the install layout, in a release build of its own with
# Debian's build flags (hardening included), without the tests:
#   scripts/package-deb.sh            leaves the package and SHA256SUMS in build/linux-deb/
# Then: sudo apt-get install ./build/linux-deb/flickwright_*.deb
#
# The same commit gives the same package on any machine with the same Debian
# package versions of the tools (usr/share/doc/flickwright/buildinfo_ARCH.gz
# in the package lists them): compare SHA256SUMS (docs/packaging.md).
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

# The commit's time: the one clock of the package (packaging/linux/reproducible_deb.cmake).
SOURCE_DATE_EPOCH=$(packaging/buildinfo.sh epoch)
export SOURCE_DATE_EPOCH

echo "package-deb: building in $build_dir"
cmake --preset linux -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DFLICKWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
rm -f "$build_dir"/flickwright_*.deb "$build_dir"/SHA256SUMS
(cd "$build_dir" && cpack -G DEB)
(cd "$build_dir" && sha256sum flickwright_*.deb >SHA256SUMS)

deb=$(ls "$build_dir"/flickwright_*.deb)
echo
echo "package-deb: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
echo
cat "$build_dir/SHA256SUMS"
