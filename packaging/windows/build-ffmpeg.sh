#!/usr/bin/env bash
# Builds the Windows FFmpeg the downloads carry from Debian 12's own source
# packages of FFmpeg, LAME, zimg and zlib, recorded with their SHA-256 in
# ffmpeg-sources.sha256:
#   packaging/windows/build-ffmpeg.sh i686|x86_64 DEST   ffmpeg.exe, its build note and licence into DEST
#   packaging/windows/build-ffmpeg.sh sources DEST       the checked source packages into DEST
#   packaging/windows/build-ffmpeg.sh key i686|x86_64    prints the cache key
#
# Each build is kept in a cache outside the clone, under a key made of the
# recorded sources, the configure lines and the tool versions, so a machine
# builds each FFmpeg once (3 to 8 minutes on two cores) and every later run,
# in this clone or another, copies it. A build is made in a temporary folder
# and renamed into place when complete, under a lock, so a build that is
# killed halfway leaves no entry behind and two runs never build the same key
# at once. FLICKWRIGHT_FFMPEG_CACHE moves the cache.
#
# The same sources give the same ffmpeg.exe, byte for byte, in any folder, on
# any machine with the same Debian 12 tool packages, at any time: one clock
# (SOURCE_DATE_EPOCH, the date of the recorded FFmpeg package's last Debian
# changelog entry), no time stamp in the PE header, no build folder in the
# program (prefix maps; FFmpeg itself is built in its own tree with relative
# paths), archives written without dates, owners or modes, and a fixed
# locale, time zone and umask.
#
# The sources come from Debian's mirror with apt-get source, through a private
# apt configuration in the cache (the machine's own Debian entries, as source
# entries): apt checks them against the signed indexes, this script against the
# recorded SHA-256, and dpkg-source against the .dsc while it unpacks them and
# applies Debian's patches.
set -euo pipefail
# The same text, order and times wherever it runs.
export LC_ALL=C TZ=UTC
umask 022
here=$(cd "$(dirname "$0")" && pwd)
record=$here/ffmpeg-sources.sha256
cache=${FLICKWRIGHT_FFMPEG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flickwright/ffmpeg}
# Raised when a change below alters what is built without changing a configure
# line, so that no machine keeps the old build.
recipe=2

die() {
  echo "build-ffmpeg: $*" >&2
  exit 1
}
usage() {
  echo "usage: build-ffmpeg.sh i686|x86_64 DEST | sources DEST | key i686|x86_64" >&2
  exit 2
}

recorded_lines() { grep -E '^[0-9a-f]{64}  [^ /]+$' "$record"; }
recorded_file() {  # pattern: the one recorded file whose name matches
  recorded_lines | awk '{print $2}' | grep -E "$1" | head -1
}
recorded_version() { awk -v p="$1" '$1 == "source" && $2 == p {print $3}' "$record"; }
# Every recorded file is in DIR with its recorded SHA-256.
sources_match() { (cd "$1" && recorded_lines | sha256sum --check --strict --quiet - >/dev/null 2>&1); }

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
sources=$cache/sources
# Beside the script in the FFmpeg source download: built from those files.
sources_match "$here" && sources=$here

