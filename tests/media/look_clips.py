"""Colours and motion as players show them: the clips the front's look tests
convert, and the judgement of what came out, with Debian's FFmpeg.

    look_clips.py make DIR      the clips into DIR/clips, and an empty DIR/out
    look_clips.py measure DIR   every output DIR/out/manifest.txt names
                                ("OUTPUT<TAB>CLIP<TAB>FORMAT INDEX" lines),
                                judged by its clip; prints the table

Colour clips hold a grid of patches (6 x 5). The first four rows are everyday
colours and greys; the fifth is saturated primaries in the SDR clips, and in
the HDR clips a grey ramp of highlights above reference white (1 to 4.9 times
203 cd/m2). Each output is decoded as players decode it: by its matrix tag
where it has one, else by its size (BT.709 above 576 lines, BT.601 at or
below); DVD, VCD and PSP files also as their devices decode them, always as
BT.601. Each patch is compared with the colour it was made from in CIEDE2000.

Motion clips hold a white bar that moves 24 pixels to the right in every
field. A progressive output must show it once, whole, in every frame: no
comb (even and odd lines with the bar in different places) and no ghost
(the bar twice, at partial brightness). A DVD must stay interlaced: each
field whole on its own, the two fields at different moments in the order the
stream flags.

Exit status: 0 passed, 1 failed.
"""
import json
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys

# The clips: name, file, kind, what it is.
CLIPS = [
    ("BT.709 tagged", "bt709 tagged.mov", "colour"),
    ("BT.709 untagged", "bt709 untagged.mov", "colour"),
    ("full range", "full range.mov", "colour"),
    ("BT.601 SD", "bt601 sd.mov", "colour"),
    ("HLG 10-bit", "hlg.mov", "hdr"),
    ("PQ 10-bit", "pq.mov", "hdr"),
    ("1080i top first", "1080i.mov", "motion"),
    ("DV, field order said", "dv said.mov", "motion"),
    ("DV, nothing said", "dv unsaid.mov", "motion"),
    ("DV PAL", "dv pal.mov", "motion"),
    ("1080p 59.94", "1080p60.mov", "progressive"),
]

FORMAT_NAMES = ["MPEG4", "DivX", "DVD (NTSC)", "DVD (PAL)", "VCD (NTSC)", "VCD (PAL)", "Xvid", "PSP"]
DVD = (2, 3)
PSP = 7
BT601_DEVICES = (2, 3, 4, 5, 7)

COLUMNS, ROWS = 6, 5
EVERYDAY = [(115, 82, 68), (194, 150, 130), (98, 122, 157), (87, 108, 67), (133, 128, 177), (103, 189, 170),
            (214, 126, 44), (80, 91, 166), (193, 90, 99), (94, 60, 108), (157, 188, 64), (224, 163, 46),
            (56, 61, 150), (70, 148, 73), (175, 54, 60), (231, 199, 31), (187, 86, 149), (8, 133, 161),
            (243, 243, 242), (200, 200, 200), (160, 160, 160), (122, 122, 121), (85, 85, 85), (52, 52, 52)]
PRIMARIES = [(235, 20, 20), (20, 235, 20), (20, 20, 235), (20, 235, 235), (235, 20, 235), (235, 235, 20)]
WHITE = 18  # the index of the brightest everyday patch
# Highlights over reference white in the HDR clips' fifth row.
RAMP = [1.0, 1.5, 2.0, 3.0, 4.0, 4.9]
REFERENCE_WHITE = 203.0
# The linear light the HDR clips are drawn in is divided by this, so that
# the ramp's top fits a 16-bit picture.
HEADROOM = 5.0

# The HDR clips' light (see hdr_ppm) lifted into BT.2020 with the transfer %s,
# 10-bit.
HDR_LIFT = ("zscale=min=gbr:rin=pc:tin=linear:pin=bt709:npl=%g:p=bt2020:m=bt2020nc:r=tv:t=%%s,format=yuv420p10le"
            % (REFERENCE_WHITE * HEADROOM))


def fields(size, bar, span, y, mode, order, rate="60000/1001"):
    """Fields from a picture at the field rate (59.94p, or 50p for PAL) of a
    bar moving 24 pixels a frame: the top field from one frame and the
    bottom from the next (or the other way round for bottom first)."""
    return ("color=black:s=%s:r=%s:d=1.2[bg];color=white:s=%s:r=%s[bar];"
            "[bg][bar]overlay=x='mod(n*24,%d)':y=%d:shortest=1,format=yuv444p,tinterlace=mode=%s,setfield=%s"
            % (size, rate, bar, rate, span, y, mode, order))


