"""Movies as people bring them: the clips the front's movie tests convert,
and the judgement of what came out, with Debian's FFmpeg and ffprobe.

    movie_clips.py make DIR [SET]    the clips of SET into DIR/clips, with
                                     DIR/clips/plan.txt ("CLIP<TAB>FORMATS"
                                     lines: the format indices each clip is
                                     converted into) and an empty DIR/out
    movie_clips.py measure DIR [GROUP...]
                                     every output DIR/out/manifest.txt names
                                     ("OUTPUT<TAB>CLIP<TAB>FORMAT<TAB>EXIT"
                                     lines, the front's console beside each
                                     output as OUTPUT.console.txt), judged by
                                     its clip's expected outcome; only the
                                     clips of the GROUPs when given; prints
                                     the table
    movie_clips.py table DIR         the same table, never failing (the table
                                     of every clip in every format)
    movie_clips.py peer DIR          every clip in DIR/clips through
                                     HandBrake's CLI into MP4 (in DIR/peer),
                                     judged the same way, as a table

SETs: linux (the Linux tests), windows (the Windows tests), window (the one
movie a whole job in each window converts), all (every clip into every
format, for the table), failures (the movies the front must refuse, for its
own failure tests). GROUPs: sync, tracks, pictures, classic, writers.

Every movie is a few seconds of black with a white flash and a 1 kHz beep
that start together at known times, written by FFmpeg's mov muxer,
GStreamer's qtmux or libquicktime's lqt_transcode, in the codecs and shapes
phones, cameras, screen recorders, editors and old QuickTime programs write.
Some are made with FFmpeg and then patched where no writer on Debian makes
that shape: a sample entry's codec tag, a channel layout, a data reference to
another file, a compressed header.

Each output is decoded as a player shows it, on its own timeline: the time of
the first frame of each flash against the beep's first loud sample gives the
sync offset (positive: the sound late; negative: the sound early), judged
against EBU R37 (at most 40 ms early, 60 ms late) plus half an output frame
for the frame grid. Its length, the picture's and the sound's are each judged
against the movie's. A movie expected to fail must make the front exit
non-zero with a line that names what it cannot convert, and, where the front
can tell before converting, leave no output file.

Exit status: 0 passed, 1 failed.
"""
import collections
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

FORMAT_NAMES = ["MPEG4", "DivX", "DVD (NTSC)", "DVD (PAL)", "VCD (NTSC)", "VCD (PAL)", "Xvid", "PSP"]
EVERY_FORMAT = tuple(range(8))
MPEG4, DIVX, DVD_NTSC, DVD_PAL, VCD_NTSC, VCD_PAL, XVID, PSP = EVERY_FORMAT
# The formats that keep the source's size and rate.
SOURCE_SIZED = (MPEG4, DIVX, XVID)

# EBU R37: the sound at most 40 ms early and 60 ms late.
MOST_EARLY_MS, MOST_LATE_MS = 40.0, 60.0
# A beep or flash belongs to the event nearest it within this.
EVENT_REACH = 0.6
BEEP_SECONDS, FLASH_SECONDS = 0.2, 0.2
BEEP_AMPLITUDE = 0.5
# How far each length may be from the movie's: an audio coder's frame and
# its start-up delay (AAC 1024 + 1024 samples, MP3 1152 + 529, AC-3 1536 and
# MP2 1152 samples: at most ~50 ms) and a frame of picture at 30 frames a
# second; or two frames of the output's picture where that is more.
LENGTH_SLACK = 0.1
# A flash lifts the mean brightness (0-255) of a frame by more than this,
# even where the picture is a strip between black bars (a panorama on DVD).
FLASH_CONTRAST = 8
# Below this a player shows a slideshow, not a movie: MPEG-4 Part 2 files at
# a fraction of a frame a second stall or are refused by players.
LEAST_FRAME_RATE = 1.0


class Failure(Exception):
    pass


def run(argv, data=None):
    result = subprocess.run(argv, input=data, capture_output=True)
    if result.returncode != 0:
        raise Failure("%s: %s" % (" ".join(argv), result.stderr.decode(errors="replace").strip()[-2000:]))
    return result


def ffmpeg(*args):
    return run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + list(args)).stdout


# ---------------------------------------------------------------- the flash and the beep

