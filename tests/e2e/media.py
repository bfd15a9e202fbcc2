"""Test movies made with Debian's FFmpeg, and outputs read back with ffprobe,
for the tests of both programs, installed or not.

expect_streams checks a container and its codecs; expect_format checks all
a format's facts as the front's own tests keep them (tests/media/
front_formats.h, read by format_facts), with the output suffixes read from
the program's table of formats (job/formats.h, by output_suffixes): the
tests read both tables there rather than keep copies.
"""

import collections
import json
import os
import re
import subprocess

from harness import Failure, check

# A movie made for a test: its path, frame size and whether it has sound.
Clip = collections.namedtuple("Clip", "path width height sound")

# ffprobe's format names of the containers the tests meet.
MP4 = "mov,mp4,m4a,3gp,3g2,mj2"


def make_clip(path, seconds, size="320x240", rate=25, pattern="testsrc", video="mpeg4", tone=440,
              sample_rate=None, channels=None, sound=True):
    """A QuickTime movie of a test pattern, with a sine tone unless sound is
    False. video "h264" is x264 (fast, 4:2:0); anything else is the encoder
    of that name. Gives the Clip."""
    seconds = str(seconds)
    inputs = ["-f", "lavfi", "-i", "%s=size=%s:rate=%s:duration=%s" % (pattern, size, rate, seconds)]
    codecs = ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"] if video == "h264" else ["-c:v", video]
    if sound:
        sine = "sine=frequency=%s:duration=%s" % (tone, seconds)
        if sample_rate:
            sine = "sine=frequency=%s:sample_rate=%s:duration=%s" % (tone, sample_rate, seconds)
        inputs += ["-f", "lavfi", "-i", sine]
        codecs += ["-c:a", "aac"] + (["-ac", str(channels)] if channels else []) + ["-shortest"]
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + inputs + codecs + [path],
                   check=True)
    width, height = (int(n) for n in size.split("x"))
    return Clip(path, width, height, sound)


def placeholder(path, size=1000, random=False):
    """A file named like a movie that no tool reads (the scripted transcoder
    does not): zeros, or random bytes that a test can tell apart."""
    with open(path, "wb") as f:
        f.write(os.urandom(size) if random else b"\0" * size)
    return path


def handed_movies(folder, make):
    """Two movies in folders of their own, named as people name their files:
    spaces and letters beyond ASCII. make(path) makes each. Gives their
    paths; the first one's folder is "mes vidéos"."""
    home = os.path.join(folder, "mes vidéos")
    other = os.path.join(folder, "other folder")
    os.makedirs(home)
    os.makedirs(other)
    first = os.path.join(home, "été à la plage.mov")
    second = os.path.join(other, "Zoë 2.mov")
    for path in (first, second):
        make(path)
    return first, second


def make_upright_phone_clip(path, seconds=1):
    """A phone movie filmed upright as phones write it: a 1920x1080 light grey
    picture with a quarter turn in its rotation matrix (shown 9:16)."""
    flat = path + ".flat.mov"
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=0xC0C0C0:s=1920x1080:r=10:d=%s" % seconds, "-c:v", "mpeg4", "-q:v", "3", flat],
                   check=True)
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", flat, "-c", "copy",
                    "-metadata:s:v:0", "rotate=90", path], check=True)
    os.remove(flat)


# ----- reading outputs back -----

def expect_shape(path, shown, declared):
    """The output's stream declares the display aspect `declared` (width over
    height, from its own header as ffprobe reads it), and its picture, found
    between the black bars of the decoded frames (cropdetect), shows the
    source's shape `shown` within 4 %, touches two opposite edges of the frame
    and is centred."""
    result = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=width,height,sample_aspect_ratio", "-of", "json", path],
                            capture_output=True, text=True)
    check(result.returncode == 0, "ffprobe rejects %s: %s" % (path, result.stderr.strip()))
    stream = json.loads(result.stdout)["streams"][0]
    width, height = stream["width"], stream["height"]
    num, den = (int(n) for n in stream.get("sample_aspect_ratio", "1:1").split(":"))
    sar = num / den if num and den else 1.0
    check(abs(width * sar / height / declared - 1) < 0.01,
          "%s declares %.3f, expected %.3f" % (path, width * sar / height, declared))
    crop = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-map", "0:v:0", "-vf",
                           "cropdetect=limit=24:round=2:reset=0", "-f", "null", "-"], capture_output=True, text=True)
    boxes = re.findall(r"x1:(\d+) x2:(\d+) y1:(\d+) y2:(\d+)", crop.stderr)
    check(boxes, "no picture found in %s" % path)
    x1, x2, y1, y2 = (int(n) for n in boxes[-1])
    picture = (x2 - x1 + 1) * sar / (y2 - y1 + 1)
    check(abs(picture / shown - 1) < 0.04, "%s: the picture shows %.3f, the source %.3f" % (path, picture, shown))
    bars = (x1, width - 1 - x2, y1, height - 1 - y2)
    check((bars[0] <= 3 and bars[1] <= 3) or (bars[2] <= 3 and bars[3] <= 3),
          "%s: the picture touches no two opposite edges (bars %r)" % (path, bars))
    check(abs(bars[0] - bars[1]) <= 6 and abs(bars[2] - bars[3]) <= 6, "%s: not centred (bars %r)" % (path, bars))