DV_FIELDS = fields("720x480", "40x280", 660, 100, "interleave_bottom", "bff")
DV_PAL_FIELDS = fields("720x576", "40x330", 660, 120, "interleave_bottom", "bff", rate="50")

# Limits, in CIEDE2000.
SDR_MEAN, SDR_WORST = 2.0, 4.0
HDR_MEAN, HDR_WORST = 4.0, 8.0
HDR_WHITE_LIGHTNESS = 80.0


class Failure(Exception):
    pass


def ffmpeg(*args, data=None):
    result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + list(args),
                            input=data, capture_output=True)
    if result.returncode != 0:
        raise Failure("ffmpeg %s: %s" % (" ".join(args), result.stderr.decode(errors="replace").strip()))
    return result.stdout


# ---------------------------------------------------------------- colour science

def display_light(v):
    """What a BT.709 display shows for the signal v (0..1): BT.1886's curve,
    as zimg reads BT.709 pictures."""
    return v ** 2.4


def srgb_to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab(rgb):
    r, g, b = (srgb_to_linear(c) for c in rgb)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    cb = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    g = 0.5 * (1 - math.sqrt(cb ** 7 / (cb ** 7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1 = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0
    h2 = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0
    dl, dc = l2 - l1, c2p - c1p
    if c1p * c2p == 0:
        dh = 0
    elif abs(h2 - h1) <= 180:
        dh = h2 - h1
    elif h2 - h1 > 180:
        dh = h2 - h1 - 360
    else:
        dh = h2 - h1 + 360
    dhh = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lb, cbp = (l1 + l2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hb = h1 + h2
    elif abs(h1 - h2) <= 180:
        hb = (h1 + h2) / 2
    elif h1 + h2 < 360:
        hb = (h1 + h2 + 360) / 2
    else:
        hb = (h1 + h2 - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hb - 30)) + 0.24 * math.cos(math.radians(2 * hb)) +
         0.32 * math.cos(math.radians(3 * hb + 6)) - 0.20 * math.cos(math.radians(4 * hb - 63)))
    dth = 30 * math.exp(-((hb - 275) / 25) ** 2)
    rc = 2 * math.sqrt(cbp ** 7 / (cbp ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (lb - 50) ** 2 / math.sqrt(20 + (lb - 50) ** 2)
    sc = 1 + 0.045 * cbp
    sh = 1 + 0.015 * cbp * t
    rt = -math.sin(math.radians(2 * dth)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dhh / sh) ** 2 + rt * (dc / sc) * (dhh / sh))


# ---------------------------------------------------------------- clips

def patches(hdr):
    return EVERYDAY + ([None] * COLUMNS if hdr else PRIMARIES)


def grid_picture(width, height, cell):
    """A binary PPM picture of the patch grid: cell(index) gives a patch's
    sample values (0..maxval)."""
    row_bytes = []
    for r in range(ROWS):
        line = b"".join(cell(r * COLUMNS + min(x * COLUMNS // width, COLUMNS - 1)) for x in range(width))
        row_bytes.append(line)
    return b"".join(row_bytes[min(y * ROWS // height, ROWS - 1)] for y in range(height))


def sdr_ppm(width, height):
    colours = patches(False)
    cells = [bytes(c) for c in colours]
    return b"P6 %d %d 255\n" % (width, height) + grid_picture(width, height, lambda i: cells[i])


def hdr_ppm(width, height):
    """Linear light over HEADROOM x reference white, 16 bits: the everyday
    patches as BT.709 pictures show them, and the ramp."""
    cells = []
    for i in range(COLUMNS * ROWS):
        if i < len(EVERYDAY):
            light = [display_light(c / 255.0) for c in EVERYDAY[i]]
        else:
            light = [RAMP[i - len(EVERYDAY)]] * 3
        cells.append(struct.pack(">3H", *(min(65535, round(v / HEADROOM * 65535)) for v in light)))
    return b"P6 %d %d 65535\n" % (width, height) + grid_picture(width, height, lambda i: cells[i])


def make_colour_clips(folder):
    w, h = 1920, 1080
    picture = os.path.join(folder, "patches.ppm")

    def still(ppm, *args):
        """Half a second of the picture `ppm`, converted by `args`."""
        with open(picture, "wb") as f:
            f.write(ppm)
        ffmpeg("-loop", "1", "-framerate", "25", "-i", picture, "-frames:v", "12", *args)

    sdr = sdr_ppm(w, h)
    x264 = ["-c:v", "libx264", "-preset", "ultrafast", "-qp", "4"]
    to709 = "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"

    def tags(matrix, primaries, transfer, colour_range):
        return ["-colorspace", matrix, "-color_primaries", primaries, "-color_trc", transfer,
                "-color_range", colour_range]

    still(sdr, "-vf", to709, *x264, *tags("bt709", "bt709", "bt709", "tv"), os.path.join(folder, "bt709 tagged.mov"))
    still(sdr, "-vf", to709, *x264, os.path.join(folder, "bt709 untagged.mov"))
    still(sdr, "-vf", "scale=out_color_matrix=bt709:out_range=pc,format=yuvj420p", *x264,
          *tags("bt709", "bt709", "bt709", "pc"), os.path.join(folder, "full range.mov"))
    still(sdr_ppm(720, 480), "-vf", "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", *x264,
          *tags("smpte170m", "smpte170m", "smpte170m", "tv"), os.path.join(folder, "bt601 sd.mov"))
    # HDR: the same patches at 203 cd/m2 for SDR white, BT.2020, 10-bit
    # HEVC as phones write it; the PQ clip carries its light levels in the
    # stream (where phones put them), which FFmpeg's listing does not show.
    hdr = hdr_ppm(w, h)
    for name, transfer, extra in (("hlg.mov", "arib-std-b67", ""),
                                  ("pq.mov", "smpte2084",
                                   ":hdr10=1:max-cll=1000,400:master-display="
                                   "G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50)")):
        still(hdr, "-vf", HDR_LIFT % transfer, "-c:v", "libx265", "-x265-params",
              "log-level=error:preset=ultrafast:qp=4" + extra, "-tag:v", "hvc1",
              *tags("bt2020nc", "bt2020", transfer, "tv"), os.path.join(folder, name))
    os.remove(picture)


def make_hlg_phone(path):
    """An HLG phone movie filmed upright, as phones write it: the patch grid
    drawn upright (1080x1920), stored turned a quarter (1920x1080) with a
    quarter turn in its rotation matrix."""
    folder = os.path.dirname(path)
    picture = path + ".ppm"
    flat = path + ".flat.mov"
    with open(picture, "wb") as f:
        f.write(hdr_ppm(1080, 1920))
    ffmpeg("-loop", "1", "-framerate", "25", "-i", picture, "-frames:v", "12", "-vf",
           HDR_LIFT % "arib-std-b67" + ",transpose=clock", "-c:v", "libx265", "-x265-params",
           "log-level=error:preset=ultrafast:qp=4", "-tag:v", "hvc1", "-colorspace", "bt2020nc", "-color_primaries",
           "bt2020", "-color_trc", "arib-std-b67", "-color_range", "tv", flat)
    ffmpeg("-i", flat, "-c", "copy", "-metadata:s:v:0", "rotate=90", path)
    for leftover in (picture, flat):
        os.remove(leftover)
    return folder


def make_dv(path):
    """A DV movie as a camcorder tape comes in: 720x480, bottom field first
    (the bar of the motion clips)."""
    ffmpeg("-filter_complex", DV_FIELDS, "-c:v", "dvvideo", "-pix_fmt", "yuv411p", "-field_order", "bb", path)


def expect_colours(path, fmt, hdr=True):
    """Raises Failure unless the patches of `path` (a conversion into format
    index `fmt`) are right as its players and devices decode them."""
    stream = video_stream(path)
    faults = [judge_colours(path, hdr, player_matrix(stream))[2], judge_tags(stream, fmt)]
    if fmt in BT601_DEVICES:
        faults.append(judge_colours(path, hdr, "bt601")[2])
    fault = "; ".join(f for f in faults if f)
    if fault:
        raise Failure("%s: %s" % (path, fault))


def expect_motion(path, fmt):
    """Raises Failure unless the bar moves whole through `path`."""
    seen, fault = judge_motion(path, fmt)
    if fault:
        raise Failure("%s: %s" % (path, fault))
    return seen


def make_motion_clips(folder):
    ffmpeg("-filter_complex", fields("1920x1080", "60x480", 1800, 300, "interleave_top", "tff"),
           "-c:v", "libx264", "-preset", "ultrafast", "-flags", "+ildct+ilme", "-x264-params", "tff=1",
           "-pix_fmt", "yuv420p", os.path.join(folder, "1080i.mov"))
    make_dv(os.path.join(folder, "dv said.mov"))
    # A progressive movie at a rate a PSP cannot play.
    ffmpeg("-filter_complex", "color=black:s=1920x1080:r=60000/1001:d=1.2[bg];color=white:s=60x480:r=60000/1001[bar];"
           "[bg][bar]overlay=x='mod(n*24,1800)':y=300:shortest=1", "-c:v", "libx264", "-preset", "ultrafast",
           "-pix_fmt", "yuv420p", os.path.join(folder, "1080p60.mov"))
    # A European camcorder's tape: 25 frames of 50 fields, bottom first.
    ffmpeg("-filter_complex", DV_PAL_FIELDS, "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-field_order", "bb",
           os.path.join(folder, "dv pal.mov"))
    # Through a raw DV stream, so that the movie has no field atom at all.
    raw = os.path.join(folder, "dv.dv")
    ffmpeg("-filter_complex", DV_FIELDS, "-c:v", "dvvideo", "-pix_fmt", "yuv411p", "-f", "dv", raw)
    ffmpeg("-f", "dv", "-i", raw, "-c", "copy", os.path.join(folder, "dv unsaid.mov"))
    os.remove(raw)


def make(folder):
    clips, out = os.path.join(folder, "clips"), os.path.join(folder, "out")
    for path in (clips, out):
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
    make_colour_clips(clips)
    make_motion_clips(clips)


# ---------------------------------------------------------------- reading outputs

def video_stream(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,field_order,color_space,color_primaries,color_transfer,color_range,"
                          "pix_fmt", "-of", "json", path], capture_output=True, text=True)
    streams = json.loads(out.stdout or "{}").get("streams") or []
    if not streams:
        raise Failure("%s: no video stream" % path)
    return streams[0]


def player_matrix(stream):
    """The matrix a player decodes with: the tag, else the size rule."""
    tag = stream.get("color_space", "unknown")
    if tag in ("bt709",):
        return "bt709"
    if tag in ("smpte170m", "bt470bg"):
        return "bt601"
    return "bt709" if stream["height"] > 576 else "bt601"


def decoded_patches(path, matrix, full_range=False, width=384):
    """The patch grid's colours as `matrix` decodes the third frame: the
    picture found inside its black bars, each patch sampled at its middle."""
    stream = video_stream(path)
    height = max(2, round(width * stream["height"] / stream["width"] / 2) * 2)
    rgb = ffmpeg("-i", path, "-vf",
                 "select=eq(n\\,2),scale=%d:%d:flags=area:in_color_matrix=%s:in_range=%s,format=rgb24"
                 % (width, height, matrix, "pc" if full_range else "tv"),
                 "-frames:v", "1", "-f", "rawvideo", "-")
    if len(rgb) < width * height * 3:
        raise Failure("%s: no frame decoded" % path)

    def pixel(x, y):
        o = (y * width + x) * 3
        return rgb[o:o + 3]

    lit_rows = [y for y in range(height) if any(max(pixel(x, y)) > 30 for x in range(0, width, 3))]
    lit_cols = [x for x in range(width) if any(max(pixel(x, y)) > 30 for y in range(0, height, 3))]
    if not lit_rows or not lit_cols:
        raise Failure("%s: the picture is black" % path)
    top, bottom, left, right = lit_rows[0], lit_rows[-1] + 1, lit_cols[0], lit_cols[-1] + 1
    cw, ch = (right - left) / COLUMNS, (bottom - top) / ROWS
    colours = []
    for i in range(COLUMNS * ROWS):
        r, c = divmod(i, COLUMNS)
        cx, cy = left + (c + 0.5) * cw, top + (r + 0.5) * ch
        box = [(x, y) for y in range(int(cy - ch * 0.2), int(cy + ch * 0.2) + 1)
               for x in range(int(cx - cw * 0.2), int(cx + cw * 0.2) + 1)]
        sums = [0, 0, 0]
        for x, y in box:
            for k, v in enumerate(pixel(x, y)):
                sums[k] += v
        colours.append(tuple(s / len(box) for s in sums))
    return colours


def judge_colours(path, hdr, matrix):
    """Mean and worst CIEDE2000, and what is wrong ("" when nothing)."""
    got = decoded_patches(path, matrix)
    wanted = patches(hdr)
    compared = [(ciede2000(lab(w), lab(g)), i) for i, (w, g) in enumerate(zip(wanted, got)) if w is not None]
    mean = sum(d for d, _ in compared) / len(compared)
    worst, worst_at = max(compared)
    most_mean, most_worst = (HDR_MEAN, HDR_WORST) if hdr else (SDR_MEAN, SDR_WORST)
    faults = []
    if mean > most_mean:
        faults.append("mean %.1f > %.1f" % (mean, most_mean))
    if worst > most_worst:
        faults.append("patch %d off by %.1f > %.1f" % (worst_at, worst, most_worst))
    if hdr:
        white = lab(got[WHITE])[0]
        if white < HDR_WHITE_LIGHTNESS:
            faults.append("white dimmed to L* %.0f" % white)
        ramp = [lab(g)[0] for g in got[len(EVERYDAY):]]
        if any(b <= a for a, b in zip(ramp, ramp[1:])) or ramp[-1] - ramp[0] < 2:
            faults.append("highlights flattened: L* %s" % " ".join("%.1f" % v for v in ramp))
    return mean, worst, "; ".join(faults)


def judge_tags(stream, fmt):
    faults = []
    if stream.get("color_transfer") in ("smpte2084", "arib-std-b67") or "2020" in "%s %s %s" % (
            stream.get("color_space"), stream.get("color_primaries"), stream.get("color_transfer")):
        faults.append("HDR or BT.2020 tags on %s" % stream.get("pix_fmt"))
    if fmt in BT601_DEVICES and "bt709" in (stream.get("color_space"), stream.get("color_primaries"),
                                            stream.get("color_transfer")):
        faults.append("BT.709 tags")
    if stream.get("color_range") == "pc":
        faults.append("full range")
    return "; ".join(faults)


def judge_psp(path):
    """What a PSP could not play: more than 30 frames a second, or MPEG-4
    beyond the Simple Profile (B-frames)."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=profile,has_b_frames,avg_frame_rate", "-of", "json", path],
                         capture_output=True, text=True)
    stream = json.loads(out.stdout or "{}").get("streams", [{}])[0]
    num, _, den = stream.get("avg_frame_rate", "0/1").partition("/")
    rate = int(num) / int(den or 1) if int(den or 1) else 0
    faults = []
    if rate > 30.01:
        faults.append("%.2f frames a second" % rate)
    if stream.get("profile") != "Simple Profile" or stream.get("has_b_frames", 0):
        faults.append("%s with %s B-frames" % (stream.get("profile"), stream.get("has_b_frames")))
    return "; ".join(faults)


def gray_frames(path, width, height, first=4, count=8):
    # Each decoded frame once: a raw output would otherwise repeat the first
    # frame selected to fill the time before it.
    data = ffmpeg("-i", path, "-vf", "select=gte(n\\,%d)" % first, "-fps_mode", "passthrough", "-frames:v", str(count),
                  "-f", "rawvideo", "-pix_fmt", "gray", "-")
    size = width * height
    return [data[i * size:(i + 1) * size] for i in range(len(data) // size)]


LUMA_BLACK, LUMA_WHITE = 16, 235
# Each byte of a line as 1 where it is lit (brighter than halfway) or half
# bright (between a quarter and three quarters), else 0: counted at C speed.
LIT = bytes(1 if v > (LUMA_BLACK + LUMA_WHITE) / 2 else 0 for v in range(256))
HALF = bytes(1 if LUMA_BLACK + 0.25 * (LUMA_WHITE - LUMA_BLACK) < v < LUMA_BLACK + 0.75 * (LUMA_WHITE - LUMA_BLACK) else 0 for v in range(256))


def bar_rows(rows):
    """How the bar sits in these picture lines: the median jump of its left
    edge from line to line (a comb), the median count of half-bright pixels
    in a line (a ghost), and its left edge."""
    lit = [r.translate(LIT) for r in rows]
    lines = [(flags, r) for flags, r in zip(lit, rows) if 1 in flags][2:-2]
    if len(lines) < 4:
        return None
    edges = [flags.index(1) for flags, _ in lines]
    partial = [r.translate(HALF).count(1) for _, r in lines]
    jumps = [abs(a - b) for a, b in zip(edges, edges[1:])]
    return statistics.median(jumps), statistics.median(partial), statistics.median(edges)


def judge_motion(path, fmt, progressive=False):
    """What the frames show ("clean", "combed", "ghosted", ...) and what is
    wrong ("" when nothing). A progressive source's DVD is judged as a
    progressive picture."""
    stream = video_stream(path)
    w, h = stream["width"], stream["height"]
    order = stream.get("field_order", "unknown")
    combs, ghosts, field_combs, field_ghosts, apart, ahead = [], [], [], [], [], []
    for frame in gray_frames(path, w, h):
        rows = [frame[y * w:(y + 1) * w] for y in range(h)]
        whole = bar_rows(rows)
        top, bottom = bar_rows(rows[0::2]), bar_rows(rows[1::2])
        if not whole or not top or not bottom:
            continue
        combs.append(whole[0])
        ghosts.append(whole[1])
        field_combs += [top[0], bottom[0]]
        field_ghosts += [top[1], bottom[1]]
        apart.append(abs(top[2] - bottom[2]))
        # The bar moves right: the field shown first is the one behind.
        ahead.append("top" if top[2] > bottom[2] else "bottom")
    if not combs:
        return "no bar", "the bar is not found"
    comb, ghost = statistics.median(combs), statistics.median(ghosts)
    if fmt not in DVD or progressive:
        if comb > 2:
            return "combed", "combed (lines %.0f px apart)" % comb
        if ghost > 4:
            return "ghosted", "ghosted (%.0f half-bright px a line)" % ghost
        return "clean", ""
    faults = []
    if order not in ("tt", "bb", "tb", "bt"):
        faults.append("flagged %s" % order)
    if statistics.median(field_combs) > 2 or statistics.median(field_ghosts) > 4:
        faults.append("fields not whole")
    if statistics.median(apart) < 3:
        faults.append("both fields show one moment")
    second = max(set(ahead), key=ahead.count)
    if order in ("tt", "tb") and second != "bottom" or order in ("bb", "bt") and second != "top":
        faults.append("fields shown in the wrong order")
    return ("interlaced %s" % order if not faults else "bad"), "; ".join(faults)


def measure(folder):
    out = os.path.join(folder, "out")
    manifest = os.path.join(out, "manifest.txt")
    if not os.path.exists(manifest):
        raise Failure("no %s: the conversions did not run" % manifest)
    kinds = {file: (name, kind) for name, file, kind in CLIPS}
    cells, failures, checks = {}, [], 0
    with open(manifest, encoding="utf-8") as f:
        entries = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for output, clip, fmt in entries:
        fmt = int(fmt)
        name, kind = kinds[clip]
        path = os.path.join(out, output)
        stream = video_stream(path)
        faults = []
        if kind in ("motion", "progressive"):
            cell, fault = judge_motion(path, fmt, kind == "progressive")
            faults.append(fault)
        else:
            hdr = kind == "hdr"
            mean, worst, fault = judge_colours(path, hdr, player_matrix(stream))
            faults.append(fault)
            if fmt in BT601_DEVICES and player_matrix(stream) != "bt601":
                faults.append(judge_colours(path, hdr, "bt601")[2])
            faults.append(judge_tags(stream, fmt))
            cell = "%.1f/%.1f" % (mean, worst)
        if fmt == PSP:
            faults.append(judge_psp(path))
        fault = "; ".join(f for f in faults if f)
        checks += 1
        if fault:
            failures.append("%s to %s: %s" % (name, FORMAT_NAMES[fmt], fault))
            cell += " !"
        cells[(name, fmt)] = cell
    formats = sorted({int(e[2]) for e in entries})
    print("%-22s" % "source \\ format" + "".join(" %-14s" % FORMAT_NAMES[f] for f in formats))
    for name, _, kind in CLIPS:
        if any((name, f) in cells for f in formats):
            print("%-22s" % name + "".join(" %-14s" % cells.get((name, f), "-") for f in formats))
    print("(colour: mean/worst CIEDE2000 as players decode; motion: what the frames show; ! marks a fault)")
    for f in failures:
        print("FAIL", f)
    print("%d of %d outputs right" % (checks - len(failures), checks))
    return not failures


def main(argv):
    if len(argv) != 3 or argv[1] not in ("make", "measure"):
        print(__doc__)
        return 2
    try:
        if argv[1] == "make":
            make(argv[2])
            return 0
        return 0 if measure(argv[2]) else 1
    except Failure as e:
        print("FAIL", e)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
