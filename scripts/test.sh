#!/usr/bin/env bash
# Installs what is missing, builds the program for Linux and Windows, and
# runs every test: the Linux build, the Linux unit tests under the address
# and undefined-behaviour sanitizers, a short run of each fuzz target, and the
# Windows builds under Wine.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test || exit 1

presets=(linux linux-asan fuzz windows64 windows)
jobs=$(nproc)

for preset in "${presets[@]}"; do
  echo "== build: $preset"
  cmake --preset "$preset" >/dev/null || exit 1
  cmake --build --preset "$preset" -j "$jobs" || exit 1
done

passed=0 failed=0 skipped=0 status=0
for preset in "${presets[@]}"; do
  echo "== test: $preset"
  log=$(mktemp)
  ctest --preset "$preset" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  total=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2/p' "$log" | tail -1)
  fails=$(sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  skips=$(grep -c '(Skipped)' "$log")
  rm -f "$log"
  if [ -z "$total" ]; then
    echo "ctest printed no summary for $preset"
    status=1
    continue
  fi
  passed=$((passed + total - fails - skips))
  failed=$((failed + fails))
  skipped=$((skipped + skips))
done

echo
echo "total: $passed passed, $failed failed, $skipped skipped"
exit $status
