#!/usr/bin/env python3
"""The Windows downloads' two FFmpeg builds against each other, through the
front, under 64-bit Wine: what a user on 64-bit Windows gains from the 64-bit
FFmpeg (ffmpeg-x64.exe) that the front runs there instead of the 32-bit one
(ffmpeg.exe).

The zip made from a Windows build (scripts/package.sh) is unpacked twice: as
it is, where the front chooses ffmpeg-x64.exe, and without ffmpeg-x64.exe,
where it runs ffmpeg.exe. Phone-like clips made with Debian's FFmpeg (a 20 s
1920x1080 HEVC 10-bit + AAC movie as phones record by default, a 30 s
1280x720 H.264 + AAC one; optionally 4 s of 2160p HEVC 10-bit) are converted
by the front with the program's own command lines of each format, the two
folders taking turns. Each figure is the best of --runs runs. It prints wall
time of the front and CPU time of the FFmpeg processes it starts (user +
system, read from /proc while they run) per clip and format and the ratio
64-bit / 32-bit; it checks nothing but that each run succeeded and
that each folder's front ran the FFmpeg it should.

    bench/ffmpeg/windows_bitness_bench.py [--build build/windows] [--runs 2]
        [--clips hevc1080,h264720] [--formats 0,1,2,3,4,5,6,7]

Needs wine64 (and, for the 32-bit front and FFmpeg, a kernel that runs
32-bit programs with Debian's wine32), Debian's ffmpeg with libx265, and the
downloads of the build (scripts/package.sh). Where the machine runs no 32-bit
programs, it says so and prints the 64-bit figures alone.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WINE32 = "/usr/lib/wine/wine"
WINE64 = "/usr/lib/wine/wine64"

# The program's conversion options of the eight formats (job/formats.h), with
# a video bitrate where the format takes one.
BITRATE = "2000"
FORMATS = [
    ("MPEG4", "mp4", "-y -vcodec mpeg4 -b %sk -acodec libfaac -ab 128000 -ar 48000 -ac 2" % BITRATE),
    ("DivX", "divx", "-y -vtag DIVX -f avi -vcodec mpeg4 -b %sk -acodec libmp3lame -ab 128000 -ar 48000 -ac 2"
     % BITRATE),
    ("DVD (NTSC)", "dvd(ntsc).vob", "-y -target ntsc-dvd"),
    ("DVD (PAL)", "dvd(pal).vob", "-y -target pal-dvd"),
    ("VCD (NTSC)", "vcd(ntsc).vob", "-y -target ntsc-vcd"),
    ("VCD (PAL)", "vcd(pal).vob", "-y -target pal-vcd"),
    ("Xvid", "xvid.avi", "-y -vtag XVID -f avi -vcodec mpeg4 -b %sk -acodec libmp3lame -ab 128000 -ar 48000 -ac 2"
     % BITRATE),
    ("Song PSP", "psp.mp4", "-y -f psp -vcodec mpeg4 -b %sk -acodec libfaac -ar 44100 -ab 56k -ac 2 -s 480x272"
     % BITRATE),
]

# name -> (caption, seconds, size, video options)
CLIPS = {
    "hevc1080": ("20 s 1080p HEVC 10-bit", 20, "1920x1080",
                 ["-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-tag:v", "hvc1",
                  "-x265-params", "log-level=error"]),
    "h264720": ("30 s 720p H.264", 30, "1280x720", ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"]),
    "hevc2160": ("4 s 2160p HEVC 10-bit", 4, "3840x2160",
                 ["-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-tag:v", "hvc1",
                  "-x265-params", "log-level=error"]),
}


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def make_clip(name, folder):
    caption, seconds, size, video = CLIPS[name]
    path = os.path.join(folder, name + ".mov")
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "testsrc2=size=%s:rate=30000/1001:duration=%d" % (size, seconds),
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=%d" % seconds]
                   + video + ["-c:a", "aac", "-ac", "2", path], check=True)
    return path


def loader_runs(loader):
    try:
        return subprocess.run([loader, "--version"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


def pe_machine(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    offset = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[offset + 4:offset + 6], "little")


TICKS = os.sysconf("SC_CLK_TCK")


def ffmpeg_images(folder):
    """The FFmpeg processes of folder running now: pid -> (file name, bits,
    CPU seconds so far). The Linux process of a Windows program has its
    command line and runs Wine's loader of its bitness."""
    prefix = windows_path(folder).lower() + "\\"
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0].decode("utf-8", "replace").lower()
            with open("/proc/%s/exe" % pid, "rb") as f:
                elf = f.read(5)
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if first.startswith(prefix) and elf[:4] == b"\x7fELF":
            cpu = (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime
            found[pid] = (first[len(prefix):], {1: 32, 2: 64}.get(elf[4]), cpu)
    return found


def timed(cmd, env, folder):
    """Wall seconds of one run of cmd (the front), which must succeed, the
    CPU seconds of the FFmpeg processes it started (as last seen, every
    20 ms), and which FFmpeg those were."""
    seen, stop = {}, threading.Event()

    def watch():
        while not stop.is_set():
            seen.update(ffmpeg_images(folder))
            stop.wait(0.02)
    watcher = threading.Thread(target=watch, daemon=True)
    watcher.start()
    start = time.monotonic()
    result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=1800)
    wall = time.monotonic() - start
    stop.set()
    watcher.join()
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(cmd), result.stdout.decode("utf-8", "replace")[-2000:]))
    return wall, sum(cpu for _, _, cpu in seen.values()), {(name, bits) for name, bits, _ in seen.values()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--clips", default="hevc1080,h264720", help="of %s" % ",".join(CLIPS))
    parser.add_argument("--formats", default="0,1,2,3,4,5,6,7", help="format indexes, 0 MPEG4 ... 7 Song PSP")
    args = parser.parse_args()
    zips = glob.glob(os.path.join(args.build, "Flickwright-*-win*.zip"))
    if len(zips) != 1:
        sys.exit("no single download zip in %s: run scripts/package.sh first" % args.build)
    work = tempfile.mkdtemp(prefix="bitness-bench-")
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "prefix"), WINEDEBUG="-all", WINEARCH="win64",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", DISPLAY="")
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    try:
        folders = {}
        for kind in ("64-bit", "32-bit"):
            folder = os.path.join(work, kind)
            with zipfile.ZipFile(zips[0]) as z:
                z.extractall(folder)
            (top,) = os.listdir(folder)
            folders[kind] = os.path.join(folder, top)
        os.remove(os.path.join(folders["32-bit"], "ffmpeg-x64.exe"))
        front = os.path.join(folders["64-bit"], "Flickwright.dll")
        wine = WINE32 if pe_machine(front) == 0x14C else WINE64
        if not loader_runs(wine):
            sys.exit("%s does not run here: this machine runs no 32-bit programs; use --build build/windows64"
                     % wine)
        kinds = ["64-bit", "32-bit"]
        if not loader_runs(WINE32):
            print("this machine runs no 32-bit programs: the 32-bit FFmpeg cannot run here, no ratio is possible")
            kinds = ["64-bit"]
        env["WINELOADER"] = wine
        subprocess.run([WINE64, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        clips = {name: make_clip(name, work) for name in args.clips.split(",")}
        expect = {"64-bit": {("ffmpeg-x64.exe", 64)}, "32-bit": {("ffmpeg.exe", 32)}}
        print("front: %s (%s); %d cores, load %.1f at the start; best of %d runs"
              % (os.path.basename(zips[0]), "32-bit" if wine == WINE32 else "64-bit", os.cpu_count(),
                 os.getloadavg()[0], args.runs))
        print("%-24s %-11s %9s %9s %7s %9s %9s %7s" % ("clip", "format", "64 wall", "32 wall", "64/32", "64 CPU",
                                                       "32 CPU", "64/32"))
        for name, clip in clips.items():
            for index in [int(i) for i in args.formats.split(",")]:
                caption, suffix, options = FORMATS[index]
                best = {kind: [float("inf"), float("inf")] for kind in kinds}
                for _ in range(args.runs):
                    for kind in kinds:
                        out = os.path.join(work, "%s.%s" % (name, suffix))
                        wall, cpu, seen = timed([wine, os.path.join(folders[kind], "Flickwright.dll"), "-i",
                                                 windows_path(clip)] + options.split() + [windows_path(out)], env,
                                                folders[kind])
                        if seen != expect[kind]:
                            sys.exit("the front in the %s folder ran %r" % (kind, sorted(seen)))
                        best[kind] = [min(best[kind][0], wall), min(best[kind][1], cpu)]
                        os.remove(out)
                b64 = best["64-bit"]
                if "32-bit" in best:
                    b32 = best["32-bit"]
                    print("%-24s %-11s %8.2fs %8.2fs %7.2f %8.2fs %8.2fs %7.2f"
                          % (CLIPS[name][0], caption, b64[0], b32[0], b64[0] / b32[0], b64[1], b32[1],
                             b64[1] / b32[1]))
                else:
                    print("%-24s %-11s %8.2fs %9s %7s %8.2fs %9s %7s"
                          % (CLIPS[name][0], caption, b64[0], "-", "-", b64[1], "-", "-"))
                sys.stdout.flush()
        print("load at the end %.1f" % os.getloadavg()[0])
    finally:
        subprocess.run([wineserver, "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
