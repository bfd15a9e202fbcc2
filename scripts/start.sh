#!/usr/bin/env bash
# The start command on Debian 12: installs what is missing (FFmpeg included),
# builds the Linux program and starts it.
#
# On a machine with no display ($DISPLAY and $WAYLAND_DISPLAY both empty) it
# says so and runs a short demonstration on a virtual display instead: a
# generated clip converted through the real window, leaving screenshots and
# the converted file in build/linux/demo/.
#
# FLICKWRIGHT_BUILD_DIR builds elsewhere than build/linux (the preset's folder).
# --no-install skips installing (the test command runs the script so, once
# everything is installed).
set -euo pipefail
cd "$(dirname "$0")/.."

install=1
for arg in "$@"; do
  case $arg in
    --no-install) install=0 ;;
    *)
      echo "usage: scripts/start.sh [--no-install]" >&2
      exit 2
      ;;
  esac
done

build_dir=${FLICKWRIGHT_BUILD_DIR:-build/linux}
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi

# Build tools, GTK 3, FFmpeg and GoogleTest (the configure step wants it);
# without a display also the virtual display and what drives the window on it.
if [ $install -eq 0 ]; then
  :
elif [ $headless -eq 1 ]; then
  scripts/install-deps.sh demo
else
  scripts/install-deps.sh run
fi

echo "start: building the Linux program in $build_dir"
cmake --preset linux -B "$build_dir" >/dev/null
cmake --build "$build_dir" --target flickwright -j "$(nproc)"

if [ $headless -eq 0 ]; then
  exec "$build_dir/flickwright"
fi

echo
echo "start: there is no display here (\$DISPLAY and \$WAYLAND_DISPLAY are empty), so the window"
echo "start: cannot be shown. Running a short demonstration on a virtual display (Xvfb) instead."
folder="$build_dir/demo/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$folder"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
dbus-run-session -- "$python" tests/e2e/gtk/e2e_gtk.py demo --program "$build_dir/flickwright" --artifacts "$folder"