def flash_frames(events, rate, start=0.0):
    """The frame numbers (of a picture at `rate` frames a second that starts
    at `start`) of each flash: from the first frame at or after each event,
    for FLASH_SECONDS. Gives [(first, last)] and the flashes' times."""
    num, den = rate
    spans, times = [], []
    for t in events:
        # Exact for the times the clips use (whole milliseconds).
        first = int(-(-round((t - start) * 1000) * num // (1000 * den)))
        last = first + max(1, int(FLASH_SECONDS * num / den + 0.5)) - 1
        spans.append((first, last))
        times.append(start + first * den / num)
    return spans, times


def picture_source(size, rate, seconds, events, start=0.0, colour="black"):
    """lavfi's description of a picture of `colour` with a white flash from
    each event's first frame."""
    spans, times = flash_frames(events, rate, start)
    enable = "+".join("between(n\\,%d\\,%d)" % span for span in spans) or "0"
    return ("color=c=%s:s=%s:r=%d/%d:d=%s,drawbox=c=white:t=fill:enable='%s',format=yuv420p"
            % (colour, size, rate[0], rate[1], seconds, enable)), times


def sound_source(beeps, seconds, sample_rate=48000, channels=2, start=0.0, amplitude=BEEP_AMPLITUDE):
    """lavfi's description of silence with a 1 kHz beep at each of `beeps`
    (times in the movie; the sound starts at `start`)."""
    windows = "+".join("between(t\\,%.6f\\,%.6f)" % (b - start, b - start + BEEP_SECONDS) for b in beeps) or "0"
    layout = {1: "mono", 2: "stereo"}[channels]
    return ("aevalsrc='if(%s\\,%g*sin(2*PI*1000*t)\\,0)':s=%d:d=%s:c=%s"
            % (windows, amplitude, sample_rate, seconds, layout))


def lavfi(description):
    return ["-f", "lavfi", "-i", description]


# ---------------------------------------------------------------- patching a movie's atoms
#
# FFmpeg's mov muxer writes the movie header (moov) after the media (mdat), so
# it can grow or shrink without moving a sample.

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl", b"dinf", b"edts"}


def parse_atoms(data):
    """[type, children or bytes] for each atom in data; containers opened."""
    atoms, at = [], 0
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size, header = struct.unpack(">Q", data[at + 8:at + 16])[0], 16
        elif size == 0:
            size = len(data) - at
        body = data[at + header:at + size]
        atoms.append([kind, parse_atoms(body) if kind in CONTAINERS else body])
        at += size
    return atoms


def write_atoms(atoms):
    out = b""
    for kind, body in atoms:
        body = write_atoms(body) if isinstance(body, list) else body
        if len(body) + 8 < 2 ** 32:
            out += struct.pack(">I4s", len(body) + 8, kind) + body
        else:
            out += struct.pack(">I4sQ", 1, kind, len(body) + 16) + body
    return out


def child(atoms, kind):
    return next(a for a in atoms if a[0] == kind)


def tracks(movie, handler):
    """The traks of `movie` (the moov's children) whose handler is `handler`
    (b"vide", b"soun"), in order."""
    found = []
    for kind, body in movie:
        if kind == b"trak":
            mdia = child(body, b"mdia")[1]
            if child(mdia, b"hdlr")[1][8:12] == handler:
                found.append(body)
    return found


def sample_description(trak):
    """The stsd atom of a trak."""
    return child(child(child(child(trak, b"mdia")[1], b"minf")[1], b"stbl")[1], b"stsd")


def patch_movie(path, change):
    """Reads the movie at `path`, lets change(top-level atoms) edit them, and
    writes it back."""
    with open(path, "rb") as f:
        atoms = parse_atoms(f.read())
    moov = [i for i, a in enumerate(atoms) if a[0] == b"moov"]
    mdat = [i for i, a in enumerate(atoms) if a[0] == b"mdat"]
    if not moov or not mdat or moov[0] < mdat[0]:
        raise Failure("%s: the movie header is not after the media" % path)
    change(atoms)
    with open(path, "wb") as f:
        f.write(write_atoms(atoms))


def set_codec_tag(trak, fourcc, config=None):
    """Gives the first sample entry of a trak another codec tag (and the
    format a sound entry's 'wave' names, 'frma'); config: the name of a
    configuration atom inside it that becomes 'free', so that nothing in it
    tells the old codec."""
    stsd = sample_description(trak)
    body = bytearray(stsd[1])
    old = bytes(body[12:16])
    body[12:16] = fourcc
    frma = body.find(b"frma" + old)
    if frma > 0:
        body[frma + 4:frma + 8] = fourcc
    if config:
        at = body.find(config)
        if at < 0:
            raise Failure("no %s atom in the sample entry" % config.decode())
        body[at:at + 4] = b"free"
    stsd[1] = bytes(body)


def set_channel_label(trak, label):
    """Describes the one channel of a sound trak as `label` (Core Audio's
    channel label: 1 left, 2 right) in its sample entry's 'chan' atom, as
    editors export dual mono: a layout of channel descriptions."""
    stsd = sample_description(trak)
    body = stsd[1]
    entry_size = struct.unpack(">I", body[8:12])[0]
    entry = body[8:8 + entry_size]
    at = entry.find(b"chan")
    if at < 4:
        # None yet: it goes last among the entry's atoms.
        at, old = len(entry) + 4, 0
    else:
        old = struct.unpack(">I", entry[at - 4:at])[0]
    # version and flags, kCAFChannelLayoutTag_UseChannelDescriptions, no
    # bitmap, one description: the label, no flags, no coordinates.
    chan = struct.pack(">I4sIIII", 0, b"chan", 0, 0, 0, 1) + struct.pack(">II3f", label, 0, 0, 0, 0)
    chan = struct.pack(">I", len(chan)) + chan[4:]
    entry = entry[:at - 4] + chan + entry[at - 4 + old:]
    entry = struct.pack(">I", len(entry)) + entry[4:]
    stsd[1] = body[:8] + entry + body[8 + entry_size:]


def alias_reference(volume, path):
    """A 'dref' whose one entry is a Mac alias record (an 'alis' entry, not
    self-contained) of the file at `path` on `volume`, as QuickTime writes
    for a reference movie."""
    record = bytes(10) + bytes([len(volume)]) + volume.ljust(27, b"\0")
    name = os.path.basename(path)
    record += bytes(12) + bytes([len(name)]) + name.ljust(63, b"\0") + bytes(16)
    record += struct.pack(">hh", -1, -1) + bytes(16)
    full = volume + b":" + path.lstrip(b"/").replace(b"/", b":")
    if len(full) % 2:
        full += b"\0"
    record += struct.pack(">hH", 2, len(full)) + full + struct.pack(">hH", -1, 0)
    entry = struct.pack(">4sI", b"alis", 0) + record
    entry = struct.pack(">I", len(entry) + 4) + entry
    return [b"dref", struct.pack(">II", 0, 1) + entry]


def compress_header(atoms):
    """The movie header zlib-compressed (cmov), as QuickTime's "compress
    movie header" writes it."""
    i = next(i for i, a in enumerate(atoms) if a[0] == b"moov")
    whole = write_atoms([atoms[i]])
    packed = zlib.compress(whole, 9)
    atoms[i] = [b"moov", [[b"cmov", [[b"dcom", b"zlib"], [b"cmvd", struct.pack(">I", len(whole)) + packed]]]]]


# ---------------------------------------------------------------- the clips

# What a movie is, as a player shows it: its length; when its picture and its
# sound begin and end (None: it has none that a player can show); the times
# of its flash-and-beep events (empty where the picture does not flash).
Movie = collections.namedtuple("Movie", "seconds picture sound events")


class Converts:
    """The movie converts: length, picture and sound each as long as the
    movie's, the sound in step. lr: the output's left channel comes from
    one mono track and its right from another (the left twice as loud)."""

    def __init__(self, lr=False):
        self.lr = lr

    def __str__(self):
        return "converts"


class Fails:
    """The front exits non-zero with a line matching `line` (a regular
    expression, case not minded); before: it can tell before converting,
    so no output file is left."""

    def __init__(self, line, before):
        self.line, self.before = line, before

    def __str__(self):
        return "fails (%s)" % self.line


# A clip: its file, what it is, the group of tests it is judged in, what the
# movie is, what must come of it, the formats the Linux and the Windows tests
# convert it into, and make(path, scratch folder) that writes it.
Clip = collections.namedtuple("Clip", "file what group movie expect linux windows make")

SECONDS = 4
EVENTS = (1.0, 3.0)
WHOLE = Movie(SECONDS, (0.0, SECONDS), (0.0, SECONDS), EVENTS)
SMALL = "320x240"
R30 = (30, 1)
H264 = ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"]
AAC = ["-c:a", "aac", "-b:a", "128k"]


def ffmpeg_movie(path, codecs, size=SMALL, rate=R30, sample_rate=48000, channels=2, extra=(), picture_filter=""):
    """The movie WHOLE describes, written by FFmpeg's mov muxer with
    `codecs` (the options that choose the encoders)."""
    picture, times = picture_source(size, rate, SECONDS, EVENTS)
    ffmpeg(*lavfi(picture + picture_filter), *lavfi(sound_source(times, SECONDS, sample_rate, channels)),
           *codecs, *extra, "-f", "mov", path)


def intermediate(path, size=SMALL, rate=R30):
    """The movie as lossless media another writer can read: an uncompressed
    QuickTime movie (2vuy picture, big-endian 16-bit sound) for
    libquicktime, a Matroska file for GStreamer."""
    picture, times = picture_source(size, rate, SECONDS, EVENTS)
    sound = sound_source(times, SECONDS)
    if path.endswith(".mkv"):
        ffmpeg(*lavfi(picture), *lavfi(sound), "-c:v", "rawvideo", "-c:a", "pcm_s16le", path)
    else:
        ffmpeg(*lavfi(picture), *lavfi(sound), "-c:v", "rawvideo", "-pix_fmt", "uyvy422", "-tag:v", "2vuy",
               "-c:a", "pcm_s16be", path)
    return path


def gstreamer_movie(video, audio):
    """A movie written by GStreamer's qtmux: the intermediate movie's
    picture through the `video` elements and its sound through `audio`."""

    def make(path, scratch):
        source = intermediate(os.path.join(scratch, "gst.mkv"))
        mux = ["qtmux", "name=mux"]
        # gst-launch escapes each argument, so a path with spaces stays one.
        pipeline = (["filesrc", "location=" + source, "!", "matroskademux", "name=demux"] + mux +
                    ["!", "filesink", "location=" + path] +
                    ["demux.video_0", "!", "queue", "!", "videoconvert", "!"] + video.split() + ["!", "mux."] +
                    ["demux.audio_0", "!", "queue", "!", "audioconvert", "!"] + audio.split() + ["!", "mux."])
        run(["gst-launch-1.0", "-q"] + pipeline)
        os.remove(source)
    return make


def lqt_movie(video, audio):
    """A movie written by libquicktime's lqt_transcode with its codecs
    `video` and `audio`, from the uncompressed intermediate."""

    def make(path, scratch):
        source = intermediate(os.path.join(scratch, "lqt source.mov"))
        run(["lqt_transcode", "-f", "qt", "-vc", video, "-ac", audio, source, path])
        os.remove(source)
    return make


def classic(video, audio, size="160x120", rate=(15, 1), sample_rate=22050, channels=2):
    """A movie in codecs of classic QuickTime, written by FFmpeg."""
    return lambda path, scratch: ffmpeg_movie(path, video + audio, size=size, rate=rate, sample_rate=sample_rate,
                                              channels=channels)


def upright(path, scratch, timescale, make_flat):
    """A movie filmed upright as phones write it: make_flat(flat path)
    writes it on its side, and a copy of it gets a quarter turn in its
    rotation matrix (FFmpeg sets one only when it copies a stream)."""
    flat = os.path.join(scratch, "flat.mov")
    make_flat(flat)
    ffmpeg("-i", flat, "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90", "-video_track_timescale",
           str(timescale), path)
    os.remove(flat)


def phone(path, scratch, timescale=600):
    """A phone movie filmed upright: 30 frames a second, H.264 and AAC."""
    upright(path, scratch, timescale, lambda flat: ffmpeg_movie(
        flat, H264 + AAC, size="320x180", extra=["-video_track_timescale", str(timescale)]))


def variable_rate(timescale, rotate=False):
    """A phone's variable frame rate: frames 1/30 and 1/24 s apart (27 a
    second), written at `timescale` ticks a second; made from a 120 fps
    picture by keeping the frames at 0, 4, 8, 12, 16, 20, 25, 30 and 35 of
    every 40, so that a frame falls on each event."""
    keep = "lt(mod(n\\,40)\\,21)*not(mod(mod(n\\,40)\\,4))+gte(mod(n\\,40)\\,25)*not(mod(mod(n\\,40)\\,5))"

    def make_flat(path):
        picture, times = picture_source("320x180", (120, 1), SECONDS, EVENTS)
        ffmpeg(*lavfi(picture + ",select='%s'" % keep), *lavfi(sound_source(times, SECONDS)), *H264, *AAC,
               "-fps_mode", "passthrough", "-video_track_timescale", str(timescale), "-f", "mov", path)

    if rotate:
        return lambda path, scratch: upright(path, scratch, timescale, make_flat)
    return lambda path, scratch: make_flat(path)


def late_sound(path, scratch):
    """The sound starts 455 ms after the picture: an edit list whose first
    edit is empty, as cameras and editors write."""
    picture, times = picture_source(SMALL, R30, SECONDS, EVENTS)
    ffmpeg(*lavfi(picture), "-itsoffset", "0.455", *lavfi(sound_source(times, SECONDS - 0.455, start=0.455)),
           "-map", "0:v", "-map", "1:a", *H264, *AAC, "-f", "mov", path)


def sound_gap(path, scratch):
    """A dropout: no sound from 1.5 s to 2 s (the samples' times jump)."""
    picture, times = picture_source(SMALL, R30, SECONDS, EVENTS)
    sound = sound_source(times, SECONDS) + ",aselect='not(between(t\\,1.5\\,2))'"
    ffmpeg(*lavfi(picture), *lavfi(sound), *H264, *AAC, "-f", "mov", path)


def late_picture(path, scratch):
    """The picture starts half a second after the sound (an edit list)."""
    picture, times = picture_source(SMALL, R30, SECONDS - 0.5, EVENTS, start=0.5)
    ffmpeg("-itsoffset", "0.5", *lavfi(picture), *lavfi(sound_source(times, SECONDS)), "-map", "0:v", "-map", "1:a",
           *H264, *AAC, "-f", "mov", path)


def spatial_audio(path, scratch):
    """An iPhone movie with spatial audio: the AAC stereo track, then a
    4-channel track FFmpeg has no decoder for (APAC, written as AAC and
    retagged), flagged as the default sound."""
    picture, times = picture_source("320x180", R30, SECONDS, EVENTS)
    sound = sound_source(times, SECONDS)
    upright(path, scratch, 600, lambda flat: ffmpeg(
        *lavfi(picture), *lavfi(sound), *lavfi(sound), "-map", "0:v", "-map", "1:a", "-map", "2:a", *H264, *AAC,
        "-ac:a:1", "4", "-disposition:a:0", "0", "-disposition:a:1", "default", "-f", "mov", flat))
    patch_movie(path, lambda atoms: set_codec_tag(tracks(child(atoms, b"moov")[1], b"soun")[1], b"apac", b"esds"))


def undecodable_sound(path, scratch):
    """The only sound track in a codec FFmpeg has no decoder for."""
    ffmpeg_movie(path, H264 + AAC)
    patch_movie(path, lambda atoms: set_codec_tag(tracks(child(atoms, b"moov")[1], b"soun")[0], b"apac", b"esds"))


def dual_mono(path, scratch):
    """Two mono tracks of 16-bit PCM, the first labelled left and the
    second right, as editors export: the beep in both, twice as loud on the
    left."""
    picture, times = picture_source(SMALL, R30, SECONDS, EVENTS)
    ffmpeg(*lavfi(picture), *lavfi(sound_source(times, SECONDS, channels=1)),
           *lavfi(sound_source(times, SECONDS, channels=1, amplitude=BEEP_AMPLITUDE / 2)),
           "-map", "0:v", "-map", "1:a", "-map", "2:a", *H264, "-c:a", "pcm_s16le", "-f", "mov", path)

    def label(atoms):
        left, right = tracks(child(atoms, b"moov")[1], b"soun")
        set_channel_label(left, 1)
        set_channel_label(right, 2)
    patch_movie(path, label)


def no_decoder_picture(path, scratch):
    """A picture in a codec FFmpeg does not know (H.264 tagged as VVC)."""
    ffmpeg_movie(path, H264 + AAC)
    patch_movie(path, lambda atoms: set_codec_tag(tracks(child(atoms, b"moov")[1], b"vide")[0], b"vvc1"))


def mislabelled_picture(path, scratch):
    """H.264 labelled uncompressed 4:2:2 (2vuy): FFmpeg lists a decoder and
    a pixel format, then decodes no frame of it (each is too short)."""
    ffmpeg_movie(path, H264 + AAC)
    patch_movie(path, lambda atoms: set_codec_tag(tracks(child(atoms, b"moov")[1], b"vide")[0], b"2vuy"))


def still_under_song(path, scratch):
    """One picture (a cover) under four seconds of sound."""
    ffmpeg(*lavfi("color=c=0x405080:s=%s:r=25:d=0.04" % SMALL), *lavfi(sound_source(EVENTS, SECONDS)),
           *H264, *AAC, "-f", "mov", path)


def held_still(path, scratch):
    """A screen recording of a still window: one frame, written once and
    held five seconds, under five seconds of sound."""
    ffmpeg(*lavfi("color=c=0x405080:s=%s:r=1/5:d=5" % "640x400"), *lavfi(sound_source((1.0, 3.0), 5)),
           *H264, *AAC, "-video_track_timescale", "600", "-f", "mov", path)


def screen_recording(path, scratch):
    """A screen recording of a window: an odd size, a frame only when the
    screen changes (every half second, and on each flash), timescale 600."""
    # From a 10 fps picture keep the frames at each half second and the
    # flashes' first and last frames.
    keep = "not(mod(n\\,5))+eq(n\\,10)+eq(n\\,12)+eq(n\\,30)+eq(n\\,32)"
    picture, times = picture_source("321x241", (10, 1), SECONDS, EVENTS, colour="0x303030")
    ffmpeg(*lavfi(picture + ",select='%s'" % keep), *lavfi(sound_source(times, SECONDS)), *H264, *AAC,
           "-fps_mode", "passthrough", "-video_track_timescale", "600", "-f", "mov", path)


def reference_movie(path, scratch):
    """A reference movie: only the movie header, its tracks' media in
    another file beside it (a data reference to it), as QuickTime's "save
    as reference movie" writes."""
    media = os.path.join(os.path.dirname(path), "reference media.mov")
    ffmpeg_movie(media, H264 + AAC)
    with open(media, "rb") as f:
        atoms = parse_atoms(f.read())
    for trak in tracks(child(atoms, b"moov")[1], b"vide") + tracks(child(atoms, b"moov")[1], b"soun"):
        minf = child(child(trak, b"mdia")[1], b"minf")[1]
        child(minf, b"dinf")[1] = [alias_reference(b"Macintosh HD", media.encode())]
    with open(path, "wb") as f:
        f.write(write_atoms([a for a in atoms if a[0] in (b"ftyp", b"moov")]))


def compressed_header(path, scratch):
    """A movie whose header is compressed (cmov), as QuickTime saved them."""
    ffmpeg_movie(path, ["-c:v", "svq1", "-c:a", "adpcm_ima_qt"], size="160x120", rate=(15, 1), sample_rate=22050)
    patch_movie(path, compress_header)


def too_wide(path, scratch):
    """A panorama wider than MPEG-4 Part 2 can code: 8200 x 512."""
    ffmpeg_movie(path, H264 + AAC, size="8200x512", rate=(10, 1))


def slow_motion(path, scratch):
    ffmpeg_movie(path, H264 + AAC, size="320x180", rate=(240, 1), extra=["-video_track_timescale", "600"])


def obs_fragmented(path, scratch):
    """A screen recorder's fragmented movie (OBS's "fragmented MOV"): an
    empty header, then a fragment from each key frame."""
    ffmpeg_movie(path, H264 + ["-g", "30"] + AAC, size="640x360",
                 extra=["-movflags", "frag_keyframe+empty_moov+default_base_moof"])


def dv(path, scratch):
    ffmpeg_movie(path, ["-c:v", "dvvideo", "-pix_fmt", "yuv411p", "-c:a", "pcm_s16le"], size="720x480",
                 rate=(30000, 1001))


CLIPS = [
    # The sound in step: frame-rate changes, late starts, gaps.
    Clip("phone 30fps.mov", "phone, 30 fps, upright (rotated), H.264/AAC", "sync", WHOLE, Converts(),
         EVERY_FORMAT, (DVD_PAL, VCD_PAL, MPEG4), phone),
    Clip("gstreamer h264.mov", "GStreamer qtmux, 30 fps, x264/AAC", "sync", WHOLE, Converts(),
         (DVD_PAL, VCD_PAL), (DVD_PAL,),
         gstreamer_movie("x264enc speed-preset=ultrafast", "avenc_aac")),
    # libquicktime writes MP3 with its encoder's delay and padding as sound:
    # 80 ms more than it was given, the beeps 35 ms late. Into AVI the
    # delay is lost as well.
    Clip("lqt h264 mp3.mov", "libquicktime, 30 fps, x264/MP3", "sync",
         Movie(SECONDS, (0.0, SECONDS), (0.0, SECONDS + 0.08), EVENTS), Converts(),
         (DVD_PAL, VCD_PAL, DIVX), (VCD_PAL,), lqt_movie("x264", "lame")),
    Clip("late sound.mov", "sound starts 455 ms late (edit list)", "sync",
         Movie(SECONDS, (0.0, SECONDS), (0.455, SECONDS), EVENTS), Converts(),
         (DIVX, XVID, MPEG4, DVD_NTSC), (DIVX,), late_sound),
    Clip("sound gap.mov", "500 ms gap in the sound", "sync", WHOLE, Converts(),
         (DIVX, XVID, MPEG4, VCD_NTSC), (XVID,), sound_gap),
    Clip("vfr 600.mov", "variable frame rate, timescale 600, rotated", "sync", WHOLE, Converts(),
         EVERY_FORMAT, (DVD_PAL,), variable_rate(600, rotate=True)),
    Clip("vfr 90000.mov", "variable frame rate, timescale 90000", "sync", WHOLE, Converts(),
         (MPEG4, DIVX, DVD_PAL, PSP), (), variable_rate(90000)),
    Clip("slow motion 240fps.mov", "240 fps slow motion", "sync", WHOLE, Converts(),
         EVERY_FORMAT, (DVD_NTSC,), slow_motion),
    Clip("late picture.mov", "picture starts 500 ms late (edit list)", "sync",
         Movie(SECONDS, (0.5, SECONDS), (0.0, SECONDS), EVENTS), Converts(),
         (MPEG4, DIVX, XVID, DVD_PAL), (DIVX,), late_picture),
    # Which sound track.
    Clip("spatial audio.mov", "iPhone-like: AAC, then default 4-ch APAC", "tracks", WHOLE, Converts(),
         (MPEG4, DIVX, PSP), (MPEG4,), spatial_audio),
    Clip("dual mono.mov", "two mono tracks labelled left and right", "tracks", WHOLE, Converts(lr=True),
         (MPEG4, DIVX, DVD_PAL), (DIVX,), dual_mono),
    Clip("undecodable sound.mov", "the only sound in a codec without decoder", "tracks", WHOLE,
         Fails(r"apac", before=True), (MPEG4, XVID), (MPEG4,), undecodable_sound),
    # Pictures the encoders, players or FFmpeg itself find hard.
    Clip("screen 321x241.mov", "screen recording: odd size, frames on change", "pictures", WHOLE, Converts(),
         (MPEG4, DIVX, XVID, PSP), (DIVX,), screen_recording),
    Clip("panorama 8200.mov", "8200 x 512, too wide for MPEG-4 Part 2", "pictures", WHOLE, Converts(),
         (MPEG4, DIVX, XVID, DVD_NTSC), (XVID,), too_wide),
    Clip("no decoder.mov", "picture tagged vvc1 (no decoder)", "pictures", WHOLE,
         Fails(r"vvc1", before=True), (MPEG4, DVD_PAL), (MPEG4,), no_decoder_picture),
    Clip("mislabelled.mov", "H.264 labelled 2vuy (no frame decodes)", "pictures", WHOLE,
         Fails(r"rawvideo|2vuy", before=False), (MPEG4, DVD_PAL), (MPEG4,), mislabelled_picture),
    Clip("still under song.mov", "one picture under 4 s of sound", "pictures",
         Movie(SECONDS, (0.0, 0.04), (0.0, SECONDS), ()), Converts(), EVERY_FORMAT, (DVD_PAL,),
         still_under_song),
    Clip("held still.mov", "screen recording: one frame held 5 s", "pictures",
         Movie(5, (0.0, 5), (0.0, 5), ()), Converts(), (MPEG4, DIVX, XVID, DVD_NTSC, PSP), (DIVX,), held_still),
    Clip("reference.mov", "reference movie (media in another file)", "pictures", WHOLE,
         Fails(r"another file|external|reference", before=True), (MPEG4, DVD_PAL), (MPEG4,), reference_movie),
    Clip("obs fragmented.mov", "OBS-style fragmented movie", "writers", WHOLE, Converts(),
         (MPEG4, DVD_PAL), (MPEG4,), obs_fragmented),
    Clip("gstreamer jpeg.mov", "GStreamer qtmux, Photo-JPEG/PCM", "writers", WHOLE, Converts(),
         (MPEG4,), (MPEG4,), gstreamer_movie("jpegenc", "identity")),
    Clip("lqt mjpa ima4.mov", "libquicktime, MJPEG-A/IMA4", "writers", WHOLE, Converts(),
         (MPEG4,), (MPEG4,), lqt_movie("mjpa", "ima4")),
    Clip("lqt png twos.mov", "libquicktime, PNG/twos", "writers", WHOLE, Converts(),
         (MPEG4,), (MPEG4,), lqt_movie("png", "twos")),
    # The codecs of classic QuickTime, each picture with a sound codec.
    # (FFmpeg 5.1's Apple Video encoder corrupts its memory at 160x120; its
    # Cinepak encoder is slow.)
    Clip("cinepak ima4.mov", "Cinepak, IMA4", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "cinepak"], ["-c:a", "adpcm_ima_qt"], size="128x96", rate=(10, 1))),
    Clip("svq1 ulaw.mov", "Sorenson Video 1, mu-law 8 kHz mono", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "svq1"], ["-c:a", "pcm_mulaw"], sample_rate=8000, channels=1)),
    Clip("animation alaw.mov", "Animation (qtrle), A-law", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "qtrle"], ["-c:a", "pcm_alaw"])),
    Clip("graphics twos.mov", "Graphics (smc), 16-bit big-endian", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "smc"], ["-c:a", "pcm_s16be"])),
    Clip("apple video alac.mov", "Apple Video (rpza), Apple Lossless", "classic", WHOLE, Converts(), (MPEG4,),
         (MPEG4,), classic(["-c:v", "rpza"], ["-c:a", "alac"], size="176x144")),
    Clip("photo-jpeg raw8.mov", "Photo-JPEG, 8-bit PCM", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "mjpeg", "-tag:v", "jpeg", "-pix_fmt", "yuvj420p"], ["-c:a", "pcm_u8"])),
    Clip("mjpeg-a in24.mov", "MJPEG-A, 24-bit PCM", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "mjpeg", "-tag:v", "mjpa", "-pix_fmt", "yuvj422p"], ["-c:a", "pcm_s24be"])),
    Clip("dv sowt.mov", "DV NTSC, 16-bit little-endian", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,), dv),
    Clip("2vuy in32.mov", "uncompressed 4:2:2 (2vuy), 32-bit PCM", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "rawvideo", "-pix_fmt", "uyvy422", "-tag:v", "2vuy"], ["-c:a", "pcm_s32be"])),
    Clip("v210 fl64.mov", "uncompressed 10-bit 4:2:2 (v210), 64-bit float", "classic", WHOLE, Converts(), (MPEG4,),
         (MPEG4,), classic(["-c:v", "v210"], ["-c:a", "pcm_f64be"])),
    Clip("prores4444 fl32.mov", "ProRes 4444, 32-bit float", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuv444p10le"], ["-c:a", "pcm_f32be"])),
    Clip("png mono.mov", "PNG, 16-bit mono 8 kHz", "classic", WHOLE, Converts(), (MPEG4,), (MPEG4,),
         classic(["-c:v", "png", "-pix_fmt", "rgb24"], ["-c:a", "pcm_s16be"], sample_rate=8000, channels=1)),
    Clip("compressed header.mov", "compressed header (cmov), SVQ1/IMA4", "classic", WHOLE, Converts(), (MPEG4,),
         (MPEG4,), compressed_header),
]
SETS = ("linux", "windows", "window", "all", "failures")
GROUPS = ("sync", "tracks", "pictures", "classic", "writers")
# The one movie a whole job in each window converts, and into what.
WINDOW_CLIP, WINDOW_FORMAT = "phone 30fps.mov", DVD_PAL


