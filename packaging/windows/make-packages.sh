#!/usr/bin/env bash
# Makes the Windows downloads from a built Windows preset:
#   packaging/windows/make-packages.sh BUILD_DIR
# BUILD_DIR holds Flickwright.exe and Flickwright.dll (build/windows for the
# shipped 32-bit program, build/windows64 for the 64-bit test build). Both
# FFmpeg builds come from build-ffmpeg.sh (built from Debian's source
# packages once per machine, then taken from its cache): ffmpeg.exe (32-bit)
# and ffmpeg-x64.exe (64-bit) lie side by side in the zip, and the front runs
# the 64-bit one on 64-bit Windows; the installer installs only the one the
# machine runs. Leaves in BUILD_DIR:
#   Flickwright-<version>-win32.zip                (win64 for a 64-bit build)
#   Flickwright-<version>-win32-setup.exe
#   Flickwright-<version>-ffmpeg-source.tar.xz     FFmpeg's corresponding source
#   SHA256SUMS                                     the three downloads' SHA-256
# The same commit gives the same bytes in any folder, at any time, under any
# user, umask, locale or time zone: every timestamp is the commit's
# (SOURCE_DATE_EPOCH, packaging/buildinfo.sh), the archives' entries come in
# a fixed order with fixed modes, and BUILDINFO.txt in the downloads records
# the commit and the Debian package versions of the tools.
set -euo pipefail
export LC_ALL=C TZ=UTC0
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
  014c|14c) arch=i686 bits=win32 machine=32-bit nsis_defs=() ;;
  8664) arch=x86_64 bits=win64 machine=64-bit nsis_defs=(-DWIN64) ;;
  *) echo "make-packages: $build/Flickwright.exe is no Windows program" >&2; exit 1 ;;
esac
[ "$(pe_machine "$build/Flickwright.dll")" = "$(pe_machine "$build/Flickwright.exe")" ] ||
  { echo "make-packages: Flickwright.dll and Flickwright.exe differ in bitness" >&2; exit 1; }

