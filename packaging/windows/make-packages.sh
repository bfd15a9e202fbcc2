#!/usr/bin/env bash
# Makes the two Windows downloads from a built Windows preset:
#   packaging/windows/make-packages.sh BUILD_DIR
# BUILD_DIR holds Flickwright.exe and Flickwright.dll (build/windows for the
# shipped 32-bit program, build/windows64 for the 64-bit test build); the
# FFmpeg of the same bitness is fetched and checked. Leaves in BUILD_DIR:
#   Flickwright-<version>-win32.zip        (win64 for a 64-bit build)
#   Flickwright-<version>-win32-setup.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

for f in Flickwright.exe Flickwright.dll; do
  [ -f "$build/$f" ] || { echo "make-packages: $build/$f is missing; build the preset first" >&2; exit 1; }
done
makensis=$(command -v makensis) || { echo "make-packages: makensis is missing (Debian package nsis)" >&2; exit 1; }
command -v zip >/dev/null || { echo "make-packages: zip is missing" >&2; exit 1; }

# The PE machine field says which FFmpeg and which installer fit.
pe_machine() {
  local off
  off=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((off + 4)) -N2 "$1" | tr -d ' '
}
case $(pe_machine "$build/Flickwright.exe") in
  014c|14c) arch=ia32 bits=win32 machine=32-bit nsis_defs=() ;;
  8664) arch=x64 bits=win64 machine=64-bit nsis_defs=(-DWIN64) ;;
  *) echo "make-packages: $build/Flickwright.exe is no Windows program" >&2; exit 1 ;;
esac
[ "$(pe_machine "$build/Flickwright.dll")" = "$(pe_machine "$build/Flickwright.exe")" ] ||
  { echo "make-packages: Flickwright.dll and Flickwright.exe differ in bitness" >&2; exit 1; }

version=$(sed -nE 's/^project\(Flickwright VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
ffdir=$build/ffmpeg-$arch
"$here/fetch-ffmpeg.sh" "$arch" "$ffdir"
ffexe=$ffdir/ffmpeg.exe

# What the binary says about itself, read without running it (a 32-bit
# program cannot run everywhere the packages are made).
ff_version=$(grep -a -o -m1 -E 'N-[0-9]+-g[0-9a-f]{7,}' "$ffexe" | head -1)
ff_config=$(grep -a -o -m1 -E -- '--enable-gpl[ -~]*' "$ffexe" | head -1)
[ -n "$ff_version" ] && [ -n "$ff_config" ] ||
  { echo "make-packages: cannot read the version and configuration of $ffexe" >&2; exit 1; }
ff_commit=${ff_version##*-g}
ff_package=$(cat "$ffdir/package.txt")
ff_package_name=${ff_package%@*}

stage=$build/package/$bits
rm -rf "$stage"
mkdir -p "$stage"
cp "$build/Flickwright.exe" "$build/Flickwright.dll" "$ffexe" "$stage/"

# Text files with Windows line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
crlf "$root/LICENSE" "$stage/LICENSE.txt"
crlf /usr/share/common-licenses/GPL-3 "$stage/FFmpeg-COPYING.GPLv3.txt"
sed "s/@VERSION@/$version/" "$here/README.txt" > "$stage/README.txt.lf"
crlf "$stage/README.txt.lf" "$stage/README.txt"
sed -e "s|@FFMPEG_VERSION@|$ff_version|" -e "s|@FFMPEG_MACHINE@|$machine|" \
    -e "s|@FFMPEG_PACKAGE@|$ff_package|" -e "s|@FFMPEG_PACKAGE_NAME@|$ff_package_name|" \
    -e "s|@FFMPEG_SIZE@|$(stat -c %s "$ffexe")|" -e "s|@FFMPEG_SHA256@|$(sha256sum "$ffexe" | cut -d' ' -f1)|" \
    -e "s|@FFMPEG_CONFIGURATION@|$ff_config|" -e "s|@FFMPEG_COMMIT@|$ff_commit|g" \
    "$here/FFMPEG.txt" > "$stage/FFMPEG.txt.lf"
crlf "$stage/FFMPEG.txt.lf" "$stage/FFMPEG.txt"
rm "$stage"/*.lf

zipfile=$build/Flickwright-$version-$bits.zip
rm -f "$zipfile"
(cd "$stage" && zip -q -X -9 "$zipfile" Flickwright.exe Flickwright.dll ffmpeg.exe README.txt LICENSE.txt \
  FFMPEG.txt FFmpeg-COPYING.GPLv3.txt)
echo "make-packages: $zipfile"

setup=$build/Flickwright-$version-$bits-setup.exe
rm -f "$setup"
size_kb=$(du -sk "$stage" | cut -f1)
"$makensis" -V2 "${nsis_defs[@]}" -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
  -DICON="$root/resources/flickwright.ico" -DSIZE_KB="$size_kb" "$here/flickwright.nsi"
echo "make-packages: $setup"
