#!/bin/sh
# The table of every movie movie_clips.py makes in every format, through the
# Linux front of a build with Debian's FFmpeg (the program's own command
# lines, run by front_movie_tests), and the same movies through HandBrake's
# CLI into MP4 for comparison where Debian's handbrake-cli is installed.
#   tests/media/movie_table.sh BUILD_DIR WORK_DIR
# e.g. tests/media/movie_table.sh build/linux /tmp/movie-table: the clips,
# outputs and consoles stay in WORK_DIR; the tables go to standard output.
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR WORK_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
runner=$1/tests/media/front_movie_tests
[ -x "$runner" ] || { echo "no $runner: build front_movie_tests first" >&2; exit 2; }
python3 "$here/movie_clips.py" make "$2" all
FW_MOVIES_DIR=$2 "$runner" >"$2/runs.txt" 2>&1
echo "== through the front (sync: + the sound late, - early; EBU R37 allows 40 ms early, 60 ms late)"
python3 "$here/movie_clips.py" table "$2"
if command -v HandBrakeCLI >/dev/null; then
  echo "== through HandBrake's CLI into MP4"
  python3 "$here/movie_clips.py" peer "$2"
else
  echo "== no HandBrakeCLI: Debian's handbrake-cli is not installed"
fi
