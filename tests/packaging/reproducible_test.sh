#!/usr/bin/env bash
# The same commit gives the same downloads: builds the Windows downloads
# (scripts/package.sh) and the Debian package (scripts/package-deb.sh) twice
# from this tree, in two builds that differ in everything a build must not
# depend on, and compares them byte for byte:
#
#               first build             second build (later)
#   source      a git clone             what git archive makes (no git)
#   folder      WORK/a/flickwright      a much longer path; the package built
#                                       in a folder outside the tree
#   user        the caller              nobody (where the caller is root)
#   umask       022                     077
#   locale      C.UTF-8                 tr_TR.UTF-8 (made into WORK with localedef)
#   time zone   UTC                     Pacific/Kiritimati (UTC+14)
#
# Both take the same ffmpeg.exe, the one packaging/windows/build-ffmpeg.sh
# gives from its cache (built first where the cache lacks it). On a
# difference diffoscope (Debian's diffoscope-minimal) shows what differs.
# A tree with changes not committed is built as a commit of its files.
#
#   tests/packaging/reproducible_test.sh [WORK]
#
# WORK (default: a new folder in /tmp) is removed when the builds agree and
# kept when they do not. Exit status: 0 the same bytes, 1 a difference or a
# failed build.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd -P)
start=$SECONDS

say() { echo "reproducible: $*"; }
die() {
  say "$*" >&2
  exit 1
}

