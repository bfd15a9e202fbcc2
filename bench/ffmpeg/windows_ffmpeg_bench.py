#!/usr/bin/env python3
"""The Windows FFmpeg the downloads carry (built from Debian's source
packages by packaging/windows/build-ffmpeg.sh) against the one they carried
before (the npm registry's static build of 2018, N-92722), both 64-bit,
under 64-bit Wine on this machine, in one run.

A 60 s 1280x720 H.264 + AAC clip, made with Debian's FFmpeg, is converted by
each build with the program's options of MPEG4, DVD (PAL) and Song PSP (the
front's forms: the native aac encoder for libfaac, -b:v for -b). Each figure
is the best of --runs runs, the builds taking turns. Prints wall time and
CPU time (user + system of the Wine process that runs ffmpeg.exe) and the
ratio new/old; it checks nothing.

    bench/ffmpeg/windows_ffmpeg_bench.py [--runs 2] [--seconds 60] [--formats 0,1,2]

Needs wine64 (WINELOADER or /usr/lib/wine/wine64), Debian's ffmpeg, npm (to
fetch the old build, checked against the size and SHA-256 below), and what
build-ffmpeg.sh needs (its cache makes a second run quick).
"""
import argparse
import hashlib
import os
import resource
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The npm registry's package of the old build: tarball and ffmpeg.exe, size
# and SHA-256, as the downloads recorded them before.
OLD_PACKAGE = "@ffmpeg-installer/win32-x64@4.1.0"
OLD_TARBALL = "ffmpeg-installer-win32-x64-4.1.0.tgz"
OLD_TARBALL_SHA = (22202240, "2aa313be3585994d710197bc4196f5fcbb6a1469be1013b24d200e45d773592f")
OLD_EXE_SHA = (64458752, "c8abc49e7be62dde8e12972af373959e0076a7b8dc8040eb45978e0608f8781e")

BITRATE = "1000k"
FORMATS = [
    ("MPEG4", "mp4", ["-y", "-vcodec", "mpeg4", "-b:v", BITRATE, "-acodec", "aac", "-ab", "128000", "-ar", "48000",
                      "-ac", "2"]),
    ("DVD (PAL)", "vob", ["-y", "-target", "pal-dvd"]),
    ("Song PSP", "psp.mp4", ["-y", "-f", "psp", "-vcodec", "mpeg4", "-b:v", BITRATE, "-acodec", "aac", "-ar", "44100",
                             "-ab", "56k", "-ac", "2", "-s", "480x272"]),
]


def sha(path):
    with open(path, "rb") as f:
        return os.path.getsize(path), hashlib.sha256(f.read()).hexdigest()


def old_ffmpeg(folder):
    """The old build, fetched with npm pack and checked."""
    tarball = os.path.join(folder, OLD_TARBALL)
    subprocess.run(["npm", "pack", "--silent", OLD_PACKAGE], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    if sha(tarball) != OLD_TARBALL_SHA:
        sys.exit("the npm registry handed over another %s" % OLD_PACKAGE)
    exe = os.path.join(folder, "old-ffmpeg.exe")
    with tarfile.open(tarball) as t, open(exe, "wb") as out:
        out.write(t.extractfile("package/ffmpeg.exe").read())
    if sha(exe) != OLD_EXE_SHA:
        sys.exit("the ffmpeg.exe in %s is not the recorded one" % OLD_TARBALL)
    return exe


def new_ffmpeg(folder):
    dest = os.path.join(folder, "new")
    subprocess.run([os.path.join(ROOT, "packaging", "windows", "build-ffmpeg.sh"), "x86_64", dest], check=True)
    return os.path.join(dest, "ffmpeg.exe")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def timed(cmd, env):
    """Wall and CPU seconds of one run of cmd, which must succeed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    result = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=1800)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(cmd), result.stderr.decode("utf-8", "replace")[-2000:]))
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--formats", default="0,1,2", help="which of MPEG4, DVD (PAL), Song PSP (0,1,2)")
    args = parser.parse_args()
    wine = os.environ.get("WINELOADER") or "/usr/lib/wine/wine64"
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    work = tempfile.mkdtemp(prefix="ffmpeg-bench-")
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all", WINEARCH="win64",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", DISPLAY="")
    try:
        builds = {"new": new_ffmpeg(work), "old": old_ffmpeg(work)}
        clip = os.path.join(work, "clip.mov")
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                        "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30000/1001:duration=%d" % args.seconds,
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=%d" % args.seconds,
                        "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2",
                        clip], check=True)
        subprocess.run([wine, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        for name, exe in builds.items():
            first = subprocess.run([wine, exe, "-version"], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, timeout=120).stdout.decode("utf-8", "replace")
            print("%s: %s" % (name, first.splitlines()[0] if first else "(no answer)"))
        print("clip: %d s 1280x720 29.97 fps H.264 + AAC; best of %d runs; %d cores, load %.1f at the start"
              % (args.seconds, args.runs, os.cpu_count(), os.getloadavg()[0]))
        print("%-10s %10s %10s %7s %10s %10s %7s" % ("format", "new wall", "old wall", "ratio", "new CPU", "old CPU",
                                                     "ratio"))
        for caption, suffix, options in [FORMATS[int(i)] for i in args.formats.split(",")]:
            best = {name: [float("inf"), float("inf")] for name in builds}
            for _ in range(args.runs):
                for name, exe in builds.items():
                    out = os.path.join(work, "%s.%s" % (name, suffix))
                    wall, cpu = timed([wine, exe, "-nostdin", "-hide_banner", "-i", windows_path(clip)] + options +
                                      [windows_path(out)], env)
                    best[name] = [min(best[name][0], wall), min(best[name][1], cpu)]
                    os.remove(out)
            new, old = best["new"], best["old"]
            print("%-10s %9.1fs %9.1fs %7.2f %9.1fs %9.1fs %7.2f" % (caption, new[0], old[0], new[0] / old[0], new[1],
                                                                     old[1], new[1] / old[1]))
        print("load at the end %.1f" % os.getloadavg()[0])
    finally:
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