version=$(sed -nE 's/^project\(Flickwright VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
SOURCE_DATE_EPOCH=$("$root/packaging/buildinfo.sh" epoch)
export SOURCE_DATE_EPOCH
# Both FFmpeg builds, each from its cache entry (or built now).
ffdir32=$build/ffmpeg-i686
ffdir64=$build/ffmpeg-x86_64
for ffarch in i686 x86_64; do
  rm -rf "$build/ffmpeg-$ffarch"
  "$here/build-ffmpeg.sh" "$ffarch" "$build/ffmpeg-$ffarch"
done
ffexe32=$ffdir32/ffmpeg.exe
ffexe64=$ffdir64/ffmpeg.exe
ffdir=$ffdir32

info() { sed -nE "s/^$1=//p" "$ffdir/build.txt"; }
ff_debian=$(info ffmpeg_source)
lame_debian=$(info lame_source)
lame_release=${lame_debian#lame }
lame_release=${lame_release%-*}
zimg_debian=$(info zimg_source)
zimg_release=${zimg_debian#zimg }
zimg_release=${zimg_release%%[+-]*}
zlib_debian=$(info zlib_source)
zlib_release=${zlib_debian#zlib }
zlib_release=${zlib_release#*:}
zlib_release=${zlib_release%%[.]dfsg*}
for d in "$ffdir32" "$ffdir64"; do
  ff_config=$(cat "$d/configuration.txt")
  # Each program must say of itself what was configured: the configure line
  # as ffmpeg -version prints it, and no GPL part.
  grep -a -q -F -- "$ff_config" "$d/ffmpeg.exe" ||
    { echo "make-packages: $d/ffmpeg.exe does not hold its configure line" >&2; exit 1; }
  case " $ff_config " in
    *" --enable-gpl "* | *" --enable-nonfree "*)
      echo "make-packages: the FFmpeg build is not LGPL only: $ff_config" >&2; exit 1 ;;
  esac
done
# The same FFmpeg twice: the configure lines differ in the target alone.
same_build() { sed -E 's/--arch=[^ ]+ //; s/--cross-prefix=[^ ]+ //' "$1/configuration.txt"; }
same_sources() { grep -E '^(ffmpeg_source|lame_source|zimg_source|zlib_source|decoders|source_date_epoch)=' "$1/build.txt"; }
[ "$(same_build "$ffdir32")" = "$(same_build "$ffdir64")" ] &&
  [ "$(same_sources "$ffdir32")" = "$(same_sources "$ffdir64")" ] ||
  { echo "make-packages: the 32-bit and 64-bit FFmpeg are not built alike" >&2; exit 1; }

name=Flickwright-$version
stage=$build/package/$bits
folder=$stage/$name
rm -rf "$stage"
mkdir -p "$folder"
cp "$build/Flickwright.exe" "$build/Flickwright.dll" "$folder/"
cp "$ffexe32" "$folder/ffmpeg.exe"
cp "$ffexe64" "$folder/ffmpeg-x64.exe"

# The Debian source packages' file names, for the texts.
source_files=$(grep -E '^[0-9a-f]{64}  ' "$here/ffmpeg-sources.sha256" | awk '{print "    " $2}')

# Text files with Windows line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
# A library's configure line, which differs between the builds in its host.
both_hosts() { sed 's/--host=i686-w64-mingw32/--host=i686-w64-mingw32 (x86_64-w64-mingw32 for ffmpeg-x64.exe)/'; }
fill() {  # TEMPLATE OUT
  local files_escaped
  files_escaped=$(printf '%s\n' "$source_files" | sed 's/[&|\\]/\\&/g' | sed ':a;N;$!ba;s/\n/\\n/g')
  sed -e "s|@VERSION@|$version|g" \
    -e "s|@FFMPEG_RELEASE@|$(info ffmpeg_release)|g" -e "s|@FFMPEG_DEBIAN@|${ff_debian#ffmpeg }|g" \
    -e "s|@LAME_DEBIAN@|${lame_debian#lame }|g" -e "s|@LAME_RELEASE@|$lame_release|g" \
    -e "s|@ZIMG_DEBIAN@|${zimg_debian#zimg }|g" -e "s|@ZIMG_RELEASE@|$zimg_release|g" \
    -e "s|@ZLIB_DEBIAN@|${zlib_debian#zlib }|g" -e "s|@ZLIB_RELEASE@|$zlib_release|g" \
    -e "s|@COMPILER32@|$(sed -nE 's/^compiler=//p' "$ffdir32/build.txt")|" \
    -e "s|@COMPILER64@|$(sed -nE 's/^compiler=//p' "$ffdir64/build.txt")|" \
    -e "s|@ASSEMBLER@|$(info assembler)|" \
    -e "s|@FFMPEG32_SIZE@|$(stat -c %s "$ffexe32")|" -e "s|@FFMPEG32_SHA256@|$(sha256sum "$ffexe32" | cut -d' ' -f1)|" \
    -e "s|@FFMPEG64_SIZE@|$(stat -c %s "$ffexe64")|" -e "s|@FFMPEG64_SHA256@|$(sha256sum "$ffexe64" | cut -d' ' -f1)|" \
    -e "s|@FFMPEG32_CONFIGURATION@|$(sed 's/[&|\\]/\\&/g' "$ffdir32/configuration.txt")|" \
    -e "s|@FFMPEG64_CONFIGURATION@|$(sed 's/[&|\\]/\\&/g' "$ffdir64/configuration.txt")|" \
    -e "s|@LAME_CONFIGURATION@|$(info lame_configuration | both_hosts | sed 's/[&|\\]/\\&/g')|" \
    -e "s|@ZIMG_CONFIGURATION@|$(info zimg_configuration | both_hosts | sed 's/[&|\\]/\\&/g')|" \
    -e "s|@ZLIB_CONFIGURATION@|$(info zlib_configuration | sed 's/[&|\\]/\\&/g')|" \
    -e "s|@SOURCE_FILES@|$files_escaped|" "$1" > "$2.lf"
  # zimg's and zlib's licences, which ask only to be passed on, at the end
  # of FFMPEG.txt.
  local mark text
  for mark in ZIMG_LICENCE:zimg-COPYING ZLIB_LICENCE:zlib-LICENSE; do
    text=$ffdir/${mark#*:}
    mark=${mark%%:*}
    if grep -q "^@$mark@\$" "$2.lf"; then
      sed -e "/^@$mark@\$/{r $text" -e 'd}' "$2.lf" > "$2.lf2"
      mv "$2.lf2" "$2.lf"
    fi
  done
  crlf "$2.lf" "$2"
  rm "$2.lf"
}
crlf "$root/LICENSE" "$folder/LICENSE.txt"
crlf "$ffdir/COPYING.LGPLv2.1" "$folder/FFmpeg-COPYING.LGPLv2.1.txt"
fill "$here/README.txt" "$folder/README.txt"
fill "$here/FFMPEG.txt" "$folder/FFMPEG.txt"
# What made the program, the front, the installer's pictures and the
# archives, then what made each FFmpeg (its configuration is in FFMPEG.txt).
debarch=${arch/_/-}
{
  "$root/packaging/buildinfo.sh" record "Flickwright $version for $machine Windows ($name-$bits.zip, $name-$bits-setup.exe)" \
    "gcc-mingw-w64-$debarch-posix" "g++-mingw-w64-$debarch-posix" gcc-mingw-w64-base "binutils-mingw-w64-$debarch" \
    "mingw-w64-$debarch-dev" mingw-w64-common cmake nsis nsis-common zip python3
  for d in "$ffdir32:ffmpeg.exe" "$ffdir64:ffmpeg-x64.exe"; do
    echo "Toolchain of $(basename "${d#*:}") (Debian 12 packages):"
    sed -nE 's/^toolchain=//p' "${d%%:*}/build.txt" | tr ',' '\n' | sed -E 's/^ *//; s/^([^ ]+) (.+)$/ \1 (= \2)/'
  done
} >"$folder/BUILDINFO.txt.lf"
crlf "$folder/BUILDINFO.txt.lf" "$folder/BUILDINFO.txt"
rm "$folder/BUILDINFO.txt.lf"

files=(Flickwright.exe Flickwright.dll ffmpeg.exe ffmpeg-x64.exe README.txt LICENSE.txt FFMPEG.txt
  FFmpeg-COPYING.LGPLv2.1.txt BUILDINFO.txt)
# Whatever the umask and the clock: the zip stores each file's mode and
# time, the installer each file's time.
chmod -R u=rwX,go=rX "$folder"
touch -h -d "@$SOURCE_DATE_EPOCH" "$folder" "${files[@]/#/$folder/}"

# The zip unpacks into one folder, Flickwright-<version>/. -X leaves out the
# owner and the extra timestamps; the entries' times are local times, in UTC
# here.
zipfile=$build/$name-$bits.zip
rm -f "$zipfile"
(cd "$stage" && zip -q -X -9 "$zipfile" "$name/" "${files[@]/#/$name/}")
echo "make-packages: $zipfile"

setup=$build/$name-$bits-setup.exe
rm -f "$setup"
# The files' sizes, not the blocks of the file system they were staged on;
# the installer installs one FFmpeg: Apps & features shows the larger case.
size_of() { cat "$@" | wc -c; }
ff32=$(size_of "$folder/ffmpeg.exe")
ff64=$(size_of "$folder/ffmpeg-x64.exe")
all=$(size_of "${files[@]/#/$folder/}")
size_kb=$(( (all - (ff32 < ff64 ? ff32 : ff64) + 1023) / 1024 ))
"$makensis" -V2 "${nsis_defs[@]}" -DVERSION="$version" -DSTAGE="$folder" -DOUTFILE="$setup" \
  -DICON="$root/resources/flickwright.ico" -DSIZE_KB="$size_kb" "$here/flickwright.nsi"
echo "make-packages: $setup"

# FFmpeg's corresponding source: the Debian source packages it was built
# from, exactly as fetched and checked, and the script that built it.
src_name=$name-ffmpeg-source
src_stage=$stage/$src_name
mkdir -p "$src_stage"
"$here/build-ffmpeg.sh" sources "$src_stage"
cp "$here/build-ffmpeg.sh" "$here/ffmpeg-sources.sha256" "$src_stage/"
fill "$here/FFMPEG-SOURCE.txt" "$src_stage/README.txt"
source_tar=$build/$src_name.tar.xz
rm -f "$source_tar"
# Fixed order, owner, modes and times: the same sources give the same tarball
# under any umask, and at any commit, since its time is that of FFmpeg's
# Debian source (its changelog's newest entry). The packages are compressed
# already, so a light xz does as well as a heavy one.
ffmpeg_debian_tar=$src_stage/$(grep -E '^[0-9a-f]{64}  ffmpeg_.*\.debian\.tar\.xz$' "$here/ffmpeg-sources.sha256" | cut -c67-)
source_time=$(tar -xOJf "$ffmpeg_debian_tar" debian/changelog | dpkg-parsechangelog -l - -S Timestamp)
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$source_time" --mode=u=rwX,go=rX \
  -cf - "$src_name" | xz -1 -T1 > "$source_tar.part"
mv "$source_tar.part" "$source_tar"
echo "make-packages: $source_tar"

(cd "$build" && sha256sum "$name-$bits.zip" "$name-$bits-setup.exe" "$src_name.tar.xz" >SHA256SUMS)
echo "make-packages: $build/SHA256SUMS"
