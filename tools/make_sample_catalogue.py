#!/usr/bin/env python3
"""Draws the sample catalogue of the program: clip-art, backgrounds and decorative frames.

Every picture is drawn here from simple shapes (nothing is copied from anywhere), at print
resolution:
  - clip-art as Windows metafiles (placeable WMF): filled polygons without a background, so a
    picture on a coloured card shows only its shapes and prints sharp at any size;
  - backgrounds as PNG files of 1092 x 660 pixels (305 dots per inch on a 91 x 55 mm card),
    with a palette of at most 256 colours where the picture allows it;
  - decorative frames as 1-bit PNG files of the same size (black frame lines on the near-white
    0xFEFEFE that the frames draw transparent, so that they can be recoloured).
The album lists for the packer are written beside them.

    tools/make_sample_catalogue.py OUTPUT-FOLDER

writes OUTPUT-FOLDER/ILLUST/... and OUTPUT-FOLDER/FRAME/...; tools/make_sample_catalogue.sh
then packs them with quorvi_pack.
"""
import math
import os
import struct
import sys
import zlib

# ---- Files ------------------------------------------------------------------------------------


def _png_chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def _write_png(path, width, height, depth, colour_type, raw_rows, palette=None):
    raw = b"".join(b"\x00" + r for r in raw_rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += _png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0,
                                          0))
    if palette is not None:
        png += _png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    png += _png_chunk(b"IDAT", zlib.compress(raw, 9))
    png += _png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b) tuples. Written with a palette when it has at most 256
    colours, else as 24-bit RGB."""
    colours = {}
    for row in pixels:
        for p in row:
            if p not in colours:
                colours[p] = len(colours)
                if len(colours) > 256:
                    break
        if len(colours) > 256:
            break
    if len(colours) <= 256:
        rows = [bytes(colours[p] for p in row) for row in pixels]
        _write_png(path, width, height, 8, 3, rows, list(colours))
    else:
        rows = [bytes(c for p in row for c in p) for row in pixels]
        _write_png(path, width, height, 8, 2, rows)


def write_png1(path, width, height, bits):
    """bits(x, y) -> 1 for a frame line (palette entry 0, black), 0 for the near-white paper
    (entry 1)."""
    rows = []
    for y in range(height):
        row = bytearray((width + 7) // 8)
        for x in range(width):
            if not bits(x, y):
                row[x >> 3] |= 0x80 >> (x & 7)
        rows.append(bytes(row))
    _write_png(path, width, height, 1, 3, rows, [(0, 0, 0), (0xFE, 0xFE, 0xFE)])


class Metafile:
    """A placeable Windows metafile of filled polygons without outlines, drawn in a square of
    UNITS x UNITS logical units that is SIZE_INCH inches wide."""

    UNITS = 4000
    SIZE_INCH = 160 / 96.0  # the size the clip-art had as 160-pixel pictures at 96 dpi

    def __init__(self):
        self.records = []
        self.layers = []  # (colour, polygons)

    def fill(self, polygons, colour):
        self.layers.append((tuple(int(round(c)) for c in colour), polygons))

    def _record(self, function, *words):
        self.records.append(struct.pack("<IH", 3 + len(words), function) +
                            b"".join(struct.pack("<H", w & 0xFFFF) for w in words))

    def data(self):
        n = self.UNITS
        self.records = []
        self._record(0x0103, 8)           # map mode: anisotropic
        self._record(0x020B, 0, 0)        # window origin (y, x)
        self._record(0x020C, n, n)        # window extent (y, x)
        self._record(0x0106, 2)           # polygon fill mode: winding
        self._record(0x02FA, 5, 0, 0, 0, 0)  # pen: PS_NULL, in slot 0
        self._record(0x012D, 0)
        # Brushes take the lowest free slot: 1 and 2 by turns, the previous one deleted once
        # the new one is selected.
        for i, (colour, polygons) in enumerate(self.layers):
            r, g, b = colour
            slot = 1 + i % 2
            self._record(0x02FC, 0, (g << 8) | r, b, 0)  # solid brush, COLORREF 0x00bbggrr
            self._record(0x012D, slot)
            if i:
                self._record(0x01F0, 3 - slot)
            for poly in polygons:
                pts = [(int(round(u * n)), int(round(v * n))) for u, v in poly]
                self._record(0x0324, len(pts), *[c for p in pts for c in p])
        self.records.append(struct.pack("<IH", 3, 0))
        body = b"".join(self.records)
        words = (18 + len(body)) // 2
        biggest = max(len(r) for r in self.records) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 3, biggest, 0)
        inch = int(round(n / self.SIZE_INCH))
        place = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, n, n, inch, 0)
        checksum = 0
        for (w,) in struct.iter_unpack("<H", place[:20]):
            checksum ^= w
        return place + struct.pack("<H", checksum) + header + body

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.data())


class Canvas:
    """An RGB picture shaded pixel by pixel."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = None

    def shade(self, colour_at):
        self.px = [[tuple(int(max(0, min(255, round(c))))
                          for c in colour_at(x / (self.w - 1), y / (self.h - 1)))
                    for x in range(self.w)] for y in range(self.h)]

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


