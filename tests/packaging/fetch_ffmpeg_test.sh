#!/usr/bin/env bash
# The FFmpeg fetch refuses what it did not record: an npm that hands over
# another tarball (a changed package, a tampered mirror), or a cached tarball
# that changed, stops the fetch with a message and leaves no ffmpeg.exe.
set -uo pipefail
fetch=$(cd "$(dirname "$0")/../.." && pwd)/packaging/windows/fetch-ffmpeg.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# An npm that packs a tarball of the expected name with other contents.
mkdir -p "$work/bin" "$work/evil/package"
printf 'MZ not the recorded program' > "$work/evil/package/ffmpeg.exe"
tar -czf "$work/evil.tgz" -C "$work/evil" package
cat > "$work/bin/npm" <<EOS
#!/bin/sh
cp "$work/evil.tgz" ffmpeg-installer-win32-x64-4.1.0.tgz
EOS
chmod +x "$work/bin/npm"

for case in fresh cached; do
  dest=$work/$case
  mkdir -p "$dest"
  # A cached tarball that is not the recorded one is fetched again.
  [ $case = cached ] && cp "$work/evil.tgz" "$dest/ffmpeg-installer-win32-x64-4.1.0.tgz"
  out=$(PATH="$work/bin:$PATH" "$fetch" x64 "$dest" 2>&1)
  code=$?
  if [ $code -eq 0 ] || ! grep -q "is not the recorded @ffmpeg-installer/win32-x64@4.1.0" <<<"$out" ||
     [ -e "$dest/ffmpeg.exe" ] || [ -e "$dest/ffmpeg-installer-win32-x64-4.1.0.tgz" ]; then
    echo "FAIL ($case): exit $code, left: $(ls "$dest")"
    echo "$out"
    status=1
  else
    echo "ok ($case): $(tail -1 <<<"$out")"
  fi
done

# A system without the recorded bitness.
if "$fetch" arm64 "$work/arm" >/dev/null 2>&1; then
  echo "FAIL: an unrecorded bitness was fetched"
  status=1
fi
exit $status
