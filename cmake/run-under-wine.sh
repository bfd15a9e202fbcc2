#!/bin/bash
# Runs a Windows program under Wine with the loader of its bitness. Exits 77
# (a skipped test) when that loader does not run: a 32-bit Wine needs a
# kernel that executes 32-bit programs, which some virtual machines lack.
#
# The program's output goes through a file, streamed out while it runs, and
# the run ends when the program ends. Every Wine process inherits its Unix
# parent's output, and a Windows process ended while it was starting a child
# can leave that child's Unix process stuck in Wine's start-up for good,
# outside any Windows job, holding the output open: ctest would wait on it
# until the test's timeout. Afterwards such processes of this run are ended,
# so that no test leaves a process behind.
#
# run-under-wine.sh --can-run EXE only says whether EXE's loader runs (0, or
# 77 as above): the steps that judge what such a test made are skipped with
# it.
set -u
check_only=
if [ "$1" = --can-run ]; then
  check_only=1
  shift
fi
exe=$1
# The PE machine field: 0x14c i386, 0x8664 x86-64.
off=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
machine=$(od -An -tx2 -j$((off + 4)) -N2 "$exe" | tr -d ' ')
case $machine in
  14c|014c) loader=/usr/lib/wine/wine ;;
  8664) loader=/usr/lib/wine/wine64 ;;
  *) echo "run-under-wine: $exe is no Windows program Wine can run" >&2; exit 1 ;;
esac
if ! "$loader" --version >/dev/null 2>&1; then
  echo "run-under-wine: $loader does not run (a 32-bit Wine needs a kernel that runs 32-bit programs); test skipped" >&2
  exit 77
fi
[ -z "$check_only" ] || exit 0
export WINELOADER=$loader
export WINEDEBUG=${WINEDEBUG:--all}

log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$loader" "$@" >"$log" 2>&1 </dev/null &
program=$!
# Ended with the runner (ctest's timeout), so that it cannot linger either.
trap 'kill -KILL $program 2>/dev/null' TERM INT
tail --pid=$program -n +1 -f "$log" &
follower=$!
wait $program
status=$?
wait $follower

# The Windows processes the program started ended with it (every test
# program runs in a kill-on-close job of its own). Unix processes that Wine
# never finished starting still carry the loader's name; those of this run
# are the ones holding its output file.
stuck=0
for pid in $(find /proc/[0-9]*/fd -maxdepth 1 -lname "$log" 2>/dev/null | cut -d/ -f3 | sort -u); do
  [ "$pid" = $$ ] && continue
  first=$(tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | head -n 1)
  [ "$first" = "$loader" ] && kill -KILL "$pid" 2>/dev/null && stuck=$((stuck + 1))
done
[ $stuck -eq 0 ] || echo "run-under-wine: ended $stuck Wine process(es) that never finished starting" >&2
exit $status