def clips_of(which):
    if which == "window":
        return [(c, (WINDOW_FORMAT,)) for c in CLIPS if c.file == WINDOW_CLIP]
    if which == "all":
        return [(c, EVERY_FORMAT) for c in CLIPS]
    if which == "failures":
        return [(c, c.linux) for c in CLIPS if isinstance(c.expect, Fails)]
    return [(c, getattr(c, which)) for c in CLIPS if getattr(c, which)]


def make(folder, which="linux"):
    clips, out = os.path.join(folder, "clips"), os.path.join(folder, "out")
    scratch = os.path.join(folder, "scratch")
    for path in (clips, out, scratch):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    plan, sources = [], {}
    for clip, formats in clips_of(which):
        path = os.path.join(clips, clip.file)
        clip.make(path, scratch)
        sources[clip.file] = check_source(clip, path)
        plan.append("%s\t%s\n" % (clip.file, ",".join(str(f) for f in formats)))
    shutil.rmtree(scratch)
    with open(os.path.join(clips, "plan.txt"), "w", encoding="utf-8") as f:
        f.writelines(plan)
    # What each clip's outputs must be, measured here once for the judge.
    with open(os.path.join(folder, "sources.json"), "w", encoding="utf-8") as f:
        json.dump(sources, f)


def make_clip(name, path):
    """Writes the clip whose file name in CLIPS is `name` at `path` (the
    end-to-end tests' movies)."""
    clip = next(c for c in CLIPS if c.file == name)
    scratch = path + ".scratch"
    os.makedirs(scratch, exist_ok=True)
    clip.make(path, scratch)
    shutil.rmtree(scratch)


