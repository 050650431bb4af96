#!/usr/bin/env python3
"""Writes the figure-parts library data/Quorvi3.pts: our own ready-made outline figures.

Format (archive encoding, little endian): string "VeskParts", DWORD version 1, DWORD count
(1..255), then per figure: string name, DWORD type (1 Bezier curve, 0 polygon), DWORD closed,
DWORD point count, count x (int32 x, int32 y) in a 256 x 256 box (y down).

Closed polygons repeat their first point at the end. Closed curves hold 3n + 4 points (anchor k at
3k, its segment's controls at 3k + 1 and 3k + 2, the closing segment's controls at 3n + 1 and
3n + 2, a copy of anchor 0 at 3n + 3); open curves 3n + 1.

Usage: make_figure_parts.py [output]  (default: data/Quorvi3.pts next to this folder)
"""
import math
import os
import struct
import sys

K = 0.5522847498  # circle control-point factor


def archive_string(s):
    b = s.encode("ascii")
    assert len(b) < 255
    return bytes([len(b)]) + b


def rnd(pts):
    return [(int(round(x)), int(round(y))) for x, y in pts]


def poly(points, closed=True):
    pts = list(points)
    if closed:
        pts.append(pts[0])
    return (0, 1 if closed else 0, rnd(pts))


def regular(n, r=110, cx=128, cy=128, start=-90.0, inner=None):
    pts = []
    m = 2 * n if inner else n
    for i in range(m):
        a = math.radians(start + 360.0 * i / m)
        rr = (r * inner if (inner and i % 2) else r)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def smooth_closed(anchors, tension=1.0):
    """A closed curve through anchors (Catmull-Rom turned into cubic segments)."""
    n = len(anchors)
    out = []
    for k in range(n):
        p0, p1, p2, p3 = anchors[k - 1], anchors[k], anchors[(k + 1) % n], anchors[(k + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        out += [p1, c1, c2]
    out.append(anchors[0])
    return (1, 1, rnd(out))  # n anchors: 3(n-1) + 4 points


def smooth_open(anchors):
    n = len(anchors)
    out = [anchors[0]]
    for k in range(n - 1):
        p0 = anchors[max(k - 1, 0)]
        p1, p2 = anchors[k], anchors[k + 1]
        p3 = anchors[min(k + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        out += [c1, c2, p2]
    return (1, 0, rnd(out))  # 3(n-1) + 1 points


def bezier_closed(segments):
    """Closed curve from explicit segments [(anchor, c1, c2[, next anchor]), ...]; the last
    segment closes."""
    out = []
    for seg in segments:
        out += list(seg[:3])
    out.append(segments[0][0])
    return (1, 1, rnd(out))


def ellipse(cx=128, cy=128, rx=110, ry=110):
    kx, ky = rx * K, ry * K
    return bezier_closed([
        ((cx, cy - ry), (cx + kx, cy - ry), (cx + rx, cy - ky)),
        ((cx + rx, cy), (cx + rx, cy + ky), (cx + kx, cy + ry)),
        ((cx, cy + ry), (cx - kx, cy + ry), (cx - rx, cy + ky)),
        ((cx - rx, cy), (cx - rx, cy - ky), (cx - kx, cy - ry)),
    ])


def cloud(lobes=7, cx=128, cy=132, rx=80, ry=58, bulge=1.8):
    """Scalloped outline: lobes bulging out between anchors on an ellipse."""
    anchors = []
    for i in range(lobes):
        a = math.radians(-90 + 360.0 * i / lobes)
        anchors.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    segs = []
    for i in range(lobes):
        p, q = anchors[i], anchors[(i + 1) % lobes]
        c1 = (cx + (p[0] - cx) * bulge * 0.75 + (q[0] - p[0]) * 0.1,
              cy + (p[1] - cy) * bulge * 0.75 + (q[1] - p[1]) * 0.1)
        c2 = (cx + (q[0] - cx) * bulge * 0.75 - (q[0] - p[0]) * 0.1,
              cy + (q[1] - cy) * bulge * 0.75 - (q[1] - p[1]) * 0.1)
        segs.append((p, c1, c2))
    return bezier_closed(segs)


def figures():
    f = []
    f.append(("triangle", poly([(128, 14), (242, 226), (14, 226)])))
    f.append(("right triangle", poly([(20, 20), (236, 236), (20, 236)])))
    f.append(("diamond", poly([(128, 10), (246, 128), (128, 246), (10, 128)])))
    f.append(("pentagon", poly(regular(5))))
    f.append(("hexagon", poly(regular(6, start=0))))
    f.append(("octagon", poly(regular(8, start=22.5))))
    f.append(("trapezoid", poly([(70, 50), (186, 50), (246, 206), (10, 206)])))
    f.append(("parallelogram", poly([(70, 60), (246, 60), (186, 196), (10, 196)])))
    f.append(("star 5", poly(regular(5, r=120, inner=0.38))))
    f.append(("star 6", poly(regular(6, r=120, inner=0.55))))
    f.append(("star 8", poly(regular(8, r=120, inner=0.6))))
    f.append(("burst", poly(regular(16, r=124, inner=0.75))))
    f.append(("arrow right", poly([(10, 88), (150, 88), (150, 30), (246, 128), (150, 226),
                                    (150, 168), (10, 168)])))
    f.append(("arrow left", poly([(246, 88), (106, 88), (106, 30), (10, 128), (106, 226),
                                   (106, 168), (246, 168)])))
    f.append(("arrow up", poly([(88, 246), (88, 106), (30, 106), (128, 10), (226, 106),
                                 (168, 106), (168, 246)])))
    f.append(("double arrow", poly([(10, 128), (70, 50), (70, 96), (186, 96), (186, 50),
                                     (246, 128), (186, 206), (186, 160), (70, 160),
                                     (70, 206)])))
    f.append(("chevron", poly([(20, 30), (150, 30), (236, 128), (150, 226), (20, 226),
                                (106, 128)])))
    f.append(("cross", poly([(90, 10), (166, 10), (166, 90), (246, 90), (246, 166), (166, 166),
                              (166, 246), (90, 246), (90, 166), (10, 166), (10, 90),
                              (90, 90)])))
    f.append(("house", poly([(128, 12), (244, 110), (212, 110), (212, 244), (44, 244), (44, 110),
                              (12, 110)])))
    f.append(("lightning", poly([(150, 6), (60, 140), (118, 140), (88, 250), (200, 100),
                                  (140, 100), (186, 6)])))
    f.append(("tag", poly([(10, 60), (180, 60), (246, 128), (180, 196), (10, 196)])))
    f.append(("ribbon", poly([(10, 70), (246, 70), (206, 128), (246, 186), (10, 186),
                               (50, 128)])))
    f.append(("balloon box", poly([(10, 20), (246, 20), (246, 170), (120, 170), (70, 240),
                                    (80, 170), (10, 170)])))
    f.append(("zigzag", poly([(10, 200), (60, 60), (110, 200), (160, 60), (210, 200),
                               (246, 100)], closed=False)))
    f.append(("steps", poly([(10, 240), (10, 180), (90, 180), (90, 110), (170, 110), (170, 40),
                              (246, 40)], closed=False)))
    # Curves.
    f.append(("circle", ellipse()))
    f.append(("ellipse", ellipse(rx=120, ry=76)))
    f.append(("heart", bezier_closed([
        ((128, 70), (150, 10), (250, 20), (240, 100)),
        ((240, 100), (232, 160), (160, 200), (128, 246)),
        ((128, 246), (96, 200), (24, 160), (16, 100)),
        ((16, 100), (6, 20), (106, 10), (128, 70)),
    ])))
    f.append(("drop", bezier_closed([
        ((128, 8), (150, 60), (220, 120), (220, 164)),
        ((220, 164), (220, 216), (178, 248), (128, 248)),
        ((128, 248), (78, 248), (36, 216), (36, 164)),
        ((36, 164), (36, 120), (106, 60), (128, 8)),
    ])))
    f.append(("leaf", bezier_closed([
        ((20, 236), (30, 100), (110, 20), (236, 20)),
        ((236, 20), (236, 140), (160, 236), (20, 236)),
    ])))
    f.append(("egg", smooth_closed([(128, 10), (214, 110), (190, 220), (128, 246), (66, 220),
                                     (42, 110)])))
    f.append(("cloud", cloud()))
    f.append(("moon", bezier_closed([
        ((150, 10), (60, 20), (10, 80), (10, 128)),
        ((10, 128), (10, 200), (70, 246), (150, 246)),
        ((150, 246), (90, 210), (70, 170), (70, 128)),
        ((70, 128), (70, 80), (100, 30), (150, 10)),
    ])))
    flower = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        r = 118 if i % 2 == 0 else 58
        flower.append((128 + r * math.cos(a), 128 + r * math.sin(a)))
    f.append(("flower", smooth_closed(flower, tension=1.6)))
    f.append(("blob", smooth_closed([(60, 40), (170, 20), (240, 90), (200, 170), (230, 230),
                                      (120, 236), (30, 200), (40, 120)])))
    f.append(("shield", bezier_closed([
        ((20, 20), (90, 40), (166, 40), (236, 20)),
        ((236, 20), (240, 140), (200, 210), (128, 246)),
        ((128, 246), (56, 210), (16, 140), (20, 20)),
    ])))
    f.append(("round balloon", smooth_closed([(128, 16), (220, 40), (246, 110), (210, 170),
                                              (130, 190), (80, 246), (86, 184), (30, 160),
                                              (10, 100), (50, 36)], tension=1.0)))
    f.append(("wave", smooth_open([(10, 128), (70, 60), (128, 128), (186, 196), (246, 128)])))
    f.append(("s curve", (1, 0, rnd([(40, 50), (120, 0), (230, 60), (128, 128), (26, 196),
                                      (136, 256), (216, 206)]))))
    f.append(("arch", smooth_open([(10, 240), (40, 80), (128, 16), (216, 80), (246, 240)])))
    spiral = []
    for i in range(12):
        a = math.radians(40 * i)
        r = 12 + 9.5 * i
        spiral.append((128 + r * math.cos(a), 128 + r * math.sin(a)))
    f.append(("spiral", smooth_open(spiral)))
    return f


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Quorvi3.pts")
    figs = figures()
    data = archive_string("VeskParts") + struct.pack("<II", 1, len(figs))
    for name, (kind, closed, pts) in figs:
        n = len(pts)
        if kind == 1:
            assert (closed and n >= 7 and (n - 4) % 3 == 0) or \
                (not closed and n >= 4 and (n - 1) % 3 == 0), name
        data += archive_string(name) + struct.pack("<III", kind, closed, n)
        for x, y in pts:
            assert 0 <= x <= 256 and 0 <= y <= 256, name
            data += struct.pack("<ii", x, y)
    with open(out, "wb") as fh:
        fh.write(data)
    print(f"{len(figs)} figures, {len(data)} bytes -> {out}")


if __name__ == "__main__":
    main()
