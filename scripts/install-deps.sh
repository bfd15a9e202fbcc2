#!/usr/bin/env bash
# Installs the Debian packages Flickwright needs that are missing.
#   scripts/install-deps.sh run    what building and running the Linux program needs
#   scripts/install-deps.sh demo   also the virtual display and what drives the window on it
#                                  (the start command's demonstration where there is no display)
#   scripts/install-deps.sh test   also the Windows cross compilers, Wine and the test tools
set -euo pipefail

what=${1:-test}
case $what in
  run | demo | test) ;;
  *)
    echo "usage: scripts/install-deps.sh [run|demo|test]" >&2
    exit 2
    ;;
esac

run_pkgs=(build-essential cmake pkg-config libgtk-3-dev ffmpeg googletest dpkg-dev)
demo_pkgs=(xvfb xdotool imagemagick dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi)
test_pkgs=("${demo_pkgs[@]}")
test_pkgs+=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64
           xauth x11-utils dbus-x11
           python3-gi gir1.2-gtk-3.0 procps fonts-wine libxfixes3
           desktop-file-utils appstream lintian
           clang-14 libclang-rt-14-dev
           locales)
# The Windows downloads: the installer compiler, zip, 7-Zip to read the
# installer back, and what builds their FFmpeg from Debian's source packages
# (packaging/windows/build-ffmpeg.sh): dpkg-source, LAME's and zimg's
# autotools as Debian runs them, nasm for FFmpeg's x86 assembly, xz, and
# pkg-config (above), through which FFmpeg finds zimg.
test_pkgs+=(nsis zip unzip p7zip-full nasm autoconf automake libtool xz-utils)
# The check that two builds of the downloads are the same bytes: diffoscope
# shows what differs when they are not.
test_pkgs+=(diffoscope-minimal)
# The desktop a running job talks to: private session and system buses, and
# a stand-in logind on them; a settings manager that switches the theme, and
# the dark Adwaita under its own name (as a desktop's dark style names it).
test_pkgs+=(python3-dbus python3-dbusmock xsettingsd gnome-themes-extra)
# Movies as other programs write them, for the front's tests: GStreamer's
# qtmux (with taginject, its x264 and AAC encoders and Matroska reader) and
# libquicktime's lqt_transcode, beside FFmpeg's own muxer.
test_pkgs+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
           gstreamer1.0-libav quicktime-utils)
i386_pkgs=(wine32:i386)

pkgs=("${run_pkgs[@]}")
case $what in
  demo) pkgs+=("${demo_pkgs[@]}") ;;
  test) pkgs+=("${test_pkgs[@]}") ;;
esac

# Installed means unpacked and configured: a package removed with its
# configuration files left is still known to dpkg, but not installed.
installed() {
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]
}

missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done

# The 32-bit Wine for the shipped 32-bit program's tests; it runs only where
# the kernel executes 32-bit programs, and the tests skip themselves elsewhere.
need_i386=0
if [ "$what" = test ]; then
  for p in "${i386_pkgs[@]}"; do
    installed "$p" || need_i386=1
  done
fi

if [ $need_i386 -eq 1 ]; then
  missing+=("${i386_pkgs[@]}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: ${missing[*]} missing; run this as root, or install sudo" >&2
    exit 1
  fi
  # sudo clears the environment: the setting that keeps apt from asking goes
  # through env.
  sudo_cmd=(sudo env DEBIAN_FRONTEND=noninteractive)
fi
export DEBIAN_FRONTEND=noninteractive
if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q
echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
