#!/usr/bin/env python3
"""Draws the program's artwork from one set of shapes, at every scale a
screen shows it:

- the logo, 340 x 61 RGBA at 100 % (logo.png), and its variant for dark
  window backgrounds (logo_dark.png), each drawn again at 125, 150, 175 and
  200 % (logo_150.png, logo_dark_200.png...);
- the installer's pictures (installer/): the welcome and finish pages' side
  picture, 164 x 314 at 100 % (welcome.png), and the page header's,
  150 x 57 (header.png), at the same five scales;
- the main icon with 32 x 32 and 16 x 16 32-bit images (flickwright.ico);
- the desktop icon for Linux at the icon theme's sizes (icons/NxN.png) and
  as a vector drawing of the same shapes (icons/scalable.svg).

A picture at a larger scale is drawn anew with its shapes scaled, never
stretched from a smaller one; its size is the 100 % size scaled and rounded
as the window scales its layout (half a pixel up). Shapes are sampled 4 x 4
times per pixel for smooth edges. Only the standard library is used. Run it
from any folder; it writes beside itself:
    python3 resources/make_artwork.py

The installer's compiler wants its pictures as BMP files; it makes them from
the PNG pictures with
    python3 resources/make_artwork.py --installer-bitmaps FOLDER
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis
# The scales the pictures are drawn at, in per cent: Windows' display scaling
# steps; 200 % is also a desktop at twice the pixels.
PERCENTS = (100, 125, 150, 175, 200)

# Lower-case letters on a 5 x 9 grid (rows 0-6 above the baseline, 7-8 below).
GLYPHS = {
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#....", ".....", "....."],
    "l": ["##...", ".#...", ".#...", ".#...", ".#...", ".#...", ".##..", ".....", "....."],
    "i": [".#...", ".....", "##...", ".#...", ".#...", ".#...", ".##..", ".....", "....."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#....", ".###.", ".....", "....."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", ".....", "....."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."],
    "r": [".....", ".....", "#.##.", "##...", "#....", "#....", "#....", ".....", "....."],
    "g": [".....", ".....", ".####", "#...#", "#...#", ".####", "....#", "#...#", ".###."],
    "h": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#...", "..##.", ".....", "....."],
}
WIDTHS = {"l": 3, "i": 3, "t": 4, "r": 4, "F": 5, "c": 4, "k": 4}


def rounded_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


FRAME_TOP, FRAME_BOTTOM = (52, 94, 150), (24, 44, 82)
ARROW_LEFT, ARROW_RIGHT = (255, 196, 64), (240, 120, 30)


def emblem_geometry(size, ox=0.0, oy=0.0):
    """The emblem's parts: the film holes (rectangles) and the arrow
    (a triangle), for a frame of the given size placed at ox, oy."""
    s = float(size)
    hole_w, hole_h = s * 0.09, s * 0.07
    holes = []
    n = 4 if size >= 24 else 3
    for i in range(n):
        hx = ox + s * 0.14 + i * (s * 0.72 - hole_w) / (n - 1)
        for hy in (oy + s * 0.06, oy + s * 0.94 - hole_h):
            holes.append((hx, hy, hx + hole_w, hy + hole_h))
    tri = ((ox + s * 0.36, oy + s * 0.28), (ox + s * 0.36, oy + s * 0.72), (ox + s * 0.74, oy + s * 0.50))
    return s, holes, tri


def emblem(size, ox=0.0, oy=0.0):
    """Shape functions of the emblem (a film frame with a flick arrow) of the
    given size, placed at ox, oy. Each gives a colour at a point or None."""
    s, holes, tri = emblem_geometry(size, ox, oy)
    hole_w, hole_h = s * 0.09, s * 0.07

    def frame(x, y):
        if not rounded_rect(x, y, ox, oy, ox + s, oy + s, s * 0.16):
            return None
        for (a, b, c, d) in holes:
            if rounded_rect(x, y, a, b, c, d, min(hole_w, hole_h) * 0.3):
                return None
        t = (y - oy) / s
        top, bottom = FRAME_TOP, FRAME_BOTTOM
        return tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3)) + (255,)

    def arrow(x, y):
        if not in_triangle(x, y, *tri):
            return None
        t = (x - tri[0][0]) / (tri[2][0] - tri[0][0] + 1e-9)
        a, b = ARROW_LEFT, ARROW_RIGHT
        return tuple(int(a[k] + (b[k] - a[k]) * t) for k in range(3)) + (255,)

    return [frame, arrow]


def text_shapes(text, ox, oy, cell):
    """Shape functions of the word drawn with the grid font, in cells of
    more than a pixel."""
    assert cell > 1
    cells = []
    x = ox
    for ch in text:
        rows = GLYPHS[ch]
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                if v == "#":
                    cells.append((x + c * cell, oy + r * cell))
        x += (WIDTHS.get(ch, 5) + 1) * cell
    rad = cell * 0.3
    # The cells lie on a grid of the cell's size: a point can only touch the
    # cells of its own grid place and of the places around it.
    grid = {}
    for (cx, cy) in cells:
        grid.setdefault((round((cx - ox) / cell), round((cy - oy) / cell)), []).append((cx, cy))

    def lookup(px, py, colour):
        gx = int((px - ox) // cell)
        gy = int((py - oy) // cell)
        for i in (gx - 1, gx, gx + 1):
            for j in (gy - 1, gy, gy + 1):
                for (cx, cy) in grid.get((i, j), ()):
                    # Cells overlap slightly so that strokes join smoothly.
                    if cx - 1 <= px <= cx + cell + 1 and cy - 1 <= py <= cy + cell + 1:
                        if rounded_rect(px, py, cx - 0.6, cy - 0.6, cx + cell + 0.6, cy + cell + 0.6, rad):
                            return colour
        return None

    width = x - ox - cell
    return lookup, width


def scaled(value, percent):
    """A size at a scale, rounded as the window rounds its layout."""
    return (value * percent + 50) // 100


def render(width, height, layers, percent=100):
    """Composites layers (functions of x, y giving RGBA or None), sampled
    SS x SS times per pixel, into straight-alpha RGBA rows. The layers are
    drawn in their own units, which are pixels at 100 %: at another scale
    each sample is taken where it lies in those units."""
    pixels = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    if percent != 100:
                        x = x * 100 / percent
                        y = y * 100 / percent
                    col = (0.0, 0.0, 0.0, 0.0)
                    for layer in layers:
                        c = layer(x, y)
                        if c is None:
                            continue
                        a = c[3] / 255.0
                        col = (c[0] * a + col[0] * (1 - a), c[1] * a + col[1] * (1 - a),
                               c[2] * a + col[2] * (1 - a), a + col[3] * (1 - a))
                    for k in range(4):
                        acc[k] += col[k]
            n = SS * SS
            a = acc[3] / n
            if a <= 0:
                row += bytes(4)
            else:
                row += bytes((min(255, int(acc[0] / n / a + 0.5)), min(255, int(acc[1] / n / a + 0.5)),
                              min(255, int(acc[2] / n / a + 0.5)), min(255, int(a * 255 + 0.5))))
        pixels.append(bytes(row))
    return pixels


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + r for r in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def ico_image(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    pixels = b"".join(bytes(v for i in range(0, len(r), 4) for v in (r[i + 2], r[i + 1], r[i], r[i + 3]))
                      for r in reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_stride * size)


def write_ico(path, images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        blobs.append(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


def rounded_rect_path(x0, y0, x1, y1, r):
    """An SVG path of a rounded rectangle, drawn clockwise."""
    return ("M%.3f %.3fH%.3fA%.3f %.3f 0 0 1 %.3f %.3fV%.3fA%.3f %.3f 0 0 1 %.3f %.3fH%.3f"
            "A%.3f %.3f 0 0 1 %.3f %.3fV%.3fA%.3f %.3f 0 0 1 %.3f %.3fZ" %
            (x0 + r, y0, x1 - r, r, r, x1, y0 + r, y1 - r, r, r, x1 - r, y1, x0 + r,
             r, r, x0, y1 - r, y0 + r, r, r, x0 + r, y0))


def write_svg(path, size):
    """The emblem as a vector drawing: the same shapes and colours as the
    pictures, the holes cut out of the frame (even-odd filling)."""
    s, holes, tri = emblem_geometry(size)
    hole_r = min(s * 0.09, s * 0.07) * 0.3
    frame = rounded_rect_path(0, 0, s, s, s * 0.16) + "".join(rounded_rect_path(*h, hole_r) for h in holes)
    arrow = "M%.3f %.3fL%.3f %.3fL%.3f %.3fZ" % (tri[0] + tri[1] + tri[2])

    def rgb(c):
        return "#%02x%02x%02x" % c
    svg = (
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
        '<defs>\n'
        '<linearGradient id="frame" x1="0" y1="0" x2="0" y2="%d" gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>\n'
        '<linearGradient id="arrow" x1="%.3f" y1="0" x2="%.3f" y2="0" gradientUnits="userSpaceOnUse">'
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>\n'
        '</defs>\n'
        '<path fill="url(#frame)" fill-rule="evenodd" d="%s"/>\n'
        '<path fill="url(#arrow)" d="%s"/>\n'
        '</svg>\n' % (size, size, size, size, size, rgb(FRAME_TOP), rgb(FRAME_BOTTOM), tri[0][0], tri[2][0],
                       rgb(ARROW_LEFT), rgb(ARROW_RIGHT), frame, arrow))
    with open(path, "w") as f:
        f.write(svg)


def picture_name(base, percent):
    """logo.png at 100 %, logo_150.png at 150 %."""
    stem, ext = os.path.splitext(base)
    return base if percent == 100 else "%s_%d%s" % (stem, percent, ext)


def write_scales(folder, base, width, height, layers):
    """The picture drawn at every scale."""
    for percent in PERCENTS:
        write_png(os.path.join(folder, picture_name(base, percent)), scaled(width, percent),
                  scaled(height, percent), render(scaled(width, percent), scaled(height, percent), layers, percent))


def wordmark(ink, shadow, tx, ty, cell, rule_y, rule_height):
    """The word with its shadow and the orange rule under it, at tx, ty."""
    word, word_width = text_shapes("Flickwright", 0, 0, cell)

    def text(x, y):
        return word(x - tx, y - ty, ink)

    def text_shadow(x, y):
        return word(x - tx - 1.5, y - ty - 1.5, shadow)

    def rule(x, y):
        if rounded_rect(x, y, tx, rule_y, tx + word_width, rule_y + rule_height, rule_height / 2):
            t = (x - tx) / max(1, word_width)
            return (int(240 + 15 * t), int(120 + 76 * t), int(30 + 34 * t), 230)
        return None
    return text_shadow, text, rule, word_width


def installer_pictures(folder):
    """The installer's pictures, opaque: the welcome and finish pages' side
    picture (the size Modern UI asks for, 164 x 314 at 100 %), the emblem
    and the word on a light sky over the page's white, and the header's
    (150 x 57), the emblem at its right on the header's white."""
    width, height = 164, 314
    sky_top, sky_bottom = (238, 243, 250), (200, 214, 234)

    def sky(x, y):
        t = min(max(y / height, 0.0), 1.0)
        return tuple(int(sky_top[k] + (sky_bottom[k] - sky_top[k]) * t) for k in range(3)) + (255,)

    cell = 2.5
    _, word_width = text_shapes("Flickwright", 0, 0, cell)
    tx, ty = (width - word_width) / 2, 176
    text_shadow, text, rule, _ = wordmark((30, 52, 88, 255), (0, 0, 0, 50), tx, ty, cell, ty + 25, 2.5)
    layers = [sky] + emblem(96, (width - 96) / 2, 60) + [text_shadow, text, rule]
    write_scales(folder, "welcome.png", width, height, layers)

    width, height = 150, 57

    def white(x, y):
        return (255, 255, 255, 255)
    write_scales(folder, "header.png", width, height, [white] + emblem(45, width - 45 - 6, 6))