def expect_converted(path, name, fmt, source):
    """Raises Failure unless `path`, the clip `name` (at `source`) converted
    into format index `fmt`, is right: its lengths, its shape, its sound in
    step. Gives what was measured, as a line for a log."""
    clip = next(c for c in CLIPS if c.file == name)
    wanted, aspect = check_source(clip, source)
    measured = measure_file(path, channel_peaks=clip.expect.lr)
    fault = judge_converted(clip, fmt, measured, wanted, aspect)
    if fault:
        raise Failure("%s: %s" % (path, fault))
    return "%s into %s: sync %s ms, %.2f s" % (name, FORMAT_NAMES[fmt], " ".join(
        "%+.0f" % o for _, o in measured.offsets) or "-", measured.length)


# ---------------------------------------------------------------- measuring an output

Measured = collections.namedtuple(
    "Measured", "length picture sound frame offsets flashes beeps rate channel_peaks width height aspect")


def probe(path):
    out = run(["ffprobe", "-v", "error", "-show_entries",
               "format=duration,format_name:stream=codec_type,start_time,duration,avg_frame_rate,r_frame_rate,"
               "width,height,sample_aspect_ratio,channels",
               "-of", "json", path]).stdout
    return json.loads(out)


def ratio(text, fallback=0.0):
    num, _, den = (text or "").partition("/")
    try:
        return float(num) / float(den or 1) if float(den or 1) else fallback
    except ValueError:
        return fallback


