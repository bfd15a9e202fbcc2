"""What keeping the sound in step costs: a 60 s 1080p 30 fps phone movie
(H.264 and AAC, a flash and a beep together every 2 s) made into a PAL DVD
and into DivX by the Linux front of one or more builds, through the
program's own command lines (each build's front_movie_tests runs them), with
Debian's FFmpeg. Prints, per build and format, the wall and CPU time of the
conversion (best of --runs) and the sync offsets of what came out; fails
nothing.

    python3 bench/sync/sync_bench.py --build build/linux [--build OTHER] [--runs 2] [--seconds 60]

Give the build before a change and the build after it to see what the
change costs.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "media"))
import movie_clips  # noqa: E402

FORMATS = (movie_clips.DVD_PAL, movie_clips.DIVX)


def make_movie(path, seconds):
    events = tuple(float(t) for t in range(1, seconds, 2))
    picture, times = movie_clips.picture_source("1920x1080", (30, 1), seconds, events)
    movie_clips.ffmpeg(*movie_clips.lavfi(picture), *movie_clips.lavfi(movie_clips.sound_source(times, seconds)),
                       *movie_clips.H264, *movie_clips.AAC, "-f", "mov", path)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def convert(runner, folder, name, fmt):
    """One conversion through the build's runner: its wall and CPU time."""
    out = os.path.join(folder, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with open(os.path.join(folder, "clips", "plan.txt"), "w", encoding="utf-8") as f:
        f.write("%s\t%d\n" % (name, fmt))
    cpu, start = children_cpu(), time.monotonic()
    subprocess.run([runner], env=dict(os.environ, FW_MOVIES_DIR=folder), check=True, capture_output=True)
    return time.monotonic() - start, children_cpu() - cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", required=True)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="fw-sync-bench-") as folder:
        os.makedirs(os.path.join(folder, "clips"))
        name = "phone 30fps.mov"
        movie = os.path.join(folder, "clips", name)
        make_movie(movie, args.seconds)
        print("%d s 1080p 30 fps H.264/AAC phone movie (best of %d)" % (args.seconds, args.runs))
        for build in args.build:
            runner = os.path.join(build, "tests", "media", "front_movie_tests")
            for fmt in FORMATS:
                wall, cpu = min(convert(runner, folder, name, fmt) for _ in range(args.runs))
                with open(os.path.join(folder, "out", "manifest.txt"), encoding="utf-8") as f:
                    output = f.readline().split("\t")[0]
                measured = movie_clips.measure_file(os.path.join(folder, "out", output))
                offsets = [o for _, o in measured.offsets]
                sync = ("%+.0f to %+.0f ms" % (min(offsets), max(offsets))) if offsets else "not measured"
                print("  %-28s %-11s %7.2f s  %7.2f s CPU  sync %s" % (
                    build, movie_clips.FORMAT_NAMES[fmt], wall, cpu, sync))
    return 0


if __name__ == "__main__":
    sys.exit(main())
