#!/usr/bin/env python3
"""Draws the sample catalogue of the program: clip-art, backgrounds and decorative frames.

Every picture is drawn here from simple shapes (nothing is copied from anywhere). Clip-art and
backgrounds are written as PNG files, the frames as 1-bit Windows bitmaps (black frame lines on
the near-white 0xFEFEFE that the frames draw transparent, so that they can be recoloured).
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


def write_png(path, width, height, rows):
    """rows: list of bytes objects of width * 3 RGB bytes."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_bmp1(path, width, height, bits):
    """bits(x, y) -> 1 for a frame line (palette entry 0, black), 0 for the paper."""
    stride = ((width + 31) // 32) * 4
    body = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(width):
            if not bits(x, y):  # index 1: the near-white paper
                row[x >> 3] |= 0x80 >> (x & 7)
        body += row
    palette = struct.pack("<4B", 0, 0, 0, 0) + struct.pack("<4B", 0xFE, 0xFE, 0xFE, 0)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(body), 2835, 2835, 2, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + bytes(body))


# ---- Drawing ----------------------------------------------------------------------------------


class Canvas:
    """An RGB picture drawn with coverage tests at 2 x 2 samples per pixel."""

    def __init__(self, width, height, colour=(255, 255, 255)):
        self.w, self.h = width, height
        self.px = [[list(colour) for _ in range(width)] for _ in range(height)]

    def fill(self, inside, colour, box=None):
        """inside(u, v) with u, v in 0..1 of the picture; box limits the pixels tried."""
        x0, y0, x1, y1 = box or (0, 0, 1, 1)
        for y in range(max(0, int(y0 * self.h) - 1), min(self.h, int(y1 * self.h) + 2)):
            for x in range(max(0, int(x0 * self.w) - 1), min(self.w, int(x1 * self.w) + 2)):
                hits = 0
                for sy in (0.25, 0.75):
                    for sx in (0.25, 0.75):
                        if inside((x + sx) / self.w, (y + sy) / self.h):
                            hits += 1
                if hits:
                    p = self.px[y][x]
                    a = hits / 4.0
                    for i in range(3):
                        p[i] = p[i] * (1 - a) + colour[i] * a

    def shade(self, colour_at):
        for y in range(self.h):
            for x in range(self.w):
                self.px[y][x] = list(colour_at(x / (self.w - 1), y / (self.h - 1)))

    def rows(self):
        return [bytes(int(max(0, min(255, round(c)))) for p in row for c in p) for row in self.px]

    def save(self, path):
        write_png(path, self.w, self.h, self.rows())


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda u, v: r0 * r0 <= (u - cx) ** 2 + (v - cy) ** 2 <= r1 * r1


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)

    def inside(u, v):
        du, dv = u - cx, v - cy
        a, b = du * c + dv * s, -du * s + dv * c
        return (a / rx) ** 2 + (b / ry) ** 2 <= 1

    return inside


