#!/usr/bin/env bash
# Installs what is missing, builds the program for Linux and Windows, and
# runs every test: the Linux build, the Linux unit tests under the address
# and undefined-behaviour sanitizers, a short run of each fuzz target, and the
# Windows builds under Wine. Prints at the end how long each phase took.
#
# The two Windows FFmpeg builds the downloads carry (3 to 8 minutes each on
# two idle cores, by machine, when the cache outside the clone lacks them)
# are made in the background from the start, in a session of their own at
# the lowest priority, so that they take only what the Linux builds and
# tests leave of the processors (a window under test spends most of its
# time waiting); the Windows tests that need them wait for them. A kernel
# that groups processes by session (Debian's does) shares the processors
# between sessions by the session's own niceness, so the session gets the
# lowest one too. Tests run side by side, as many at a time as there are
# processors, and the two Windows presets' beside each other.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
start=$SECONDS

# Phases and their seconds, in the order they ended.
phase_names=()
phase_seconds=()
phase_from=$SECONDS
phase() {  # NAME: the phase that ends now, begun where the last one ended
  phase_names+=("$1")
  phase_seconds+=($((SECONDS - phase_from)))
  phase_from=$SECONDS
}
minutes() { awk -v s="$1" 'BEGIN { printf "%5.1f", s / 60 }'; }
line() { printf '  %-48s %5d s %s min\n' "$1" "$2" "$(minutes "$2")"; }
report() {
  echo
  echo "phases:"
  local i arch seconds code
  for i in "${!phase_names[@]}"; do
    line "${phase_names[$i]}" "${phase_seconds[$i]}"
  done
  while read -r preset code seconds; do
    line "build $preset, in the background (exit $code)" "$seconds"
  done <"$builds_done"
  while read -r arch seconds code; do
    line "FFmpeg $arch, in the background (exit $code)" "$seconds"
  done <"$ffmpeg_times"
  line "the whole command" $((SECONDS - start))
}

scripts/install-deps.sh test || exit 1
phase "install"

# The Windows FFmpeg builds, into the cache; the copies they leave here are
# not used (the tests copy from the cache themselves). In a process group of
# their own, so that nothing of them outlives this command.
mkdir -p build
ffmpeg_log=build/ffmpeg-background.log
ffmpeg_times=build/ffmpeg-background.times
: >"$ffmpeg_times"
setsid bash -c '
  for arch in i686 x86_64; do
    t0=$SECONDS
    nice -n 19 packaging/windows/build-ffmpeg.sh "$arch" "build/ffmpeg-background/$arch"
    echo "$arch $((SECONDS - t0)) $?" >>"$1"
  done
  rm -rf build/ffmpeg-background' ffmpeg-background "$ffmpeg_times" >"$ffmpeg_log" 2>&1 </dev/null &
ffmpeg_pid=$!
# The niceness of their session, where the kernel groups by session: once
# it is a session of its own (until then the file is this command's).
session_nice() {
  local i
  for i in $(seq 500); do
    if [ "$(awk '{print $6}' "/proc/$ffmpeg_pid/stat" 2>/dev/null)" = "$ffmpeg_pid" ]; then
      echo "$1" >"/proc/$ffmpeg_pid/autogroup" 2>/dev/null || true
      return
    fi
    kill -0 "$ffmpeg_pid" 2>/dev/null || return
    sleep 0.01
  done
}
session_nice 19
trap 'kill -- -$ffmpeg_pid 2>/dev/null' EXIT

passed=0 failed=0 skipped=0 status=0
# The tests of PRESET, as ctest printed them into LOG, added to the totals,
# with their SECONDS and the slowest three in the table (indented by INDENT).
count() {
  local preset=$1 log=$2 seconds=$3 indent=${4:-} total fails skips name
  total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$log" | tail -1)
  fails=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  skips=$(grep -c '(Skipped)' "$log")
  phase_names+=("${indent}test $preset")
  phase_seconds+=("$seconds")
  while read -r seconds name; do
    phase_names+=("$indent  $name")
    phase_seconds+=("$seconds")
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+.* ([0-9]+)\.[0-9]+ sec$/\2 \1/p' "$log" |
    sort -rn | head -3)
  if [ -z "$total" ]; then
    echo "ctest printed no summary for $preset"
    status=1
    return
  fi
  passed=$((passed + total - fails - skips))
  failed=$((failed + fails))
  skipped=$((skipped + skips))
}
build() {
  echo "== build: $1"
  cmake --preset "$1" >/dev/null || exit 1
  cmake --build --preset "$1" -j "$jobs" || exit 1
  phase "build $1"
}