def main():
    width, height = 340, 61
    cell = 4
    tx, ty = 70, 10

    # The same drawing in two inks: the dark wordmark for light window
    # backgrounds, a light one (its shadow kept) for dark themes, where the
    # dark one almost vanishes.
    for name, ink in (("logo.png", (30, 52, 88, 255)), ("logo_dark.png", (226, 234, 246, 255))):
        text_shadow, text, rule, _ = wordmark(ink, (0, 0, 0, 80), tx, ty, cell, 53, 3)
        write_scales(HERE, name, width, height, [text_shadow] + emblem(56, 4, 2.5) + [text, rule])

    installer = os.path.join(HERE, "installer")
    os.makedirs(installer, exist_ok=True)
    installer_pictures(installer)

    images = []
    for size in (32, 16):
        images.append((size, ico_image(size, render(size, size, emblem(size - 0.5, 0.25, 0.25)))))
    write_ico(os.path.join(HERE, "flickwright.ico"), images)

    # The desktop icon: the icon theme's usual sizes and a vector drawing.
    icons = os.path.join(HERE, "icons")
    os.makedirs(icons, exist_ok=True)
    for size in (16, 24, 32, 48, 64, 128, 256):
        write_png(os.path.join(icons, "%dx%d.png" % (size, size)), size, size,
                  render(size, size, emblem(size - 0.5, 0.25, 0.25)))
    write_svg(os.path.join(icons, "scalable.svg"), 256)