def probe(path):
    """ffprobe's view of a file: its format and streams, as JSON."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                             "stream=codec_name,codec_type,codec_tag_string,width,height,channels:"
                             "format=format_name,duration:format_tags=major_brand", "-of", "json", path],
                            capture_output=True, text=True)
    check(result.returncode == 0, "ffprobe rejects %s: %s" % (path, result.stderr.strip()))
    return json.loads(result.stdout)


def expect_streams(path, format_name, codecs):
    """A non-empty file in that container (ffprobe's format name) with a
    stream of each of the codecs."""
    check(os.path.isfile(path) and os.path.getsize(path) > 0, "no output file %s" % path)
    p = probe(path)
    found = [s["codec_name"] for s in p["streams"]]
    check(p["format"]["format_name"] == format_name, "%s: format %r, expected %r" % (
        path, p["format"]["format_name"], format_name))
    for codec in codecs:
        check(codec in found, "%s lacks %s: %r" % (path, codec, found))


Facts = collections.namedtuple("Facts", "container brand video tag width height audio")


def format_facts(header):
    """The facts of each format as the front's tests keep them
    (front_formats.h): index -> Facts. brand and tag "" are not checked,
    width and height 0 mean the source's size."""
    with open(header) as f:
        text = f.read()
    rows = re.findall(r'\{(\d+),\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",\s*"([^"]*)",\s*(\d+),\s*(\d+),\s*"([^"]*)"\}',
                      text)
    check(len(rows) == 8, "%s gave %d formats" % (header, len(rows)))
    return {int(r[0]): Facts(r[1], r[2], r[3], r[4], int(r[5]), int(r[6]), r[7]) for r in rows}


def output_suffixes(table):
    """The eight output suffixes, in format order, from the program's table
    of formats (job/formats.h: caption, then suffix, in each row)."""
    with open(table) as f:
        text = f.read()
    rows = re.findall(r'\{\s*u"[^"]*",\s*u"([^"]+)"', text)
    if len(rows) != 8:
        raise Failure("%s gave %d suffixes" % (table, len(rows)))
    return rows


def expect_format(path, fmt, facts, clip):
    """An output of format fmt, converted from clip, read back with ffprobe
    against the format's facts."""
    want = facts[fmt]
    p = probe(path)
    where = "%s (format %d)" % (os.path.basename(path), fmt)
    check(want.container in p["format"]["format_name"], "%s: container %r" % (where, p["format"]["format_name"]))
    if want.brand:
        got = p["format"].get("tags", {}).get("major_brand")
        check(got == want.brand, "%s: brand %r" % (where, got))
    videos = [s for s in p["streams"] if s["codec_type"] == "video"]
    audios = [s for s in p["streams"] if s["codec_type"] == "audio"]
    check(len(videos) == 1, "%s: %d video streams" % (where, len(videos)))
    v = videos[0]
    check(v["codec_name"] == want.video, "%s: video %r" % (where, v["codec_name"]))
    if want.tag:
        check(v["codec_tag_string"] == want.tag, "%s: tag %r" % (where, v["codec_tag_string"]))
    size = (want.width or clip.width, want.height or clip.height)
    check((v["width"], v["height"]) == size, "%s: frame %dx%d, expected %dx%d" % ((where, v["width"], v["height"]) +
                                                                                  size))
    if clip.sound or fmt == 7:
        # PSP without sound gets a silent stereo track.
        check(len(audios) == 1 and audios[0]["codec_name"] == want.audio, "%s: audio %r" % (where, audios))
        if not clip.sound:
            check(audios[0]["channels"] == 2, "%s: the silent track is not stereo" % where)
    else:
        check(not audios, "%s: a sound track appeared: %r" % (where, audios))