fetch_sources() {
  [ -d "$sources" ] && sources_match "$sources" && return 0
  # One fetch at a time: builds of both bitnesses started together share the
  # private apt configuration and the stored sources.
  exec 8>"$cache/sources.lock"
  flock 8
  if [ -d "$sources" ] && sources_match "$sources"; then
    flock -u 8
    return 0
  fi
  command -v apt-get >/dev/null || die "apt-get is missing: the FFmpeg is built from Debian's source packages"
  command -v dpkg-source >/dev/null || die "dpkg-source is missing (Debian package dpkg-dev)"
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  # The machine's Debian package entries, read through apt itself, become
  # source entries of a private list; the system's configuration is left as
  # it is.
  local keyring=
  [ -r /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    keyring=" [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
  apt-get indextargets --format '$(TARGET_OF) $(SITE) $(RELEASE) $(COMPONENT)' |
    awk -v k="$keyring" '$1 == "deb" && NF == 4 {print "deb-src" k " " $2 " " $3 " " $4}' |
    sort -u >"$apt/sources.list.new"
  [ -s "$apt/sources.list.new" ] || die "this machine has no Debian package entry to fetch the FFmpeg source from"
  mv "$apt/sources.list.new" "$apt/sources.list"
  local opts=(-q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
  echo "build-ffmpeg: fetching the source packages from Debian's mirror"
  apt-get "${opts[@]}" update >/dev/null || die "apt-get update of the source entries failed"
  local tmp
  tmp=$(mktemp -d "$cache/sources.tmp.XXXXXX")
  local wanted=()
  while read -r name version; do wanted+=("$name=$version"); done < <(awk '$1 == "source" {print $2, $3}' "$record")
  if ! (cd "$tmp" && apt-get "${opts[@]}" source --download-only "${wanted[@]}" >/dev/null); then
    rm -rf "$tmp"
    die "apt-get source ${wanted[*]} failed"
  fi
  if ! sources_match "$tmp"; then
    (cd "$tmp" && recorded_lines | sha256sum --check --strict - >&2) || true
    rm -rf "$tmp"
    die "the fetched source packages are not the ones recorded in packaging/windows/ffmpeg-sources.sha256"
  fi
  mkdir -p "$sources"
  local f
  for f in $(recorded_lines | awk '{print $2}'); do mv -f "$tmp/$f" "$sources/$f"; done
  rm -rf "$tmp"
  sources_match "$sources" || die "the source packages in $sources changed while they were stored"
  flock -u 8
}

[ $# -ge 1 ] || usage
what=$1
if [ "$what" = sources ]; then
  [ $# -eq 2 ] || usage
  fetch_sources
  mkdir -p "$2"
  for f in $(recorded_lines | awk '{print $2}'); do cp "$sources/$f" "$2/"; done
  sources_match "$2" || die "the copies in $2 are not the recorded source packages"
  exit 0
fi
if [ "$what" = key ]; then
  [ $# -eq 2 ] || usage
  arch=$2
else
  [ $# -eq 2 ] || usage
  arch=$1
  dest=$2
fi
case $arch in
  i686) ffarch=x86 debarch=i686 machine=014c ;;
  x86_64) ffarch=x86_64 debarch=x86-64 machine=8664 ;;
  *) die "no Windows FFmpeg for '$arch' (i686 or x86_64)" ;;
esac
triple=$arch-w64-mingw32
cc=$triple-gcc
command -v "$cc" >/dev/null || die "$cc is missing (scripts/install-deps.sh test)"
command -v nasm >/dev/null || die "nasm is missing (scripts/install-deps.sh test)"

ffmpeg_version=$(recorded_version ffmpeg)
lame_version=$(recorded_version lame)
zimg_version=$(recorded_version zimg)
zlib_version=$(recorded_version zlib)
[ -n "$ffmpeg_version" ] && [ -n "$lame_version" ] && [ -n "$zimg_version" ] && [ -n "$zlib_version" ] ||
  die "$record names no ffmpeg, lame, zimg or zlib source package"

# LAME as a static library for FFmpeg's libmp3lame encoder; its decoder and
# command-line program are not needed.
lame_options=(--host="$triple" --disable-shared --enable-static --disable-frontend --disable-decoder
  --disable-gtktest)
# zimg (the zscale filter's exact colour, transfer and scaling conversions)
# as a static C++ library; its C++ runtime is linked into ffmpeg.exe
# statically too (-static), so the program needs no DLL beside it.
zimg_options=(--host="$triple" --disable-shared --enable-static)
# zlib (the deflate-coded pictures of PNG and the screen-recorder codecs,
# and compressed movie headers) as a static library, with its own configure
# and its own optimisation (-O3); CHOST names the cross compiler.
zlib_options=(--static)
zlib_cflags=-O3
# FFmpeg, LGPL only (no --enable-gpl), static, with x86 assembly and Windows
# threads, without network and without anything found on the build machine by
# itself. Decoders: every one for what the QuickTime/MP4 demuxer can hand
# over, read from FFmpeg's own tag tables at build time (mov_decoders below;
# no other demuxer is built, so no other decoder could ever run), and those of
# the lavfi device's raw streams. For the rest only what the eight formats
# and the front use: QuickTime/MP4 in, the lavfi device for the front's
# silent track, the encoders and muxers of the formats (-target knows DVD and
# VCD as mpeg2dvd and mpeg1vcd), the null muxer with its default encoders for
# passes that only analyse the picture, and the filters the front's picture,
# colour, interlace, rate and length work (fps, tpad, trim), its sound work
# (aresample, join) and the command-line tool itself insert.
# (cropdetect is not among them: in FFmpeg 5.1 it is GPL.) pkg-config finds
# only the static zimg: PKG_CONFIG_LIBDIR names its folder alone.
filters=scale,pad,crop,setsar,setdar,transpose,hflip,vflip,rotate,format,null,copy,fps
filters+=,zscale,tonemap,setparams,bwdif,separatefields,weave,select,setfield
filters+=,aresample,aformat,anull,anullsrc,apad,atrim,trim,setpts,asetpts,settb,asettb
filters+=,split,asplit,tpad,join
ffmpeg_options=(--arch="$ffarch" --target-os=mingw32 --cross-prefix="$triple-"
  --pkg-config=pkg-config --pkg-config-flags=--static
  --extra-version="${ffmpeg_version##*-}"
  --enable-static --disable-shared --disable-autodetect --enable-w32threads --disable-network
  --disable-debug --disable-doc --disable-ffplay --disable-ffprobe
  --disable-everything --enable-parsers --enable-bsfs
  --enable-demuxer=mov
  --enable-encoder=mpeg4,mpeg2video,mpeg1video,aac,ac3,mp2,libmp3lame,wrapped_avframe,pcm_s16le
  --enable-muxer=mp4,avi,mpeg2dvd,mpeg1vcd,psp,null
  --enable-filter="$filters" --enable-indev=lavfi --enable-protocol=file,pipe
  --enable-libmp3lame --enable-libzimg --enable-zlib "--extra-cflags=-I../lame/include -I../zlib/include"
  "--extra-ldflags=-L../lame/lib -L../zlib/lib -static -Wl,--no-insert-timestamp")
# The decoders' rule, for the key: the list itself follows from the sources.
decoder_rule="--enable-decoder= those of the mov demuxer's and lavfi's codec ids"
# configure drops, without failing, every decoder asked for whose library is
# missing (without zlib: PNG and the screen-recorder codecs). The build stops
# if configure drops any, before it compiles.

# The Debian packages of the tools that make the program, with versions
# (autoconf, automake and libtool remake zimg's and LAME's build scripts;
# zlib's is its own).
toolchain() {
  dpkg-query -W -f '${Package} ${Version}\n' "gcc-mingw-w64-$debarch-posix" "gcc-mingw-w64-$debarch-win32" \
    "g++-mingw-w64-$debarch-posix" "g++-mingw-w64-$debarch-win32" "mingw-w64-$debarch-dev" \
    "binutils-mingw-w64-$debarch" nasm autoconf automake libtool 2>/dev/null | grep -v ' $' || true
}

key_text() {
  echo "recipe $recipe"
  grep -E '^source ' "$record"
  recorded_lines
  echo "lame ${lame_options[*]}"
  echo "zimg ${zimg_options[*]}"
  echo "zlib ${zlib_options[*]} CFLAGS=$zlib_cflags"
  echo "ffmpeg ${ffmpeg_options[*]} $decoder_rule"
  "$cc" --version | head -1
  toolchain
  nasm -v
}
key=$arch-$(key_text | sha256sum | cut -c1-16)
if [ "$what" = key ]; then
  echo "$key"
  exit 0
fi
entry=$cache/$key

pe_machine() {
  local off
  off=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((off + 4)) -N2 "$1" | tr -d ' '
}
entry_complete() {
  [ -f "$1/ffmpeg.exe" ] && [ -f "$1/build.txt" ] && [ -f "$1/configuration.txt" ] &&
    [ -f "$1/COPYING.LGPLv2.1" ] && [ -f "$1/zimg-COPYING" ] && [ -f "$1/zlib-LICENSE" ] && [ "$(pe_machine "$1/ffmpeg.exe")" = "$machine" ]
}

# The log of a failed build outlives its folder.
kept_log() {
  cp "$work/$1.log" "$entry.log"
  tail -30 "$entry.log" >&2
}

# The decoders of every codec the QuickTime/MP4 demuxer can hand over, as a
# comma-separated list, read from the unpacked FFmpeg source in SRC: the codec
# ids its tag tables and code name (mov.c, isom.c, isom_tags.c, and the RIFF
# tables and PCM rules it falls back on), with those of the lavfi device's raw
# video and PCM; each id's decoders are those whose definition names it
# (.p.id), or, for decoders made by a macro (PCM, ADPCM), the one named after
# it. Decoders of outside libraries are left out: none is configured.
mov_decoders() {
  local src=$1
  local ids
  ids=$({
    grep -ohE 'AV_CODEC_ID_[A-Z0-9_]+' "$src"/libavformat/{mov,isom,isom_tags,riff,riffdec,utils}.c \
      "$src/libavdevice/lavfi.c"
    sed -n '/^enum AVCodecID av_get_pcm_codec/,/^}/p' "$src/libavcodec/utils.c" | grep -oE 'AV_CODEC_ID_[A-Z0-9_]+'
  } | sort -u)
  {
    # name id of every decoder defined in a structure of its own
    awk 'match($0, /FFCodec ff_[a-z0-9_]+_decoder *= *\{/) {
           name = substr($0, RSTART + 11, RLENGTH - 11); sub(/_decoder.*/, "", name); next }
         name != "" && match($0, /\.p\.id *= *AV_CODEC_ID_[A-Z0-9_]+/) {
           id = substr($0, RSTART, RLENGTH); sub(/.*= */, "", id); print name, id; name = "" }
         /^};/ { name = "" }' "$src"/libavcodec/*.c
    # every decoder FFmpeg lists, with the id named like it
    grep -ohE 'ff_[a-z0-9_]+_decoder;' "$src/libavcodec/allcodecs.c" |
      sed -E 's/^ff_(.*)_decoder;$/\1/' | awk '{print $1, "AV_CODEC_ID_" toupper($1)}'
  } | awk -v ids="$ids" 'BEGIN { n = split(ids, a, "\n"); for (i = 1; i <= n; i++) want[a[i]] = 1 }
                         ($2 in want) && $1 !~ /^lib/ {print $1}' | sort -u | paste -sd, -
}

build() {  # WORK OUT: builds into OUT inside the folder WORK
  local work=$1 out=$2 jobs
  jobs=$(nproc)
  local lame_dsc ffmpeg_dsc zimg_dsc zlib_dsc
  lame_dsc=$(recorded_file '^lame_.*\.dsc$')
  ffmpeg_dsc=$(recorded_file '^ffmpeg_.*\.dsc$')
  zimg_dsc=$(recorded_file '^zimg_.*\.dsc$')
  zlib_dsc=$(recorded_file '^zlib_.*\.dsc$')
  cd "$work"
  # dpkg-source checks the tarballs against the .dsc; it cannot check the
  # .dsc's own signature without Debian's developer keys, and need not: apt
  # took it from the signed indexes and its SHA-256 is recorded.
  local part dsc
  for part in ffmpeg lame zimg zlib; do
    dsc=${part}_dsc
    dpkg-source -x "$sources/${!dsc}" "$part-src" >"$work/$part.log" 2>&1 ||
      { cat "$work/$part.log" >&2; die "dpkg-source could not unpack ${!dsc}"; }
  done
  # One clock for everything the tools stamp: the recorded FFmpeg package's
  # date, the same wherever and whenever it is built.
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l ffmpeg-src/debian/changelog -STimestamp) ||
    die "the FFmpeg source package's changelog has no date"
  export SOURCE_DATE_EPOCH
  # The libraries are compiled in their own trees, so their file names are
  # relative already; the map also strips the folder from anything that
  # names it whole. (Set in the environment, not on FFmpeg's configure line,
  # which ffmpeg.exe carries.)
  local map="-ffile-prefix-map=$work/="

  echo "build-ffmpeg: zimg $zimg_version for $triple"
  # As Debian builds it (dh_autoreconf, then configure).
  (cd zimg-src && autoreconf -fi >/dev/null 2>&1 &&
    CXXFLAGS="$map" CFLAGS="$map" ./configure "${zimg_options[@]}" --prefix="$work/zimg" &&
    make -j"$jobs" && make install) >>"$work/zimg.log" 2>&1 ||
    { kept_log zimg; die "zimg did not build (log: $entry.log)"; }

  echo "build-ffmpeg: zlib $zlib_version for $triple"
  # Its own configure, which takes the cross compiler from CHOST; the static
  # library and its headers.
  (cd zlib-src && CHOST="$triple" CFLAGS="$zlib_cflags $map" ./configure "${zlib_options[@]}" --prefix="$work/zlib" &&
    make -j"$jobs" libz.a && make install) >>"$work/zlib.log" 2>&1 ||
    { kept_log zlib; die "zlib did not build (log: $entry.log)"; }

  echo "build-ffmpeg: LAME $lame_version for $triple"
  # As Debian builds it: its patches touch configure.in and Makefile.am.
  # -g -O2 is autoconf's default, which a CFLAGS of our own would replace.
  (cd lame-src && autoreconf -fi >/dev/null 2>&1 &&
    CFLAGS="-g -O2 $map" ./configure "${lame_options[@]}" --prefix="$work/lame" &&
    make -j"$jobs" && make install) >>"$work/lame.log" 2>&1 ||
    { kept_log lame; die "LAME did not build (log: $entry.log)"; }

  echo "build-ffmpeg: FFmpeg $ffmpeg_version for $triple"
  local decoders
  decoders=$(mov_decoders ffmpeg-src)
  local d
  for d in h264 hevc mpeg4 prores aac mp3 alac pcm_s16le rawvideo; do
    case ",$decoders," in
      *",$d,"*) ;;
      *) die "the decoder list read from FFmpeg's tag tables lacks $d: $decoders" ;;
    esac
  done
  (cd ffmpeg-src && env -u PKG_CONFIG_PATH -u PKG_CONFIG_SYSROOT_DIR PKG_CONFIG_LIBDIR="$work/zimg/lib/pkgconfig" \
    ./configure "${ffmpeg_options[@]}" --enable-decoder="$decoders") >>"$work/ffmpeg.log" 2>&1 ||
    { kept_log ffmpeg; die "FFmpeg's configure failed (log: $entry.log)"; }
  # What configure took is checked before the compiler runs, so that a
  # decoder left out stops the build in minutes, not at its end.
  local library
  for library in LIBZIMG ZLIB; do
    grep -q "^CONFIG_$library=yes" ffmpeg-src/ffbuild/config.mak ||
      { kept_log ffmpeg; die "FFmpeg's configure did not take ${library,,}"; }
  done
  local dropped=
  for d in ${decoders//,/ }; do
    grep -q "^CONFIG_${d^^}_DECODER=yes" ffmpeg-src/ffbuild/config.mak || dropped+=" $d"
  done
  [ -z "$dropped" ] || { kept_log ffmpeg; die "FFmpeg's configure left out the decoders$dropped"; }
  echo "build-ffmpeg: configure took every decoder asked for"
  (cd ffmpeg-src && make -j"$jobs") >>"$work/ffmpeg.log" 2>&1 ||
    { kept_log ffmpeg; die "FFmpeg did not build (log: $entry.log)"; }
  # Nothing of the build folder in the program.
  ! grep -a -q -F "$work" ffmpeg-src/ffmpeg.exe || die "ffmpeg.exe names its build folder $work"
  mkdir -p "$out"
  cp ffmpeg-src/ffmpeg.exe "$out/ffmpeg.exe"
  cp ffmpeg-src/COPYING.LGPLv2.1 "$out/COPYING.LGPLv2.1"
  cp zimg-src/COPYING "$out/zimg-COPYING"
  cp zlib-src/LICENSE "$out/zlib-LICENSE"
  # The configure line exactly as ffmpeg -version prints it.
  sed -nE 's/^#define FFMPEG_CONFIGURATION "(.*)"$/\1/p' ffmpeg-src/config.h >"$out/configuration.txt"
  [ -s "$out/configuration.txt" ] || die "FFmpeg's config.h holds no configuration"
  {
    echo "ffmpeg_source=ffmpeg $ffmpeg_version"
    echo "ffmpeg_release=$(cat ffmpeg-src/RELEASE)"
    echo "lame_source=lame $lame_version"
    echo "lame_configuration=${lame_options[*]}"
    echo "zimg_source=zimg $zimg_version"
    echo "zimg_configuration=${zimg_options[*]}"
    echo "zlib_source=zlib $zlib_version"
    echo "zlib_configuration=${zlib_options[*]} CFLAGS=$zlib_cflags"
    echo "decoders=$(tr ',' '\n' <<<"$decoders" | wc -l)"
    echo "source_date_epoch=$SOURCE_DATE_EPOCH"
    echo "compiler=$("$cc" --version | head -1)"
    echo "assembler=$(nasm -v)"
    echo "toolchain=$(toolchain | paste -sd, - | sed 's/,/, /g')"
  } >"$out/build.txt"
  entry_complete "$out" || die "the built ffmpeg.exe is not a $arch Windows program"
}

if ! entry_complete "$entry"; then
  fetch_sources
  exec 9>"$entry.lock"
  flock 9
  if ! entry_complete "$entry"; then
    # Under the lock nobody else builds this key: leftovers are from a killed build.
    rm -rf "$entry" "$entry".build.*
    work=$(mktemp -d "$entry.build.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    start=$SECONDS
    build "$work" "$work/out"
    mv "$work/out" "$entry"
    echo "build-ffmpeg: built $key in $((SECONDS - start)) s"
  fi
  flock -u 9
fi

mkdir -p "$dest"
cp "$entry/ffmpeg.exe" "$entry/build.txt" "$entry/configuration.txt" "$entry/COPYING.LGPLv2.1" "$entry/zimg-COPYING" \
  "$entry/zlib-LICENSE" "$dest/"
echo "$key" >"$dest/key.txt"