def read_png(path):
    """The rows of an RGBA picture this script wrote (every row unfiltered)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            if (depth, colour) != (8, 6):
                raise ValueError("%s is not 8-bit RGBA" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    if any(raw[y * stride] != 0 for y in range(height)):
        raise ValueError("%s was not written by this script" % path)
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def write_bmp(path, width, height, rows):
    """An opaque picture as a 24-bit BMP, bottom-up, as Windows loads it."""
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        if any(row[i] != 255 for i in range(3, len(row), 4)):
            raise ValueError("%s would lose its transparency" % path)
        line = bytes(v for i in range(0, len(row), 4) for v in (row[i + 2], row[i + 1], row[i]))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels)


def installer_bitmaps(folder):
    """Every installer picture as a BMP file in folder. The installer stores
    each file's time: under SOURCE_DATE_EPOCH (the downloads' one clock)
    they take that time, so that the installer is the same bytes."""
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(HERE, "installer")
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    for name in sorted(os.listdir(source)):
        if name.endswith(".png"):
            bmp = os.path.join(folder, name[:-4] + ".bmp")
            write_bmp(bmp, *read_png(os.path.join(source, name)))
            if epoch and epoch.isdigit():
                os.utime(bmp, (int(epoch), int(epoch)))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--installer-bitmaps":
        installer_bitmaps(sys.argv[2])
    elif len(sys.argv) == 1:
        main()
    else:
        sys.exit("usage: make_artwork.py [--installer-bitmaps FOLDER]")
