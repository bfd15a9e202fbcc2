"""What keeping colours and fields costs: FFmpeg's time for a conversion with
the front's colour or field step against the same conversion without it.
Prints the figures; Linux, with Debian's FFmpeg (or FFMPEG=path).

    python3 bench/look/look_bench.py [--runs N] [--seconds N]

- 1080p SDR (BT.709) into a PAL DVD: zimg converting BT.709 to BT.601 while
  it scales, against the scale filter alone (what the front ran before).
- 2160p HLG 10-bit into a PAL DVD and into MPEG4: the tone mapping, per
  second of movie, and how much of both cores it keeps busy.
- 1080i into MPEG4 (deinterlaced) and into a PAL DVD (field by field),
  against the same clip read as progressive.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

FFMPEG = os.environ.get("FFMPEG", "ffmpeg")
HLG_TONE = ("zscale=w={w}:h={h}:min=bt2020nc:rin=tv:tin=arib-std-b67:pin=bt2020:t=linear:npl=203:p=bt709,"
            "format=gbrpf32le,tonemap=mobius:param=0.6:desat=0:peak=4.926,zscale=min=gbr:tin=linear:pin=bt709:"
            "npl=203:m={m}:t={t}:r=tv,format=yuv420p")


def run(args):
    """Wall and CPU seconds of one FFmpeg run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run([FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + args, check=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best(args, runs):
    times = [run(args) for _ in range(runs)]
    return min(t[0] for t in times), min(t[1] for t in times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=int, default=60)
    a = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="look-bench") as d:
        sdr = os.path.join(d, "sdr.mov")
        hlg = os.path.join(d, "hlg.mov")
        interlaced = os.path.join(d, "1080i.mov")
        out = os.path.join(d, "out")
        print("making the clips ...", file=sys.stderr)
        subprocess.run([FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=1920x1080:r=25:d=%d" % a.seconds, "-c:v", "libx264", "-preset", "veryfast",
                        "-pix_fmt", "yuv420p", "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
                        "bt709", sdr], check=True)
        hlg_seconds = 5
        subprocess.run([FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=3840x2160:r=30:d=%d" % hlg_seconds, "-vf",
                        "format=gbrp,zscale=min=gbr:rin=pc:tin=bt709:pin=bt709:t=arib-std-b67:p=bt2020:m=bt2020nc:r=tv:npl=203,"
                        "format=yuv420p10le", "-c:v", "libx265", "-x265-params", "log-level=error:preset=ultrafast",
                        "-tag:v", "hvc1", "-color_primaries", "bt2020", "-color_trc", "arib-std-b67", "-colorspace",
                        "bt2020nc", hlg], check=True)
        i_seconds = 10
        subprocess.run([FFMPEG, "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=1920x1080:r=50:d=%d" % i_seconds, "-vf", "tinterlace=mode=interleave_top",
                        "-c:v", "libx264", "-preset", "veryfast", "-flags", "+ildct+ilme", "-x264-params", "tff=1",
                        "-pix_fmt", "yuv420p", interlaced], check=True)

        def row(what, seconds, args):
            wall, cpu = best(args, a.runs)
            print("%-52s %7.2f s  %7.2f s CPU  %5.2f s per s of movie  %3.0f %% of 2 cores"
                  % (what, wall, cpu, wall / seconds, 100 * cpu / wall / 2))
            return wall

        dvd = ["-target", "pal-dvd", out + ".vob"]
        print("%d s 1080p BT.709 into a PAL DVD (best of %d)" % (a.seconds, a.runs))
        plain = row("  scale only (before)", a.seconds, ["-i", sdr, "-vf", "scale=720:576,pad=720:576:0:0,"
                                                        "setsar=64/45"] + dvd)
        zimg = row("  zimg: BT.709 to BT.601 while scaling", a.seconds,
                   ["-i", sdr, "-vf", "zscale=w=720:h=576:min=bt709:rin=tv:m=bt470bg:r=tv,format=yuv420p,"
                    "pad=720:576:0:0,setsar=64/45"] + dvd)
        print("  the colour conversion adds %+.1f %%" % (100 * (zimg / plain - 1)))
        print("%d s 2160p HLG 10-bit HEVC" % hlg_seconds)
        row("  into a PAL DVD, tone-mapped at 720x576", hlg_seconds,
            ["-i", hlg, "-vf", HLG_TONE.format(w=720, h=576, m="bt470bg", t="smpte170m") + ",setsar=64/45"] + dvd)
        row("  into a PAL DVD, not tone-mapped (washed out)", hlg_seconds,
            ["-i", hlg, "-vf", "scale=720:576,setsar=64/45"] + dvd)
        row("  into MPEG4, tone-mapped at 3840x2160", hlg_seconds,
            ["-i", hlg, "-vf", HLG_TONE.format(w=3840, h=2160, m="bt709", t="bt709"), "-c:v", "mpeg4", "-b:v",
             "8000k", out + ".mp4"])
        row("  into MPEG4, not tone-mapped", hlg_seconds,
            ["-i", hlg, "-c:v", "mpeg4", "-b:v", "8000k", out + ".mp4"])
        print("%d s 1080i (25 frames, 50 fields a second)" % i_seconds)
        row("  into MPEG4, deinterlaced (bwdif)", i_seconds,
            ["-i", interlaced, "-vf", "bwdif=mode=send_frame:parity=tff:deint=all", "-c:v", "mpeg4", "-b:v", "8000k",
             out + ".mp4"])
        row("  into MPEG4, read as progressive", i_seconds,
            ["-i", interlaced, "-c:v", "mpeg4", "-b:v", "8000k", out + ".mp4"])
        row("  into a PAL DVD, field by field", i_seconds,
            ["-i", interlaced, "-vf", "setfield=tff,separatefields,scale=720:288,pad=720:288:0:0,"
             "weave=first_field=top,setsar=64/45", "-flags:v", "+ildct+ilme", "-top", "1"] + dvd)
        row("  into a PAL DVD, read as progressive", i_seconds,
            ["-i", interlaced, "-vf", "scale=720:576,pad=720:576:0:0,setsar=64/45"] + dvd)


if __name__ == "__main__":
    main()