# ---- Shapes -----------------------------------------------------------------------------------
# Every shape is a list of polygons (lists of (u, v) points, u and v 0..1 across the picture);
# overlapping polygons of one fill make their union.

STEPS = 144  # points of a whole circle


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    pts = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        a, b = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + a * c - b * s, cy + a * s + b * c))
    return [pts]


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def arc(cx, cy, r, a0, a1, steps):
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / steps),
             cy + r * math.sin(a0 + (a1 - a0) * i / steps)) for i in range(steps + 1)]


def upper_ring(cx, cy, r0, r1):
    """The half of a ring above its centre."""
    return [arc(cx, cy, r1, math.pi, 2 * math.pi, STEPS // 2) +
            arc(cx, cy, r0, 2 * math.pi, math.pi, STEPS // 2)]


def polygon(points):
    return [list(points)]


def rect(x0, y0, x1, y1):
    return [[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]]


def star_points(cx, cy, r0, r1, n, turn=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r0
        a = turn + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, turn=-math.pi / 2):
    return [(cx + r * math.cos(turn + 2 * math.pi * i / n), cy + r * math.sin(turn + 2 * math.pi * i / n))
            for i in range(n)]


def any_of(*shapes):
    return [p for s in shapes for p in s]


def crescent(cx, cy, r, hx, hy, hr):
    """The disc (cx, cy, r) without the disc (hx, hy, hr), which cuts its edge."""
    d = math.hypot(hx - cx, hy - cy)
    a = (r * r - hr * hr + d * d) / (2 * d)
    toward = math.atan2(hy - cy, hx - cx)
    half = math.acos(a / r)  # half the angle of the cut arc, seen from (cx, cy)
    outer = arc(cx, cy, r, toward + half, toward + 2 * math.pi - half, STEPS)
    # The cut follows the other circle between the two crossing points, on the side facing
    # (cx, cy).
    p0, p1 = outer[-1], outer[0]
    b0 = math.atan2(p0[1] - hy, p0[0] - hx)
    b1 = math.atan2(p1[1] - hy, p1[0] - hx)
    back = math.atan2(cy - hy, cx - hx)
    # go from b0 to b1 through the direction back
    def norm(t):
        while t < back - math.pi:
            t += 2 * math.pi
        while t > back + math.pi:
            t -= 2 * math.pi
        return t
    inner = arc(hx, hy, hr, norm(b0), norm(b1), STEPS // 2)
    return [outer + inner[1:-1]]


def heart(cx, cy, s):
    """The heart (x^2 + y^2 - 1)^3 <= x^2 y^3, found along rays from its inner point."""
    def f(x, y):
        return (x * x + y * y - 1) ** 3 - x * x * y ** 3

    pts = []
    for i in range(STEPS):
        t = 2 * math.pi * i / STEPS
        dx, dy = math.cos(t), math.sin(t)
        lo, hi = 0.0, 2.0
        for _ in range(40):
            mid = (lo + hi) / 2
            if f(mid * dx, mid * dy) <= 0:
                lo = mid
            else:
                hi = mid
        x, y = lo * dx, lo * dy
        pts.append((cx + x * s, cy - (y - 0.25) * s))
    return [pts]


def thick_line(x0, y0, x1, y1, w):
    """A stroke of width w with round ends."""
    a = math.atan2(y1 - y0, x1 - x0)
    r = w / 2
    return [arc(x1, y1, r, a - math.pi / 2, a + math.pi / 2, 16) +
            arc(x0, y0, r, a + math.pi / 2, a + 3 * math.pi / 2, 16)]


# ---- Clip-art ---------------------------------------------------------------------------------

RED, PINK, ORANGE, YELLOW = (220, 40, 50), (240, 120, 170), (245, 140, 30), (250, 205, 40)
GREEN, DARKGREEN, BLUE, SKY = (60, 170, 70), (30, 110, 50), (40, 90, 200), (110, 180, 240)
PURPLE, BROWN, GREY, BLACK = (140, 70, 180), (130, 80, 40), (150, 150, 160), (30, 30, 30)


def art(draw):
    c = Metafile()
    draw(c)
    return c


def shapes():
    return {
        "star.wmf": art(lambda c: c.fill(polygon(star_points(0.5, 0.53, 0.19, 0.45, 5)), YELLOW)),
        "heart.wmf": art(lambda c: c.fill(heart(0.5, 0.5, 0.36), RED)),
        "circle.wmf": art(lambda c: (c.fill(circle(0.5, 0.5, 0.42), BLUE),
                                     c.fill(circle(0.5, 0.5, 0.3), SKY))),
        "diamond.wmf": art(lambda c: c.fill(polygon([(0.5, 0.06), (0.86, 0.5), (0.5, 0.94),
                                                     (0.14, 0.5)]), GREEN)),
        "triangle.wmf": art(lambda c: c.fill(polygon(regular(0.5, 0.58, 0.46, 3)), ORANGE)),
        "hexagon.wmf": art(lambda c: c.fill(polygon(regular(0.5, 0.5, 0.44, 6, 0)), PURPLE)),
    }


def flower(c, cx, cy, r, petal, centre):
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        c.fill(ellipse(cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * 0.5,
                       r * 0.32, a), petal)
    c.fill(circle(cx, cy, r * 0.28), centre)


def flowers():
    def tulip(c):
        c.fill(rect(0.48, 0.5, 0.52, 0.95), DARKGREEN)
        c.fill(ellipse(0.36, 0.78, 0.14, 0.05, -0.6), GREEN)
        c.fill(any_of(ellipse(0.5, 0.38, 0.2, 0.22),
                      polygon([(0.3, 0.35), (0.36, 0.1), (0.44, 0.3), (0.5, 0.08), (0.56, 0.3),
                               (0.64, 0.1), (0.7, 0.35)])), RED)

    def leaf(c):
        c.fill(ellipse(0.5, 0.48, 0.42, 0.2, -math.pi / 4), GREEN)
        c.fill(thick_line(0.2, 0.78, 0.78, 0.2, 0.025), DARKGREEN)

    def clover(c):
        c.fill(thick_line(0.5, 0.5, 0.62, 0.95, 0.04), DARKGREEN)
        for dx, dy in ((0, -0.17), (0.17, 0), (0, 0.17), (-0.17, 0)):
            c.fill(circle(0.5 + dx, 0.47 + dy, 0.17), GREEN)

    def sunflower(c):
        c.fill(rect(0.48, 0.55, 0.52, 0.97), DARKGREEN)
        c.fill(polygon(star_points(0.5, 0.4, 0.2, 0.36, 12)), YELLOW)
        c.fill(circle(0.5, 0.4, 0.17), BROWN)

    return {
        "flower.wmf": art(lambda c: flower(c, 0.5, 0.5, 0.42, PINK, YELLOW)),
        "tulip.wmf": art(tulip),
        "leaf.wmf": art(leaf),
        "clover.wmf": art(clover),
        "sunflower.wmf": art(sunflower),
    }


def sky():
    def sun(c):
        for i in range(12):
            a = i * math.pi / 6
            c.fill(thick_line(0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a),
                              0.5 + 0.45 * math.cos(a), 0.5 + 0.45 * math.sin(a), 0.05), ORANGE)
        c.fill(circle(0.5, 0.5, 0.25), YELLOW)

    def cloud(c):
        c.fill(any_of(circle(0.32, 0.58, 0.16), circle(0.5, 0.45, 0.22), circle(0.7, 0.57, 0.17),
                      rect(0.32, 0.58, 0.7, 0.74)), GREY)
        c.fill(any_of(circle(0.32, 0.56, 0.13), circle(0.5, 0.44, 0.19), circle(0.7, 0.55, 0.14),
                      rect(0.32, 0.56, 0.7, 0.71)), (235, 240, 250))

    def rainbow(c):
        colours = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]
        for i, col in enumerate(colours):
            r1 = 0.45 - i * 0.05
            c.fill(upper_ring(0.5, 0.75, r1 - 0.05, r1), col)

    return {
        "sun.wmf": art(sun),
        "moon.wmf": art(lambda c: c.fill(crescent(0.5, 0.5, 0.38, 0.65, 0.4, 0.32),
                                         YELLOW)),
        "cloud.wmf": art(cloud),
        "rainbow.wmf": art(rainbow),
        "drop.wmf": art(lambda c: c.fill(any_of(circle(0.5, 0.62, 0.25),
                                                polygon([(0.5, 0.08), (0.73, 0.52), (0.27, 0.52)])),
                                         SKY)),
        "starry.wmf": art(lambda c: [c.fill(polygon(star_points(x, y, r * 0.4, r, 5)), col)
                                     for x, y, r, col in ((0.3, 0.3, 0.18, YELLOW),
                                                          (0.7, 0.45, 0.12, ORANGE),
                                                          (0.4, 0.72, 0.1, YELLOW))]),
    }


def marks():
    def envelope(c):
        c.fill(rect(0.12, 0.25, 0.88, 0.75), BLACK)
        c.fill(rect(0.14, 0.27, 0.86, 0.73), (250, 250, 240))
        c.fill(thick_line(0.14, 0.28, 0.5, 0.55, 0.03), BLACK)
        c.fill(thick_line(0.86, 0.28, 0.5, 0.55, 0.03), BLACK)

    def house(c):
        c.fill(polygon([(0.5, 0.12), (0.9, 0.48), (0.1, 0.48)]), RED)
        c.fill(rect(0.2, 0.46, 0.8, 0.88), (240, 220, 170))
        c.fill(rect(0.43, 0.62, 0.57, 0.88), BROWN)

    def bubble(c):
        c.fill(any_of(ellipse(0.5, 0.42, 0.4, 0.28), polygon([(0.3, 0.6), (0.22, 0.88),
                                                               (0.48, 0.66)])), BLUE)
        for x in (0.35, 0.5, 0.65):
            c.fill(circle(x, 0.42, 0.04), (255, 255, 255))

    def note(c):
        c.fill(ellipse(0.38, 0.74, 0.14, 0.1, -0.4), BLACK)
        c.fill(rect(0.49, 0.15, 0.53, 0.74), BLACK)
        c.fill(polygon([(0.53, 0.15), (0.75, 0.3), (0.75, 0.4), (0.53, 0.27)]), BLACK)

    return {
        "arrow.wmf": art(lambda c: c.fill(polygon([(0.1, 0.4), (0.55, 0.4), (0.55, 0.2), (0.9, 0.5),
                                                   (0.55, 0.8), (0.55, 0.6), (0.1, 0.6)]), BLUE)),
        "check.wmf": art(lambda c: c.fill(any_of(thick_line(0.15, 0.5, 0.4, 0.78, 0.12),
                                                 thick_line(0.4, 0.78, 0.85, 0.22, 0.12)), GREEN)),
        "envelope.wmf": art(envelope),
        "house.wmf": art(house),
        "bubble.wmf": art(bubble),
        "note.wmf": art(note),
    }


# ---- Backgrounds ------------------------------------------------------------------------------

# Backgrounds and frames are drawn in the units of a 364 x 220 picture (the proportions of a
# 91 x 55 mm card) and sampled SCALE times finer.
BW, BH = 364, 220
SCALE = 3
PW, PH = BW * SCALE, BH * SCALE  # 1092 x 660 pixels: 305 dots per inch on the card


def mix(a, b, t):
    """a to b; t is rounded to 256 steps, so that a gradient keeps to a palette."""
    t = round(max(0.0, min(1.0, t)) * 255) / 255
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(colour_at):
    c = Canvas(PW, PH)
    c.shade(colour_at)
    return c


def patterns():
    cream, mint, rose, ice = (255, 248, 225), (215, 240, 220), (250, 220, 230), (220, 235, 250)
    return {
        "stripes.png": background(lambda u, v: mint if int(u * BW / 18) % 2 else (245, 252, 245)),
        "dots.png": background(lambda u, v: rose if ((u * BW) % 24 - 12) ** 2 + ((v * BH) % 24 - 12) ** 2
                               < 30 else (255, 245, 248)),
        "checker.png": background(lambda u, v: ice if (int(u * BW / 20) + int(v * BH / 20)) % 2
                                  else (250, 252, 255)),
        "waves.png": background(lambda u, v: (180, 215, 245) if math.sin(u * 18 + math.sin(v * 40) * 0.8)
                                > 0.6 else cream),
    }


def gradients():
    return {
        "skyblue.png": background(lambda u, v: mix((90, 150, 230), (235, 245, 255), v)),
        "sunset.png": background(lambda u, v: mix((250, 200, 120), (200, 90, 140), u)),
        "pastel.png": background(lambda u, v: mix((255, 255, 240), (200, 230, 210),
                                                  min(1.0, math.hypot(u - 0.5, (v - 0.5) * BH / BW) * 1.8))),
        "diagonal.png": background(lambda u, v: mix((240, 240, 250), (170, 180, 220), (u + v) / 2)),
    }


# ---- Frames -----------------------------------------------------------------------------------


# A frame is a test of a point (x, y) of the 364 x 220 picture, 0 <= x <= BW, 0 <= y <= BH.


def edge_distance(x, y):
    return min(x, y, BW - x, BH - y)


def frame_simple(x, y):
    return edge_distance(x, y) < 8


def frame_double(x, y):
    d = edge_distance(x, y)
    return d < 4 or 9 <= d < 11


def frame_rounded(x, y):
    r = 28
    cx = min(max(x, r), BW - r)
    cy = min(max(y, r), BH - r)
    if cx != x and cy != y:  # in a corner: the ring of the rounding
        return r - 7 <= math.hypot(x - cx, y - cy) <= r
    return edge_distance(x, y) < 7


def frame_dotted(x, y):
    d = edge_distance(x, y)
    if d >= 14:
        return False
    along = x if min(y, BH - y) == d else y
    return ((along % 16) - 8) ** 2 + (d - 7) ** 2 <= 25


def frame_corners(x, y):
    def corner(a, b):
        return (a < 60 and b < 6) or (b < 60 and a < 6) or (10 <= a < 40 and 10 <= b < 13) or \
            (10 <= b < 40 and 10 <= a < 13)

    return corner(x, y) or corner(BW - x, y) or corner(x, BH - y) or corner(BW - x, BH - y)


def frame_wave(x, y):
    edge = 9 + 4 * math.sin(x / 7.0)
    side = 9 + 4 * math.sin(y / 7.0)
    return y < edge or BH - y < edge or x < side or BW - x < side


FRAMES = {
    "simple.png": frame_simple,
    "double.png": frame_double,
    "rounded.png": frame_rounded,
    "dotted.png": frame_dotted,
    "corners.png": frame_corners,
    "wave.png": frame_wave,
}


def fine(frame):
    """A frame sampled at the centres of the pixels of the finer picture."""
    return lambda x, y: frame((x + 0.5) / SCALE, (y + 0.5) / SCALE)


# ---- The catalogue ----------------------------------------------------------------------------


def save_all(folder, pictures):
    os.makedirs(folder, exist_ok=True)
    for name, canvas in pictures.items():
        canvas.save(os.path.join(folder, name))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    illust = os.path.join(out, "ILLUST")
    save_all(os.path.join(illust, "shapes"), shapes())
    save_all(os.path.join(illust, "nature", "flowers"), flowers())
    save_all(os.path.join(illust, "nature", "sky"), sky())
    save_all(os.path.join(illust, "marks"), marks())
    frame = os.path.join(out, "FRAME")
    save_all(os.path.join(frame, "bkg", "pattern"), patterns())
    save_all(os.path.join(frame, "bkg", "gradient"), gradients())
    frames = os.path.join(frame, "frames")
    os.makedirs(frames, exist_ok=True)
    for name, bits in FRAMES.items():
        write_png1(os.path.join(frames, name), PW, PH, fine(bits))
    with open(os.path.join(out, "illust-albums.txt"), "w", encoding="utf-8") as f:
        f.write("図形,,shapes\n自然,花,nature\\flowers\n自然,空,nature\\sky\n記号,,marks\n")
    with open(os.path.join(out, "bkg-albums.txt"), "w", encoding="utf-8") as f:
        f.write("背景,模様,bkg\\pattern\n背景,グラデーション,bkg\\gradient\n")
    with open(os.path.join(out, "frame-albums.txt"), "w", encoding="utf-8") as f:
        f.write("飾り枠,,frames\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