def onsets(times, lit, reach=EVENT_REACH):
    """The times where `lit` turns true after at least `reach` seconds of
    false (or from the start)."""
    found, last = [], None
    for t, on in zip(times, lit):
        if on:
            if last is None or t - last > reach:
                found.append(t)
            last = t
    return found


def moment_of(chunks, index):
    """The time of sample `index` of the decoded sound, from the decoded
    chunks' (time, rate, count, first sample)."""
    for start, rate, count, first in reversed(chunks):
        if index >= first:
            return start + (index - first) / rate
    return chunks[0][0]


def measure_file(path, channel_peaks=False):
    """What a player shows of `path`, decoded once: when its picture and
    sound begin and end, the flashes of its picture and the beeps of its
    sound on its own timeline."""
    info = probe(path)
    streams = info.get("streams", [])
    video = next((s for s in streams if s.get("codec_type") == "video"), None)
    audio = next((s for s in streams if s.get("codec_type") == "audio"), None)
    args = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "info", "-i", path]
    if video:
        args += ["-map", "0:v:0", "-vf", "scale=32:32:flags=area,format=gray,showinfo", "-f", "null", "-"]
    if audio:
        layout = "stereo" if channel_peaks else "mono"
        args += ["-map", "0:a:0", "-af", "ashowinfo,aformat=sample_fmts=flt:channel_layouts=" + layout,
                 "-f", "f32le", "pipe:1"]
    if not video and not audio:
        raise Failure("neither picture nor sound")
    result = subprocess.run(args, capture_output=True)
    log = result.stderr.decode(errors="replace")
    frames = [(float(m.group(1)), float(m.group(2))) for m in
              re.finditer(r"Parsed_showinfo.*? pts_time:(-?[\d.]+) .*?mean:\[(\d+)", log)]
    chunks, first = [], 0
    for m in re.finditer(r"Parsed_ashowinfo.*? pts_time:(-?[\d.]+) .*?rate:(\d+) nb_samples:(\d+)", log):
        chunks.append((float(m.group(1)), int(m.group(2)), int(m.group(3)), first))
        first += int(m.group(3))
    samples = struct.unpack("<%df" % (len(result.stdout) // 4), result.stdout)
    width = 2 if channel_peaks else 1

    picture = sound = peaks = None
    flashes, beeps = [], []
    frame = 0.0
    if frames:
        times = [t for t, _ in frames]
        steps = sorted(b - a for a, b in zip(times, times[1:]) if b > a)
        frame = steps[len(steps) // 2] if steps else 0.0
        last = times[-1] + frame
        # Where the container says how long its last frame lasts (QuickTime,
        # MP4, AVI), a player shows it that long; an MPEG stream's length is
        # only guessed from its bit rate, and a player shows its last frame
        # one frame.
        if "mpeg" not in info["format"]["format_name"].split(","):
            last = max(last, float(video.get("start_time") or 0) + float(video.get("duration") or 0))
        if not steps:
            frame = 1 / (ratio(video.get("r_frame_rate")) or 25)
            last = max(last, times[-1] + frame)
        picture = (times[0], last)
        means = [m for _, m in frames]
        if max(means) - min(means) > FLASH_CONTRAST:
            middle = (max(means) + min(means)) / 2
            flashes = onsets(times, [m > middle for m in means])
    if chunks:
        sound = (chunks[0][0], chunks[-1][0] + chunks[-1][2] / chunks[-1][1])
        loudest = max(max(samples, default=0), -min(samples, default=0))
        if loudest > 0.05:
            threshold = loudest / 4
            loud = sorted({i // width for i, v in enumerate(samples) if v > threshold or v < -threshold})
            # A beep starts where the sound was quiet for EVENT_REACH before
            # (counted in samples: a gap in the sound only shortens it).
            reach = EVENT_REACH * chunks[0][1]
            starts = [i for k, i in enumerate(loud) if k == 0 or i - loud[k - 1] > reach]
            beeps = [moment_of(chunks, i) for i in starts]
        if channel_peaks:
            peaks = tuple(max(max(samples[c::2], default=0), -min(samples[c::2], default=0)) for c in (0, 1))
    offsets = []
    for f in flashes:
        near = [b for b in beeps if abs(b - f) < EVENT_REACH]
        if near:
            offsets.append((f, 1000 * (min(near, key=lambda b: abs(b - f)) - f)))
    aspect = 0.0
    if video:
        sar = ratio(video.get("sample_aspect_ratio", "1/1").replace(":", "/"), 1.0) or 1.0
        aspect = video["width"] * sar / video["height"]
    return Measured(float(info.get("format", {}).get("duration") or 0), picture, sound, frame, offsets, flashes,
                    beeps, ratio(video.get("avg_frame_rate")) if video else 0.0, peaks,
                    video["width"] if video else 0, video["height"] if video else 0, aspect)


def sync_bounds(frame):
    half = 500.0 * frame
    return -(MOST_EARLY_MS + half), MOST_LATE_MS + half


def spans(m):
    """When picture and sound end, from the start of whichever begins
    first; and the mean sync offset."""
    starts = [s[0] for s in (m.picture, m.sound) if s]
    zero = min(starts) if starts else 0.0
    offset = sum(o for _, o in m.offsets) / len(m.offsets) if m.offsets else 0.0
    return (m.picture[1] - zero if m.picture else None), (m.sound[1] - zero if m.sound else None), offset


# What an output must be: its length, when its picture and its sound end, the
# sync offset of the movie it was made from (ms).
Wanted = collections.namedtuple("Wanted", "length picture_end sound_end offset")


def wanted_of_table(movie):
    return Wanted(max(movie.seconds, movie.sound[1] if movie.sound else 0), movie.picture[1],
                  movie.sound and movie.sound[1], 0.0)


def wanted_of_source(movie, source):
    """What an output of a movie must be, as Debian's FFmpeg shows the movie
    (`source`, measured): as long, its sound as long and in step the same;
    and its picture held to the movie's end where it ends before it (one
    still under a song)."""
    picture_end, sound_end, offset = spans(source)
    length = max(source.length, movie.seconds)
    return Wanted(length, max(picture_end or 0, movie.seconds), sound_end, offset)


def judge_converted(clip, fmt, m, wanted, source_aspect=0.0):
    """What is wrong with a conversion into format index `fmt` that should
    be right ("" when nothing); fmt -1: the clip itself, against its table."""
    movie = clip.movie
    faults = []
    if not m.picture:
        faults.append("no picture")
    if movie.sound and not m.sound:
        faults.append("no sound")
    picture_end, sound_end, _ = spans(m)
    slack = max(LENGTH_SLACK, 2 * m.frame)
    if abs(m.length - wanted.length) > slack:
        faults.append("length %.2f s, not %.2f" % (m.length, wanted.length))
    for what, end, want in (("picture", picture_end, wanted.picture_end), ("sound", sound_end, wanted.sound_end)):
        if end is not None and want and abs(end - want) > slack:
            faults.append("%s ends at %.2f s, not %.2f" % (what, end, want))
    if movie.events and m.picture and m.sound:
        early, late = sync_bounds(m.frame)
        if len(m.offsets) < len(movie.events):
            faults.append("%d of %d flashes with their beep (flashes at %s, beeps at %s)" % (
                len(m.offsets), len(movie.events), " ".join("%.3f" % t for t in m.flashes),
                " ".join("%.3f" % t for t in m.beeps)))
        for at, offset in m.offsets:
            off = offset - wanted.offset
            if not early <= off <= late:
                faults.append("sound %.0f ms %s at %.2f s" % (abs(off), "early" if off < 0 else "late", at))
    if fmt in SOURCE_SIZED and m.picture:
        if m.width % 2 or m.height % 2 or m.width > 8191 or m.height > 8191:
            faults.append("%dx%d" % (m.width, m.height))
        if source_aspect and abs(m.aspect / source_aspect - 1) > 0.02:
            faults.append("shown %.3f:1, not %.3f:1" % (m.aspect, source_aspect))
        if m.rate < LEAST_FRAME_RATE:
            faults.append("%.2f frames a second" % m.rate)
    if clip.expect.lr and m.channel_peaks:
        left, right = m.channel_peaks
        if right < 0.05 or left < 1.5 * right:
            faults.append("left %.2f, right %.2f: not the two tracks" % (left, right))
    return "; ".join(faults)


def check_source(clip, path):
    """Raises Failure unless a clip that should convert is itself what its
    table says, as Debian's FFmpeg decodes it. Gives what its outputs must
    be, and the shape it is shown in (None for a clip that should fail)."""
    if not isinstance(clip.expect, Converts):
        return None
    measured = measure_file(path)
    fault = judge_converted(clip, -1, measured, wanted_of_table(clip.movie))
    if fault:
        raise Failure("the clip %s is wrong: %s" % (clip.file, fault))
    return wanted_of_source(clip.movie, measured), source_aspect(path)


def console_lines(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [line.strip() for line in re.split(r"[\r\n]+", f.read()) if line.strip()]
    except OSError:
        return []


def judge_failed(expect, output, code, console):
    """What is wrong with a conversion that should fail clearly (`expect`,
    a Fails): its last line must name what cannot be converted (FFmpeg's own
    lines before it name the codec too, as they list every stream)."""
    faults = []
    if code == 0:
        faults.append("exit 0")
    if not console or not re.search(expect.line, console[-1], re.IGNORECASE):
        faults.append("the last line does not name it (/%s/): %s" % (expect.line, console[-1] if console else ""))
    if expect.before and os.path.exists(output):
        faults.append("an output file left (%d bytes)" % os.path.getsize(output))
    return "; ".join(faults)


def source_aspect(path):
    """The shape the source is shown in (rotation applied), or 0."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,sample_aspect_ratio:stream_side_data=rotation:stream_tags=rotate",
                          "-of", "json", path], capture_output=True, text=True).stdout
    streams = json.loads(out or "{}").get("streams") or []
    if not streams or not streams[0].get("width"):
        return 0.0
    s = streams[0]
    sar = ratio(s.get("sample_aspect_ratio", "1/1").replace(":", "/"), 1.0) or 1.0
    aspect = s["width"] * sar / s["height"]
    turn = abs(int(float(s.get("tags", {}).get("rotate", 0) or 0)))
    for side in s.get("side_data_list", []):
        turn = abs(int(side.get("rotation", turn)))
    return 1 / aspect if turn % 180 == 90 else aspect


def cell(expect, measured, wanted, fault, code):
    """A cell of the table: the sync offset farthest from the movie's own
    and the length, or the exit code."""
    if isinstance(expect, Fails) or measured is None:
        text = "exit %d" % code
    else:
        worst = max((o - wanted.offset for _, o in measured.offsets), key=abs, default=None)
        text = ("%+dms" % round(worst) if worst is not None else "-") + " %.2fs" % measured.length
    return text + (" !" if fault else "")


def judge_all(folder, groups=(), peer=False):
    """Judges every output in the manifest; gives the table's lines, the
    failures and how many outputs were judged."""
    out = os.path.join(folder, "out")
    manifest = os.path.join(out, "manifest.txt")
    if not os.path.exists(manifest):
        raise Failure("no %s: the conversions did not run" % manifest)
    by_file = {c.file: c for c in CLIPS}
    with open(manifest, encoding="utf-8") as f:
        entries = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    cells, failures, sources = {}, [], {}
    known = os.path.join(folder, "sources.json")
    if os.path.exists(known):
        with open(known, encoding="utf-8") as f:
            sources = {k: (Wanted(*v[0]), v[1]) for k, v in json.load(f).items() if v}
    for output, clip_file, fmt, code in entries:
        clip = by_file[clip_file]
        expect = clip.expect
        if groups and clip.group not in groups:
            continue
        fmt, code = int(fmt), int(code)
        path = os.path.join(out, output)
        console = console_lines(path + ".console.txt")
        measured = wanted = None
        try:
            if isinstance(expect, Fails):
                fault = judge_failed(expect, path, code, console)
            elif code != 0:
                fault = "exit %d: %s" % (code, console[-1] if console else "")
            elif not os.path.exists(path) or os.path.getsize(path) == 0:
                fault = "no output"
            else:
                if clip_file not in sources:
                    # The movie as Debian's FFmpeg shows it, measured once.
                    source = os.path.join(folder, "clips", clip_file)
                    sources[clip_file] = (wanted_of_source(clip.movie, measure_file(source)), source_aspect(source))
                wanted, aspect = sources[clip_file]
                measured = measure_file(path, channel_peaks=clip.expect.lr)
                fault = judge_converted(clip, fmt, measured, wanted, aspect)
        except Failure as e:
            fault = str(e)
        if fault:
            failures.append("%s to %s: %s" % (clip.file, "HandBrake MP4" if peer else FORMAT_NAMES[fmt], fault))
        cells[(clip.file, fmt)] = cell(expect, measured, wanted, fault, code)
    formats = sorted({f for _, f in cells})
    lines = ["%-24s %-10s" % ("source \\ format", "expected") + "".join(" %-15s" % FORMAT_NAMES[f] for f in formats)]
    for clip in CLIPS:
        if any((clip.file, f) in cells for f in formats):
            expected = "converts" if isinstance(clip.expect, Converts) else "fails"
            lines.append("%-24s %-10s" % (clip.file[:-4], expected) +
                         "".join(" %-15s" % cells.get((clip.file, f), "") for f in formats))
    lines.append("(cells: the sync offset farthest from the movie's own, + the sound late, - early; the output's "
                 "length; exit N for a failure; ! marks a fault)")
    return lines, failures, len(cells)


def measure(folder, groups=(), strict=True, peer=False):
    lines, failures, judged = judge_all(folder, groups, peer)
    print("\n".join(lines))
    for f in failures:
        print("FAIL", f)
    print("%d outputs judged, %d with faults" % (judged, len(failures)))
    return not failures or not strict


def run_peer(folder):
    """Every clip in DIR/clips through HandBrake's CLI into MP4, recorded in
    DIR/peer/out as the front's runs are (the MPEG4 column). Gives
    DIR/peer."""
    handbrake = shutil.which("HandBrakeCLI")
    if not handbrake:
        raise Failure("no HandBrakeCLI (Debian's handbrake-cli)")
    clips = os.path.join(folder, "clips")
    peer = os.path.join(folder, "peer")
    out = os.path.join(peer, "out")
    shutil.rmtree(peer, ignore_errors=True)
    os.makedirs(out)
    os.symlink(os.path.abspath(clips), os.path.join(peer, "clips"))
    if os.path.exists(os.path.join(folder, "sources.json")):
        os.symlink(os.path.abspath(os.path.join(folder, "sources.json")), os.path.join(peer, "sources.json"))
    with open(os.path.join(clips, "plan.txt"), encoding="utf-8") as f:
        files = [line.split("\t")[0] for line in f if line.strip()]
    with open(os.path.join(out, "manifest.txt"), "w", encoding="utf-8") as manifest:
        for name in files:
            output = name[:-4] + " handbrake.mp4"
            result = subprocess.run([handbrake, "-i", os.path.join(clips, name), "-o", os.path.join(out, output),
                                     "-e", "x264", "-E", "av_aac", "--encoder-preset", "ultrafast"],
                                    capture_output=True, stdin=subprocess.DEVNULL)
            with open(os.path.join(out, output + ".console.txt"), "wb") as f:
                f.write(result.stdout + result.stderr)
            manifest.write("%s\t%s\t%d\t%d\n" % (output, name, MPEG4, result.returncode))
    return peer


def main(argv):
    if len(argv) < 3 or argv[1] not in ("make", "measure", "table", "peer"):
        print(__doc__)
        return 2
    try:
        if argv[1] == "make":
            which = argv[3] if len(argv) > 3 else "linux"
            if which not in SETS:
                print("sets: " + " ".join(SETS))
                return 2
            make(argv[2], which)
            return 0
        if argv[1] == "peer":
            return 0 if measure(run_peer(argv[2]), strict=False, peer=True) else 1
        groups = tuple(argv[3:])
        if any(g not in GROUPS for g in groups):
            print("groups: " + " ".join(GROUPS))
            return 2
        return 0 if measure(argv[2], groups, strict=argv[1] == "measure") else 1
    except Failure as e:
        print("FAIL", e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