if [ $# -ge 1 ]; then
  work=$1
  mkdir -p "$work" || exit 1
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/flickwright-reproducible.XXXXXX") || exit 1
fi
work=$(cd "$work" && pwd -P)
chmod 755 "$work"

# ---------------------------------------------------------------- the source
# The commit to build: HEAD, or a commit of the tree's files as they are
# (tracked and new ones), made through an index of our own so that the
# caller's index and branches stay as they are (the commit is an object of
# the repository on no branch).
git -C "$root" rev-parse --git-dir >/dev/null 2>&1 || die "$root is no git work tree: the check builds a commit"
commit=$(git -C "$root" rev-parse HEAD) || exit 1
if [ -n "$(git -C "$root" --no-optional-locks status --porcelain)" ]; then
  export GIT_INDEX_FILE=$work/index
  git -C "$root" read-tree HEAD && git -C "$root" add -A || die "could not take the tree's files"
  tree=$(git -C "$root" write-tree) || exit 1
  unset GIT_INDEX_FILE
  rm -f "$work/index"
  commit=$(GIT_AUTHOR_NAME=check GIT_AUTHOR_EMAIL=check@flickwright.invalid GIT_COMMITTER_NAME=check \
    GIT_COMMITTER_EMAIL=check@flickwright.invalid git -C "$root" commit-tree "$tree" -p HEAD \
    -m "The tree's changes, for the reproducibility check") || exit 1
  say "the tree has changes not committed: building them as commit $commit"
fi

a=$work/a/flickwright
b="$work/b/a-much-longer-folder/with a space/and-one-more-level/flickwright-source"
b_deb=$work/b/deb-build-outside-the-tree
mkdir -p "$work/a" "$b"
# A local clone copies every object, the commit made above included.
git clone -q --no-hardlinks --no-checkout "$root" "$a" && git -C "$a" checkout -q --detach "$commit" ||
  die "could not clone $root at $commit"
git -C "$root" archive "$commit" | tar -x -C "$b" || die "could not export $commit"

# ---------------------------------------------------------------- the FFmpeg
# The cached builds of this machine, copied into a cache of the check's own
# that the second build's user can read: the 32-bit one (built first where
# the cache lacks it), and the 64-bit one where the cache has it.
shared_cache=${FLICKWRIGHT_FFMPEG_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flickwright/ffmpeg}
"$a/packaging/windows/build-ffmpeg.sh" i686 "$work/ffmpeg" >"$work/ffmpeg.log" 2>&1 ||
  { cat "$work/ffmpeg.log"; die "the FFmpeg did not build"; }
key=$(cat "$work/ffmpeg/key.txt")
cache=$work/cache
mkdir -p "$cache"
cp -r "$shared_cache/$key" "$cache/$key" || die "the cache entry $shared_cache/$key cannot be copied"
key64=$("$a/packaging/windows/build-ffmpeg.sh" key x86_64) || exit 1
[ ! -f "$shared_cache/$key64/ffmpeg.exe" ] || cp -r "$shared_cache/$key64" "$cache/$key64" ||
  die "the cache entry $shared_cache/$key64 cannot be copied"
"$a/packaging/windows/build-ffmpeg.sh" sources "$cache/sources" >>"$work/ffmpeg.log" 2>&1 ||
  { cat "$work/ffmpeg.log"; die "the FFmpeg sources cannot be copied"; }
chmod -R a+rX "$cache"
for tree in "$a" "$b"; do
  [ "$(FLICKWRIGHT_FFMPEG_CACHE=$cache "$tree/packaging/windows/build-ffmpeg.sh" key i686)" = "$key" ] ||
    die "$tree would build another FFmpeg than $key"
done

# ---------------------------------------------------------------- the builds
# A Turkish locale: its dotless i and its decimal comma break what depends
# on the locale.
locales=$work/locale
mkdir -p "$locales"
b_locale=C
if localedef -i tr_TR -f UTF-8 "$locales/tr_TR.UTF-8" >/dev/null 2>&1; then
  b_locale=tr_TR.UTF-8
  chmod -R a+rX "$locales"
else
  say "no Turkish locale (localedef -i tr_TR failed): the second build runs in the C locale"
fi

run_as=()
b_who=$(id -un)
mkdir -p "$work/a/home" "$work/b/home"
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  run_as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  b_who=nobody
  chown -R nobody: "$work/b"
  if ! "${run_as[@]}" test -w "$b" -a -r "$cache/$key/ffmpeg.exe"; then
    say "nobody cannot reach $work (a folder above it is closed): both builds run as $(id -un)"
    chown -R "$(id -u):$(id -g)" "$work/b"
    run_as=()
    b_who=$(id -un)
  fi
else
  say "not run as root: both builds run as $(id -un)"
fi

paths=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
declare -A times
# build NAME TREE DEB_BUILD_DIR UMASK LOCALE TZ USER [RUN_AS...]: both
# packaging commands in a clean environment, the log in WORK/NAME.log.
build() {
  local name=$1 tree=$2 deb_dir=$3 mask=$4 locale=$5 zone=$6 who=$7 t0=$SECONDS
  shift 7
  say "build $name in $tree: user $who, umask $mask, $locale, TZ=$zone"
  "$@" env -i PATH="$paths" HOME="$work/$name/home" USER="$who" LOGNAME="$who" TERM=dumb \
    LOCPATH="$locales" LC_ALL="$locale" LANG="$locale" TZ="$zone" FLICKWRIGHT_FFMPEG_CACHE="$cache" \
    FLICKWRIGHT_DEB_BUILD_DIR="$deb_dir" \
    bash -c 'umask "$1" && cd "$2" && scripts/package.sh && scripts/package-deb.sh' build "$mask" "$tree" \
    >"$work/$name.log" 2>&1
  local status=$?
  times[$name]=$((SECONDS - t0))
  if [ $status -ne 0 ]; then
    tail -40 "$work/$name.log"
    die "build $name failed (log: $work/$name.log; kept: $work)"
  fi
  say "build $name: ${times[$name]} s"
}
build a "$a" "$a/build/linux-deb" 022 C.UTF-8 UTC "$(id -un)"
build b "$b" "$b_deb" 077 "$b_locale" Pacific/Kiritimati "$b_who" "${run_as[@]}"

# ---------------------------------------------------------------- the bytes
pairs=()
for f in Flickwright.exe Flickwright.dll ffmpeg-i686/ffmpeg.exe; do
  pairs+=("build/windows/$f|$a/build/windows/$f|$b/build/windows/$f")
done
for f in "$a"/build/windows/Flickwright-*.zip "$a"/build/windows/Flickwright-*-setup.exe \
  "$a"/build/windows/Flickwright-*-ffmpeg-source.tar.xz "$a"/build/windows/SHA256SUMS; do
  pairs+=("build/windows/${f##*/}|$f|$b/build/windows/${f##*/}")
done
for f in "$a"/build/linux-deb/flickwright_*.deb "$a"/build/linux-deb/SHA256SUMS; do
  pairs+=("build/linux-deb/${f##*/}|$f|$b_deb/${f##*/}")
done

differ=()
printf '%-54s %-16s %-16s %s\n' file "first build" "second build" ""
for pair in "${pairs[@]}"; do
  IFS='|' read -r name fa fb <<<"$pair"
  ha=$(sha256sum "$fa" 2>/dev/null | cut -c1-64) || ha=missing
  hb=$(sha256sum "$fb" 2>/dev/null | cut -c1-64) || hb=missing
  [ -n "$ha" ] || ha=missing
  [ -n "$hb" ] || hb=missing
  if [ "$ha" = "$hb" ] && [ "$ha" != missing ]; then
    verdict=same
  else
    verdict=DIFFERENT
    differ+=("$pair")
  fi
  printf '%-54s %-16s %-16s %s\n' "$name" "${ha:0:16}" "${hb:0:16}" "$verdict"
done
echo
for pair in "${pairs[@]}"; do
  IFS='|' read -r name fa fb <<<"$pair"
  [ -f "$fa" ] && echo "$(sha256sum "$fa" | cut -c1-64)  $name"
done

say "builds: a ${times[a]} s, b ${times[b]} s; the whole check $((SECONDS - start)) s"
if [ ${#differ[@]} -eq 0 ]; then
  say "the two builds are the same bytes"
  rm -rf "$work"
  exit 0
fi

# What differs, as diffoscope sees it (the whole report in WORK).
for pair in "${differ[@]}"; do
  IFS='|' read -r name fa fb <<<"$pair"
  [ -f "$fa" ] && [ -f "$fb" ] || { say "$name: missing in one build"; continue; }
  report=$work/diffoscope-$(basename "$name").txt
  if command -v diffoscope >/dev/null; then
    say "$name differs; diffoscope (whole report: $report):"
    timeout 900 diffoscope --no-progress --text "$report" "$fa" "$fb" >/dev/null 2>&1
    head -150 "$report"
  else
    say "$name differs (diffoscope is missing: Debian package diffoscope-minimal); the first differing bytes:"
    cmp -l "$fa" "$fb" | head -20
  fi
done
say "kept for a look: $work"
exit 1
