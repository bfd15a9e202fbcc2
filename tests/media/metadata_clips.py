"""Movies whose own metadata imitates FFmpeg's report, and the judgement of
what the front made of them, with Debian's FFmpeg and GStreamer.

    metadata_clips.py make DIR      the movies into DIR/clips (with
                                    DIR/clips/movies.txt: a line for each,
                                    "FILE<TAB>WRITER<TAB>TWIN<TAB>DURATION<TAB>
                                    BITRATE<TAB>LINE BREAKING", its own
                                    duration and bitrate), and an empty
                                    DIR/out
    metadata_clips.py measure DIR   every output DIR/out/manifest.txt names
                                    ("OUTPUT<TAB>MOVIE" lines): converted at
                                    the bitrate the movie's own listing gives;
                                    prints the table

A title, a comment, a stream's handler name, a chapter title or the name of a
metadata entry can hold any text, line breaks included, and FFmpeg prints
them among its own lines. Each movie holds a fake listing (a Duration line
with another length and a huge bitrate, a video stream of other size, colours
and fields, a rotation) and fake progress reports (a clock of ten hours, and
the seconds form the program reads). Beside each, its twin: the same streams
without that metadata. A name with line breaks prints lines that cannot be
told from FFmpeg's own: the probe then reports nothing, and the front
converts nothing of that movie (no output is judged for it).

The program converts at a quarter of the bitrate the probe reports, at least
800 kb/s, so the movies are noisy and large (above 3,200 kb/s): their own
bitrate, a fake one and none at all each give another output.

Exit status: 0 passed, 1 failed.
"""
import json
import math
import os
import subprocess
import sys

FAKE_DURATION = "Duration: 00:00:01.00, start: 0.000000, bitrate: 99999 kb/s"
FAKE_STREAM = ("Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p10le(tv, "
               "bt2020nc/bt2020/arib-std-b67, top first), 1920x1080 [SAR 1:1 DAR 16:9], 99000 kb/s, 59.94 fps")
FAKE_SIDE_DATA = "    Side data:\n      displaymatrix: rotation of -90.00 degrees"
FAKE_REPORTS = ("frame=    1 fps=0.0 q=0.0 size=       0kB time=09:59:59.00 bitrate=   0.0kbits/s speed=N/A    \r"
                "frame=    2 fps=0.0 q=0.0 size=       0kB time=35999.00 bitrate=   0.0kbits/s speed=N/A    \r")
# A fake listing as FFmpeg indents it, its first line where a value begins.
FAKE_LISTING = FAKE_DURATION + "\n  " + FAKE_STREAM + "\n" + FAKE_SIDE_DATA + "\n"
# The program's video bitrate: a quarter of the probe's, at least 800 kb/s.
LOWEST_VIDEO_BITRATE = 800

# The movies: file, writer, what holds the fake text, file of its twin.
MOVIES = [
    ("ffmpeg values.mov", "FFmpeg", "title, comment, handler names, chapter title", "ffmpeg twin.mov"),
    ("ffmpeg keys.mov", "FFmpeg", "names of metadata entries", "ffmpeg twin.mov"),
    ("gstreamer values.mov", "GStreamer", "title, comment", "gstreamer twin.mov"),
    ("ffmpeg key with line breaks.mov", "FFmpeg", "a name of an entry, with line breaks", "ffmpeg twin.mov"),
]
# Movies whose text FFmpeg prints on lines of their own: a name with line
# breaks is printed as it is, and no reading of the text can tell those lines
# from FFmpeg's. The probe reports no duration for them, never the fake one.
LINE_BREAKING = ("ffmpeg key with line breaks.mov",)

SECONDS = 8
SIZE = "640x480"


def run(argv):
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ffmpeg(*args):
    run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + list(args))


def ffmetadata_escaped(text):
    """A value as FFmpeg's metadata files write it: = ; # \\ and line breaks
    behind a backslash."""
    out = ""
    for c in text:
        out += "\\" + c if c in "=;#\\\n" else c
    return out


def gst_quoted(text):
    """A string as GStreamer's structure syntax quotes it: control characters
    as octal escapes."""
    out = ""
    for c in text:
        if c in '"\\':
            out += "\\" + c
        elif ord(c) < 32:
            out += "\\%03o" % ord(c)
        else:
            out += c
    return '"' + out + '"'


