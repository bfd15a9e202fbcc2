#!/usr/bin/env bash
# Fetches the Windows FFmpeg of one bitness from the npm registry into DEST
# and checks it against packaging/windows/ffmpeg.sha256:
#   packaging/windows/fetch-ffmpeg.sh ia32|x64 DEST
# Leaves DEST/ffmpeg.exe. A tarball already in DEST is used again when it
# matches; anything that does not match stops the build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=$1
dest=$2

read -r _ spec tgz_size tgz_sha exe_size exe_sha < <(grep -E "^$arch " "$here/ffmpeg.sha256") || {
  echo "fetch-ffmpeg: no FFmpeg recorded for '$arch'" >&2
  exit 1
}
name=${spec#@}
name=${name//\//-}
name=${name/@/-}.tgz

matches() {  # file size sha256
  [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$2" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$3" ]
}

mkdir -p "$dest"
if ! matches "$dest/$name" "$tgz_size" "$tgz_sha"; then
  rm -f "$dest/$name"
  npm=$(command -v npm) || { echo "fetch-ffmpeg: npm is missing (scripts/install-deps.sh test)" >&2; exit 1; }
  echo "fetch-ffmpeg: npm pack $spec"
  (cd "$dest" && "$npm" pack --silent "$spec" >/dev/null)
  if ! matches "$dest/$name" "$tgz_size" "$tgz_sha"; then
    echo "fetch-ffmpeg: $dest/$name is not the recorded $spec" >&2
    echo "  expected $tgz_size bytes, SHA-256 $tgz_sha" >&2
    [ -f "$dest/$name" ] && echo "  got $(stat -c %s "$dest/$name") bytes, SHA-256 $(sha256sum "$dest/$name" | cut -d' ' -f1)" >&2
    rm -f "$dest/$name"
    exit 1
  fi
fi

if ! matches "$dest/ffmpeg.exe" "$exe_size" "$exe_sha"; then
  rm -f "$dest/ffmpeg.exe"
  tar -xzf "$dest/$name" -C "$dest" --strip-components=1 package/ffmpeg.exe
  if ! matches "$dest/ffmpeg.exe" "$exe_size" "$exe_sha"; then
    echo "fetch-ffmpeg: ffmpeg.exe in $name is not the recorded one" >&2
    rm -f "$dest/ffmpeg.exe"
    exit 1
  fi
fi
echo "$spec" > "$dest/package.txt"