# The other presets are built in the background while the Linux tests run,
# at the lowest priority within this command's session, so that the builds
# take only what the tests leave of the processors (most of an end-to-end
# test is a window waiting), and before the FFmpeg builds' session does. In
# a process group of their own (job control), so that nothing of them
# outlives this command. Each build's line in $builds_done: preset, exit
# code, seconds; its output in build/<preset>.build.log.
builds_done=build/builds-background.times
: >"$builds_done"
build_in_background() {
  local preset t0
  for preset in "$@"; do
    t0=$SECONDS
    { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; } >"build/$preset.build.log" 2>&1
    echo "$preset $? $((SECONDS - t0))" >>"$builds_done"
  done
}
# Waits until the background build of PRESET has ended; a failed one ends
# this command, as a failed build in the foreground does.
built() {
  local preset=$1 code seconds
  echo "== build: $preset (in the background: build/$preset.build.log)"
  while ! grep -q "^$preset " "$builds_done"; do
    kill -0 "$builder_pid" 2>/dev/null || grep -q "^$preset " "$builds_done" || {
      echo "the background builds ended before $preset was built"
      exit 1
    }
    sleep 1
  done
  read -r _ code seconds < <(grep "^$preset " "$builds_done")
  [ $((SECONDS - phase_from)) -eq 0 ] || phase "waiting for the build of $preset"
  if [ "$code" -ne 0 ]; then
    tail -60 "build/$preset.build.log"
    echo "the build of $preset failed (build/$preset.build.log)"
    exit 1
  fi
}
# The tests of PRESET, ctest's output printed as it goes; the phase ends
# with them.
run_tests() {
  local preset=$1 log t0
  echo "== test: $preset"
  log=$(mktemp) || exit 1
  t0=$SECONDS
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  phase_from=$SECONDS
  count "$preset" "$log" $((SECONDS - t0))
  rm -f "$log"
}

# The Linux presets' tests one after the other. Tests run side by side, as
# many as there are processors: most of an end-to-end test is a window
# waiting. Tests that share something say so (ctest's fixtures and
# resource locks).
build linux
set -m
nice -n 19 bash -c "$(declare -f build_in_background); jobs=$jobs builds_done=$builds_done \
  build_in_background linux-asan fuzz windows windows64" </dev/null &
builder_pid=$!
set +m
trap 'kill -- -$ffmpeg_pid 2>/dev/null; kill -- -$builder_pid 2>/dev/null' EXIT
run_tests linux
built linux-asan
run_tests linux-asan
built fuzz
run_tests fuzz

# Then the two Windows presets' tests side by side: the 64-bit ones are
# mostly windows waiting under Wine, while the 32-bit preset's
# reproducibility check keeps the processors busy. Each has its own build
# folder, Wine prefixes and displays. Each runs one test more at a time than
# there are processors: two of its windows are under test at once (its two
# Wine prefixes), mostly waiting, and win32_ffmpeg waits for an FFmpeg build
# still under way, so that a third test keeps the processors at work. Their
# output is printed as each ends.
side=(windows windows64)
for preset in "${side[@]}"; do
  built "$preset"
done
# From here on the FFmpeg builds are what the Windows tests wait for
# (win32_ffmpeg takes them from the cache, waiting on a build under way):
# they get their full share of the processors. Lowering a niceness takes
# root; elsewhere they keep the lowest priority.
if kill -0 "$ffmpeg_pid" 2>/dev/null; then
  echo "== the Windows FFmpeg builds are still under way (log: $ffmpeg_log)"
  session_nice 0
  renice -n 0 -g "$ffmpeg_pid" >/dev/null 2>&1 || true
fi
echo "== test: ${side[*]}, side by side"
logs=() pids=()
for preset in "${side[@]}"; do
  log=$(mktemp) || exit 1
  logs+=("$log")
  (
    t0=$SECONDS
    ctest --preset "$preset" -j $((jobs + 1)) >"$log" 2>&1
    code=$?
    echo "$code $((SECONDS - t0))" >"$log.end"
    exit $code
  ) &
  pids+=($!)
done
for i in "${!side[@]}"; do
  wait "${pids[$i]}" || status=1
  echo "== test: ${side[$i]}"
  cat "${logs[$i]}"
done
phase "test ${side[*]}, side by side"
for i in "${!side[@]}"; do
  read -r _ seconds <"${logs[$i]}.end"
  count "${side[$i]}" "${logs[$i]}" "$seconds" "  "
  rm -f "${logs[$i]}" "${logs[$i]}.end"
done

# The FFmpeg builds ended with the Windows tests that waited for them; this
# only collects their times.
wait "$ffmpeg_pid" 2>/dev/null
report
echo
echo "total: $passed passed, $failed failed, $skipped skipped"
exit $status