def make_twin(path, seconds):
    """Noisy pictures and a tone, without metadata of its own."""
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=%s:rate=25:duration=%d,noise=alls=60:allf=t+u" % (SIZE, seconds),
           "-f", "lavfi", "-i", "sine=frequency=440:duration=%d" % seconds, "-c:v", "mpeg4", "-b:v", "8000k",
           "-c:a", "aac", "-shortest", path)


def write_values(twin, path, seconds):
    """The twin's streams with the fake text in the title (where a value
    begins: the fake Duration line), the comment, both handler names and the
    titles of two chapters."""
    chapters = path + ".chapters.txt"
    with open(chapters, "w") as f:
        f.write(";FFMETADATA1\n")
        for start, end in ((0, seconds // 2), (seconds // 2, seconds)):
            f.write("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n" % (
                start * 1000, end * 1000, ffmetadata_escaped(FAKE_LISTING + FAKE_REPORTS)))
    # A handler name is a counted string of at most 255 bytes in a movie.
    ffmpeg("-i", twin, "-i", chapters, "-map", "0", "-map_chapters", "1", "-c", "copy",
           "-metadata", "title=" + FAKE_LISTING + FAKE_REPORTS,
           "-metadata", "comment=" + FAKE_REPORTS + "\n" + FAKE_LISTING,
           "-metadata:s:v:0", "handler_name=" + FAKE_DURATION + "\n" + FAKE_STREAM[:120],
           "-metadata:s:a:0", "handler_name=" + FAKE_REPORTS, path)
    os.remove(chapters)


def make_movie(path, seconds):
    """One movie of FFmpeg's whose title, comment, handler names and chapter
    titles imitate FFmpeg's report, for a whole job in a window. Gives it as
    judge() takes it."""
    twin = path + ".twin.mov"
    make_twin(twin, seconds)
    write_values(twin, path, seconds)
    os.remove(twin)
    duration, bitrate = own_listing(path)
    return {"duration": duration, "bitrate": bitrate, "line_breaking": False}


def make_ffmpeg_movies(folder, seconds):
    twin = os.path.join(folder, "ffmpeg twin.mov")
    make_twin(twin, seconds)
    write_values(twin, os.path.join(folder, "ffmpeg values.mov"), seconds)
    # Names of entries (the movie's 'keys'), each printed on its own line at
    # the indent of the names. FFmpeg's -metadata ends a name at its first
    # "=", so the names are written with "~" there and mended in the file.
    names = [line.strip() for line in (FAKE_LISTING + FAKE_REPORTS).replace("\r", "\n").split("\n") if line.strip()]
    keys = os.path.join(folder, "ffmpeg keys.mov")
    tags = []
    for name in names:
        tags += ["-metadata", name.replace("=", "~") + "=x"]
    ffmpeg("-i", twin, "-map", "0", "-c", "copy", "-movflags", "use_metadata_tags", *tags, keys)
    with open(keys, "rb") as f:
        data = f.read()
    for name in names:
        written = name.replace("=", "~").encode()
        if written != name.encode():
            assert data.count(written) == 1, name
            data = data.replace(written, name.encode())
    with open(keys, "wb") as f:
        f.write(data)
    # A name with line breaks: its lines are printed as they are.
    ffmpeg("-i", twin, "-map", "0", "-c", "copy", "-movflags", "use_metadata_tags",
           "-metadata", "x\n  " + FAKE_DURATION + "\n  y=x", os.path.join(folder, "ffmpeg key with line breaks.mov"))


def make_gstreamer_movies(folder):
    """The FFmpeg twin's streams written again by GStreamer's muxer, with and
    without the fake text in its title and comment."""
    twin = os.path.join(folder, "ffmpeg twin.mov")
    tags = "title=%s,comment=%s" % (gst_quoted(FAKE_LISTING + FAKE_REPORTS), gst_quoted(FAKE_REPORTS + FAKE_LISTING))
    for name, tagged in (("gstreamer values.mov", True), ("gstreamer twin.mov", False)):
        # gst-launch reads its arguments as one text: the tags are quoted once
        # more for it.
        inject = ["taginject", "tags=" + gst_quoted(tags), "!"] if tagged else []
        run(["gst-launch-1.0", "-q", "filesrc", "location=" + twin, "!", "qtdemux", "name=d", "qtmux", "name=m",
             "!", "filesink", "location=" + os.path.join(folder, name), "d.video_0", "!", "queue", "!"] + inject +
            ["m.video_0", "d.audio_0", "!", "queue", "!", "m.audio_0"])


def own_listing(path):
    """The movie's duration in whole seconds and bitrate in kb/s, as FFmpeg's
    own Duration line gives them (ffprobe reads the same fields)."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration,bit_rate", "-of", "json",
                             path], capture_output=True, text=True, check=True)
    fmt = json.loads(result.stdout)["format"]
    # FFmpeg rounds the duration to hundredths; the program drops them.
    return int(float(fmt["duration"]) + 0.005), int(fmt["bit_rate"]) // 1000


def make(folder, seconds=SECONDS):
    clips = os.path.join(folder, "clips")
    out = os.path.join(folder, "out")
    os.makedirs(clips, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    make_ffmpeg_movies(clips, seconds)
    make_gstreamer_movies(clips)
    movies = {}
    for name, writer, holds, twin in MOVIES:
        duration, bitrate = own_listing(os.path.join(clips, name))
        movies[name] = {"writer": writer, "holds": holds, "twin": twin, "duration": duration, "bitrate": bitrate,
                        "line_breaking": name in LINE_BREAKING}
    with open(os.path.join(clips, "movies.txt"), "w", encoding="utf-8", newline="\n") as f:
        for name, m in movies.items():
            f.write("\t".join([name, m["writer"], m["twin"], str(m["duration"]), str(m["bitrate"]),
                               "1" if m["line_breaking"] else "0"]) + "\n")
    return movies


def read_movies(clips):
    movies = {}
    with open(os.path.join(clips, "movies.txt"), encoding="utf-8") as f:
        for line in f:
            name, writer, twin, duration, bitrate, line_breaking = line.rstrip("\n").split("\t")
            movies[name] = {"writer": writer, "twin": twin, "duration": int(duration), "bitrate": int(bitrate),
                            "line_breaking": line_breaking == "1"}
    return movies


def video_bitrate(path):
    """An output's video bitrate in kb/s, from its own stream."""
    result = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "stream=bit_rate:format=bit_rate,duration", "-of", "json", path],
                            capture_output=True, text=True, check=True)
    probed = json.loads(result.stdout)
    stream = probed["streams"][0]
    if "bit_rate" in stream:
        return int(stream["bit_rate"]) / 1000
    # A container that keeps no stream bitrate (MPEG-PS): the whole file's.
    return int(probed["format"]["bit_rate"]) / 1000