def polygon(points):
    def inside(u, v):
        n, hit = len(points), False
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > v) != (y2 > v) and u < (x2 - x1) * (v - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit

    return inside


def rect(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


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


def any_of(*tests):
    return lambda u, v: any(t(u, v) for t in tests)


def minus(a, b):
    return lambda u, v: a(u, v) and not b(u, v)


def heart(cx, cy, s):
    def inside(u, v):
        x, y = (u - cx) / s, -(v - cy) / s + 0.25
        return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0

    return inside


def thick_line(x0, y0, x1, y1, w):
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        return (u - x0 - t * dx) ** 2 + (v - y0 - t * dy) ** 2 <= (w / 2) ** 2

    return inside


# ---- Clip-art ---------------------------------------------------------------------------------

ART = 160
RED, PINK, ORANGE, YELLOW = (220, 40, 50), (240, 120, 170), (245, 140, 30), (250, 205, 40)
GREEN, DARKGREEN, BLUE, SKY = (60, 170, 70), (30, 110, 50), (40, 90, 200), (110, 180, 240)
PURPLE, BROWN, GREY, BLACK = (140, 70, 180), (130, 80, 40), (150, 150, 160), (30, 30, 30)


def art(draw):
    c = Canvas(ART, ART)
    draw(c)
    return c


def shapes():
    return {
        "star.png": art(lambda c: c.fill(polygon(star_points(0.5, 0.53, 0.19, 0.45, 5)), YELLOW)),
        "heart.png": art(lambda c: c.fill(heart(0.5, 0.5, 0.36), RED)),
        "circle.png": art(lambda c: (c.fill(circle(0.5, 0.5, 0.42), BLUE),
                                     c.fill(circle(0.5, 0.5, 0.3), SKY))),
        "diamond.png": art(lambda c: c.fill(polygon([(0.5, 0.06), (0.86, 0.5), (0.5, 0.94),
                                                     (0.14, 0.5)]), GREEN)),
        "triangle.png": art(lambda c: c.fill(polygon(regular(0.5, 0.58, 0.46, 3)), ORANGE)),
        "hexagon.png": art(lambda c: c.fill(polygon(regular(0.5, 0.5, 0.44, 6, 0)), PURPLE)),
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
        "flower.png": art(lambda c: flower(c, 0.5, 0.5, 0.42, PINK, YELLOW)),
        "tulip.png": art(tulip),
        "leaf.png": art(leaf),
        "clover.png": art(clover),
        "sunflower.png": art(sunflower),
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
            c.fill(lambda u, v, r1=r1: v <= 0.75 and ring(0.5, 0.75, r1 - 0.05, r1)(u, v), col)

    return {
        "sun.png": art(sun),
        "moon.png": art(lambda c: c.fill(minus(circle(0.5, 0.5, 0.38), circle(0.65, 0.4, 0.32)),
                                         YELLOW)),
        "cloud.png": art(cloud),
        "rainbow.png": art(rainbow),
        "drop.png": art(lambda c: c.fill(any_of(circle(0.5, 0.62, 0.25),
                                                polygon([(0.5, 0.08), (0.73, 0.52), (0.27, 0.52)])),
                                         SKY)),
        "starry.png": art(lambda c: [c.fill(polygon(star_points(x, y, r * 0.4, r, 5)), col)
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
        "arrow.png": art(lambda c: c.fill(polygon([(0.1, 0.4), (0.55, 0.4), (0.55, 0.2), (0.9, 0.5),
                                                   (0.55, 0.8), (0.55, 0.6), (0.1, 0.6)]), BLUE)),
        "check.png": art(lambda c: c.fill(any_of(thick_line(0.15, 0.5, 0.4, 0.78, 0.12),
                                                 thick_line(0.4, 0.78, 0.85, 0.22, 0.12)), GREEN)),
        "envelope.png": art(envelope),
        "house.png": art(house),
        "bubble.png": art(bubble),
        "note.png": art(note),
    }


# ---- Backgrounds ------------------------------------------------------------------------------

BW, BH = 364, 220


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(colour_at):
    c = Canvas(BW, BH)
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


def frame_simple(x, y):
    return x < 8 or y < 8 or x >= BW - 8 or y >= BH - 8


def frame_double(x, y):
    d = min(x, y, BW - 1 - x, BH - 1 - y)
    return d < 4 or 9 <= d < 11


def frame_rounded(x, y):
    r = 28
    cx = min(max(x, r), BW - 1 - r)
    cy = min(max(y, r), BH - 1 - r)
    dist = math.hypot(x - cx, y - cy)
    outside = dist > r and (x < r or x > BW - 1 - r) and (y < r or y > BH - 1 - r)
    if outside:
        return False
    d = min(x, y, BW - 1 - x, BH - 1 - y)
    if (x < r or x > BW - 1 - r) and (y < r or y > BH - 1 - r):
        return r - 7 <= dist <= r
    return d < 7


def frame_dotted(x, y):
    d = min(x, y, BW - 1 - x, BH - 1 - y)
    if d >= 14:
        return False
    along = x if min(y, BH - 1 - y) == d else y
    return ((along % 16) - 8) ** 2 + (d - 7) ** 2 <= 25


def frame_corners(x, y):
    def corner(a, b):
        return (a < 60 and b < 6) or (b < 60 and a < 6) or (10 <= a < 40 and 10 <= b < 13) or \
            (10 <= b < 40 and 10 <= a < 13)

    return corner(x, y) or corner(BW - 1 - x, y) or corner(x, BH - 1 - y) or \
        corner(BW - 1 - x, BH - 1 - y)


def frame_wave(x, y):
    edge = 9 + 4 * math.sin(x / 7.0)
    side = 9 + 4 * math.sin(y / 7.0)
    return y < edge or BH - 1 - y < edge or x < side or BW - 1 - x < side


FRAMES = {
    "simple.bmp": frame_simple,
    "double.bmp": frame_double,
    "rounded.bmp": frame_rounded,
    "dotted.bmp": frame_dotted,
    "corners.bmp": frame_corners,
    "wave.bmp": frame_wave,
}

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
        write_bmp1(os.path.join(frames, name), BW, BH, bits)
    with open(os.path.join(out, "illust-albums.txt"), "w", encoding="utf-8") as f:
        f.write("図形,,shapes\n自然,花,nature\\flowers\n自然,空,nature\\sky\n記号,,marks\n")
    with open(os.path.join(out, "bkg-albums.txt"), "w", encoding="utf-8") as f:
        f.write("背景,模様,bkg\\pattern\n背景,グラデーション,bkg\\gradient\n")
    with open(os.path.join(out, "frame-albums.txt"), "w", encoding="utf-8") as f:
        f.write("飾り枠,,frames\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
