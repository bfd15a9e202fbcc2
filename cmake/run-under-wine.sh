#!/bin/sh
# Runs a Windows program under Wine with the loader of its bitness. Exits 77
# (a skipped test) when this machine cannot run that bitness: a 32-bit Wine
# needs a kernel that executes 32-bit programs, which some virtual machines
# do not.
set -u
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
  echo "run-under-wine: $loader cannot run on this machine; test skipped" >&2
  exit 77
fi
export WINELOADER=$loader
export WINEDEBUG=${WINEDEBUG:--all}
exec "$loader" "$@"
