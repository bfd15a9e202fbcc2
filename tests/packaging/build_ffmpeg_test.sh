#!/usr/bin/env bash
# The Windows FFmpeg build takes only the Debian source packages it
# recorded: an apt that hands over other files (a changed package, a
# tampered mirror), or a cache whose source files changed, stops it with a
# message before anything is unpacked or built, and leaves no cache entry.
# Its cache key names no folder, so a fresh clone reuses the build of
# another clone on the same machine.
set -uo pipefail
windows=$(cd "$(dirname "$0")/../../packaging/windows" && pwd)
# Everything this test writes lies in its own folder (a stand-in apt-get
# among it): without one it stops.
work=$(mktemp -d) && [ -d "$work" ] || { echo "FAIL: no temporary folder"; exit 1; }
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
recorded_names() { grep -E '^[0-9a-f]{64}  ' "$windows/ffmpeg-sources.sha256" | cut -c67-; }

# An apt-get whose source packages carry the recorded names and other bytes.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<EOS
#!/bin/sh
for arg in "\$@"; do
  case \$arg in
    indextargets) echo "deb file:/nonexistent bookworm main"; exit 0 ;;
    update) exit 0 ;;
    source)
      for f in $(recorded_names | tr '\n' ' '); do
        echo "not Debian's \$f" >"\$f"
      done
      exit 0 ;;
  esac
done
exit 1
EOS
chmod +x "$work/bin/apt-get"

# A fresh cache and a cache whose stored sources changed, through the
# source download's fetch; a fresh cache through a build.
for case in fresh:sources changed:sources fresh:x86_64; do
  state=${case%%:*}
  what=${case#*:}
  cache=$work/cache-$state-$what
  mkdir -p "$cache/sources"
  if [ "$state" = changed ]; then
    for f in $(recorded_names); do echo "changed $f" >"$cache/sources/$f"; done
  fi
  out=$(PATH="$work/bin:$PATH" FLICKWRIGHT_FFMPEG_CACHE=$cache "$windows/build-ffmpeg.sh" "$what" "$work/out-$state-$what" 2>&1)
  code=$?
  entries=$(cd "$cache" && ls -d i686-* x86_64-* 2>/dev/null | grep -v '\.lock$')
  left=$(ls -A "$work/out-$state-$what" 2>/dev/null)
  if [ $code -eq 0 ] || ! grep -q "are not the ones recorded in packaging/windows/ffmpeg-sources.sha256" <<<"$out" ||
    grep -q "build-ffmpeg: \(zimg\|zlib\|LAME\|FFmpeg\) " <<<"$out" || [ -n "$entries" ] || [ -n "$left" ] ||
    compgen -G "$cache/sources.tmp.*" >/dev/null; then
    fail "$case: exit $code, cache entries '$entries', left in DEST '$left'"
    echo "$out"
  else
    echo "ok ($case): $(tail -1 <<<"$out")"
  fi
done

# Fetches started together (both bitnesses' builds, or a build and the
# source download) take turns: each apt-get runs alone, and each fetch
# ends with the check of what apt handed over, not with a configuration
# the other one is writing.
mkdir -p "$work/bin-slow"
sed "s|^for arg in|mkdir \"$work/apt-running\" 2>/dev/null \|\| touch \"$work/apt-overlapped\"\nsleep 0.3\nrmdir \"$work/apt-running\"\nfor arg in|" \
  "$work/bin/apt-get" >"$work/bin-slow/apt-get"
chmod +x "$work/bin-slow/apt-get"
pids=()
for n in 1 2 3; do
  PATH="$work/bin-slow:$PATH" FLICKWRIGHT_FFMPEG_CACHE=$work/cache-together "$windows/build-ffmpeg.sh" sources \
    "$work/out-together-$n" >"$work/together-$n.log" 2>&1 &
  pids+=($!)
done
for n in 1 2 3; do
  wait "${pids[$((n - 1))]}"
  code=$?
  if [ $code -eq 0 ] || ! grep -q "are not the ones recorded" "$work/together-$n.log"; then
    fail "fetch $n of three at once: exit $code"
    cat "$work/together-$n.log"
  fi
done
[ ! -e "$work/apt-overlapped" ] || fail "two fetches ran apt-get at the same time"

# A bitness with no Windows FFmpeg.
if out=$("$windows/build-ffmpeg.sh" arm64 "$work/arm" 2>&1) || ! grep -q "no Windows FFmpeg for 'arm64'" <<<"$out"; then
  fail "an unknown bitness: $out"
fi

# The key is the same in another clone in another folder; the two
# bitnesses have different keys.
mkdir -p "$work/clone/packaging"
cp -r "$windows" "$work/clone/packaging/"
for arch in i686 x86_64; do
  here=$("$windows/build-ffmpeg.sh" key $arch)
  there=$("$work/clone/packaging/windows/build-ffmpeg.sh" key $arch)
  [ -n "$here" ] && [ "$here" = "$there" ] || fail "$arch: key $here here, $there in another clone"
done
[ "$("$windows/build-ffmpeg.sh" key i686)" != "$("$windows/build-ffmpeg.sh" key x86_64)" ] ||
  fail "both bitnesses have one key"
exit $status