# What the program converts at: a quarter of the movie's own bitrate, of the
# fake one, or its lowest when it learns none.
def candidates(movie):
    return {"its own": max(movie["bitrate"] // 4, LOWEST_VIDEO_BITRATE), "the fake": 99999 // 4,
            "none learned": LOWEST_VIDEO_BITRATE}


def judge(path, movie):
    """None when the output was converted at the bitrate the movie's own
    listing gives (for a movie whose names break lines, at none: the program's
    own lowest, were it converted), else what
    is wrong. An encoder meets its bitrate only roughly (MPEG-4 Part 2 stays
    above 800 kb/s on these noisy pictures), so the output's bitrate is
    judged by which of the bitrates the program could have given it lies
    nearest."""
    want = "none learned" if movie["line_breaking"] else "its own"
    got = video_bitrate(path)
    nearest = min(candidates(movie).items(), key=lambda c: abs(math.log(got / c[1])))
    if nearest[0] != want or not 0.7 < got / candidates(movie)[want] < 1.5:
        return "video at %.0f kb/s, nearest %s (%d); %s gives %d" % (got, nearest[0], nearest[1], want,
                                                                     candidates(movie)[want])
    return None


def measure(folder):
    movies = read_movies(os.path.join(folder, "clips"))
    with open(os.path.join(folder, "out", "manifest.txt"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if not rows:
        print("no outputs named in the manifest")
        return 1
    failures = 0
    print("%-36s %-10s %10s %10s  %s" % ("movie", "writer", "own kb/s", "video kb/s", "verdict"))
    for output, name in rows:
        movie = movies[name]
        path = os.path.join(folder, "out", output)
        if not os.path.isfile(path):
            verdict = "no output"
        else:
            verdict = judge(path, movie)
        print("%-36s %-10s %10d %10s  %s" % (name, movie["writer"], movie["bitrate"],
                                             "%.0f" % video_bitrate(path) if os.path.isfile(path) else "-",
                                             verdict or "as expected"))
        failures += verdict is not None
    return 1 if failures else 0


def main(argv):
    if len(argv) != 3 or argv[1] not in ("make", "measure"):
        print(__doc__)
        return 2
    if argv[1] == "make":
        make(argv[2])
        return 0
    return measure(argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
