"""Pictures the end-to-end tests compare what a window shows with, on both
platforms: the program's own PNG drawings read back, the X screen as a
screenshot, and how far one is from the other."""
import struct
import subprocess
import zlib

from harness import Failure, check


def read_png(path):
    """Decodes an 8-bit RGBA PNG (colour type 6) into (width, height, rows of
    RGBA bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    idat = b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
            if depth != 8 or colour != 6:
                raise Failure("%s is not 8-bit RGBA" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def resized(rows, width, height):
    """Rows of RGBA scaled to width x height by taking the nearest pixel: what
    a picture stretched without smoothing looks like."""
    old_height, old_width = len(rows), len(rows[0]) // 4
    out = []
    for y in range(height):
        row = rows[min(old_height - 1, y * old_height // height)]
        out.append(b"".join(row[4 * (x * old_width // width):4 * (x * old_width // width) + 4] for x in range(width)))
    return out


class Screen:
    """An RGB screenshot of a whole X screen."""

    def __init__(self, display):
        out = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
        parts = out.split(maxsplit=4)
        check(parts[0] == b"P6", "screenshot is no PPM")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


def drawn_difference(screen, x0, y0, rows, back=None):
    """How far the screen at x0, y0 is from a picture (rows of RGBA, as
    read_png gives them) blended onto the colour back (opaque pictures need
    none): the mean difference per colour channel, 0 to 255, and how many of
    the picture's pixels are mostly opaque."""
    diff = 0
    opaque = 0
    for y, row in enumerate(rows):
        for x in range(len(row) // 4):
            r, g, b, a = row[4 * x:4 * x + 4]
            want = (r, g, b) if back is None else [(v * a + bk * (255 - a)) / 255 for v, bk in zip((r, g, b), back)]
            got = screen.pixel(x0 + x, y0 + y)
            diff += sum(abs(p - q) for p, q in zip(got, want))
            opaque += a > 128
    return diff / (len(rows) * (len(rows[0]) // 4) * 3), opaque
