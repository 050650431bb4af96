#!/usr/bin/env python3
"""Writes the program's paper catalogue and media lists into data/:

  QUORVI3.VLI   paper definitions of the stocks the program offers
  DEFAULT.VLI   the starting set of user sheets (used while the user has none of their own)
  MEDIADATA.DAI printer media table
  ROLLPAP.DAI   roll papers
  PHOTOPAP.DAI  photo papers

All files are code page 932 with CR LF line ends. Lengths in QUORVI3.VLI are tenths of a
millimetre (unit 2); DEFAULT.VLI keeps millimetres (unit 0), as the user-sheet editor does.
Layouts are centred on the sheet unless a margin is given. Entries that are not a maker's
published product are generic stocks named by their layout (maker "汎用").

Run from the source tree:  python3 tools/make_paper_catalogue.py
"""

import os
import sys

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

A4 = (2100, 2970)
A5 = (1480, 2100)
B5 = (1820, 2570)
POSTCARD = (1000, 1480)
DOUBLE_POSTCARD = (1480, 2000)

# Paper size codes of SheetType.
SIZE_A4, SIZE_A5, SIZE_B5, SIZE_POSTCARD, SIZE_DOUBLE, SIZE_FREE = 2, 3, 5, 6, 7, 0

GENERIC = "汎用"

BANNER = [
    ";=============================================;",
    ";      カルセトニア 用紙定義ファイル          ;",
    ";                   TOVAN SYSTEMS Inc.        ;",
    ";=============================================;",
]


def num(v):
    return "%.3f" % v


def grid(count, size, total, gap=0.0, margin=None):
    """Positions of count cells of size with gap between them, centred in total (or from
    margin)."""
    used = count * size + (count - 1) * gap
    start = (total - used) / 2 if margin is None else margin
    return [start + i * (size + gap) for i in range(count)]


class Paper:
    def __init__(self, group, company, product, use, surfaces, kind, size_code, sheet,
                 unit=2, landscape=0):
        self.group, self.company, self.product = group, company, product
        self.use, self.surfaces = use, surfaces
        self.kind, self.size_code, self.sheet = kind, size_code, sheet
        self.unit, self.landscape = unit, landscape
        self.blocks = []   # (shape, w, h, columns, rows, calibre, decos)
        self.labels = []   # (shape, w, h, x, y, calibre, decos)
        self.decos = []    # (kind, x1, y1, x2, y2) of the sheet

    def block(self, shape, w, h, cols, rows, calibre=0.0, decos=()):
        self.blocks.append((shape, w, h, cols, rows, calibre, list(decos)))
        return self

    def grid(self, w, h, ncols, nrows, hgap=0.0, vgap=0.0, left=None, top=None, shape=0,
             calibre=0.0, decos=()):
        W, H = self.sheet
        return self.block(shape, w, h, grid(ncols, w, W, hgap, left), grid(nrows, h, H, vgap, top),
                          calibre, decos)

    def free(self, shape, w, h, x, y, calibre=0.0, decos=()):
        self.labels.append((shape, w, h, x, y, calibre, list(decos)))
        return self

    def deco(self, kind, x1, y1, x2, y2):
        self.decos.append((kind, x1, y1, x2, y2))
        return self

    def rects(self):
        for shape, w, h, cols, rows, _, _ in self.blocks:
            for y in rows:
                for x in cols:
                    yield (x, y, x + w, y + h)
        for shape, w, h, x, y, _, _ in self.labels:
            yield (x, y, x + w, y + h)

    def check(self):
        W, H = self.sheet
        eps = 1e-6
        kind_ok = {1: self.blocks and not self.labels, 2: self.labels and not self.blocks,
                   0: not self.blocks and not self.labels}
        assert kind_ok[self.kind], (self.product, "layout does not match its kind")
        for l, t, r, b in self.rects():
            assert -eps <= l and -eps <= t and r <= W + eps and b <= H + eps, \
                (self.company, self.product, (l, t, r, b), self.sheet)
        cells = list(self.rects())
        for i, a in enumerate(cells):
            for b in cells[i + 1:]:
                apart = min(a[2], b[2]) - max(a[0], b[0]) <= eps or \
                    min(a[3], b[3]) - max(a[1], b[1]) <= eps
                assert apart, (self.company, self.product, "labels overlap", a, b)
        for k, x1, y1, x2, y2 in self.decos:
            for x, y in ((x1, y1), (x2, y2)):
                assert -eps <= x <= W + eps and -eps <= y <= H + eps, (self.product, "deco")

    def lines(self):
        self.check()
        out = [
            "GroupName = " + self.group,
            "CompanyName = " + self.company,
            "ProductName = " + self.product,
            "SheetUse = " + self.use,
            "SheetSurfaces = " + self.surfaces,
            "SheetType = %d,%d,%d,%d" % (self.unit, self.kind, self.size_code, self.landscape),
            "SheetSize = %s,%s" % (num(self.sheet[0]), num(self.sheet[1])),
        ]
        for shape, w, h, cols, rows, calibre, decos in self.blocks:
            out.append("Fixed = %d,%s,%s" % (shape, num(w), num(h)))
            out.append("FixedHorzPos = " + ", ".join(num(x) for x in cols))
            out.append("FixedVertPos = " + ", ".join(num(y) for y in rows))
            if calibre:
                out.append("CDCaliber = " + num(calibre))
            for d in decos:
                out.append("FixedDeco = %d,%s,%s,%s,%s" % (d[0], *map(num, d[1:])))
        for shape, w, h, x, y, calibre, decos in self.labels:
            out.append("Free = %d,%s,%s" % (shape, num(w), num(h)))
            out.append("FreePos = %s,%s" % (num(x), num(y)))
            if calibre:
                out.append("CDCaliber = " + num(calibre))
            for d in decos:
                out.append("FreeDeco = %d,%s,%s,%s,%s" % (d[0], *map(num, d[1:])))
        for d in self.decos:
            out.append("SheetDeco = %d,%s,%s,%s,%s" % (d[0], *map(num, d[1:])))
        return out


RECT, ELLIPSE, LINE, CD = 0, 1, 2, 3


def catalogue():
    P = []

    # ---- business cards: A4 10-up, 91 x 55 mm, 2 columns x 5 rows, margins 14 / 11 mm ----
    def card10(company, product, use, surfaces):
        return Paper("名刺", company, product, use, surfaces, 1, SIZE_A4, A4) \
            .grid(910, 550, 2, 5, left=140, top=110)

    P.append(card10("ヒサゴ", "BM101S～104S", "名刺 A4 10面 91×55mm", "両面"))
    P.append(card10("キヤノン", "KM-101", "写真名刺 A4 10面 91×55mm", "片面"))
    P.append(card10(GENERIC, "名刺 A4 10面 91×55mm (マイクロミシン)", "名刺", "両面"))
    P.append(Paper("名刺", GENERIC, "名刺 A4 10面 91×55mm (余白付き)", "名刺", "両面", 1,
                   SIZE_A4, A4).grid(910, 550, 2, 5, hgap=100, vgap=50))
    P.append(Paper("名刺", GENERIC, "名刺 A4 8面 91×55mm (角丸)", "名刺", "両面", 1, SIZE_A4,
                   A4).grid(910, 550, 2, 4, hgap=100, vgap=150))
    P.append(Paper("名刺", GENERIC, "名刺 A4 10面 86×50mm", "名刺", "両面", 1, SIZE_A4, A4)
             .grid(860, 500, 2, 5, hgap=100, vgap=50))
    P.append(Paper("名刺", GENERIC, "名刺 ハガキ 2面 91×55mm", "名刺", "両面", 1,
                   SIZE_POSTCARD, POSTCARD).grid(910, 550, 1, 2, vgap=100))
    # Two blocks on one sheet: cards and a strip of small labels beneath.
    P.append(Paper("名刺", GENERIC, "名刺 A4 8面 + ラベル 4面", "名刺・ラベル", "片面", 1,
                   SIZE_A4, A4)
             .grid(910, 550, 2, 4, left=140, top=110)
             .grid(455, 300, 4, 1, left=140, top=2400))
    # Labels placed one by one, each with its own size, on the business-card tab (the paper
    # dialog offers the card papers): two discs, and cards with address and round labels.
    cd_x = (2100 - 1170) / 2
    P.append(Paper("名刺", GENERIC, "CD/DVDラベル A4 2面 (内径41mm)", "CD/DVDラベル", "片面",
                   2, SIZE_A4, A4)
             .free(CD, 1170, 1170, cd_x, 210, 410)
             .free(CD, 1170, 1170, cd_x, 1590, 410))
    P.append(Paper("名刺", GENERIC, "A4 フリー 名刺4面 + 宛名2面 + 丸2面", "名刺・ラベル", "片面",
                   2, SIZE_A4, A4)
             .free(RECT, 910, 550, 140, 110)
             .free(RECT, 910, 550, 1050, 110)
             .free(RECT, 910, 550, 140, 660)
             .free(RECT, 910, 550, 1050, 660)
             .free(RECT, 1820, 500, 140, 1400, decos=[(RECT, 50, 50, 600, 450)])
             .free(RECT, 1820, 500, 140, 2000)
             .free(ELLIPSE, 400, 400, 300, 2540)
             .free(ELLIPSE, 400, 400, 1400, 2540))

    # Address labels on ordinary A4 label stock, on the business-card tab too (the paper dialog
    # shows only that tab's papers): the layouts offices buy, with margins on all four sides,
    # on the top and bottom only, or none (the sheet cut into equal labels). All centred.
    address = [
        # columns, rows, label width, height, gap between columns, margins
        (2, 5, 864, 508, 0, "余白付き"),
        (2, 5, 1050, 594, 0, "余白なし"),
        (2, 6, 864, 423, 0, "余白付き"),
        (2, 6, 1050, 495, 0, "余白なし"),
        (3, 6, 635, 466, 25, "余白付き"),
        (3, 6, 700, 423, 0, "上下余白付き"),
        (3, 6, 700, 495, 0, "余白なし"),
        (3, 7, 635, 381, 25, "余白付き"),
        (3, 7, 700, 381, 0, "上下余白付き"),
        (3, 7, 700, 423, 0, "余白なし"),
        (3, 8, 635, 339, 25, "余白付き"),
        (3, 8, 700, 339, 0, "上下余白付き"),
        (3, 8, 700, 371.25, 0, "余白なし"),
        (4, 11, 483, 254, 0, "余白付き"),
        (4, 11, 525, 270, 0, "余白なし"),
    ]
    for cols, rows, w, h, hg, margins in address:
        P.append(Paper("名刺", GENERIC, "宛名ラベル A4 %d面 %s×%smm (%s)"
                       % (cols * rows, fmt_mm(w), fmt_mm(h), margins),
                       "宛名ラベル", "片面", 1, SIZE_A4, A4).grid(w, h, cols, rows, hgap=hg))

    # ---- postcards and calendars: the whole sheet is one label ----
    P.append(Paper("ハガキ", GENERIC, "官製ハガキ (郵便ハガキ)", "ハガキ", "両面", 0,
                   SIZE_POSTCARD, POSTCARD)
             .deco(RECT, 80, 80, 920, 1400))
    # Fed 148 mm wide; used turned, with the fold across the middle.
    P.append(Paper("ハガキ", GENERIC, "往復ハガキ", "往復ハガキ", "両面", 0, SIZE_DOUBLE,
                   DOUBLE_POSTCARD, landscape=1)
             .deco(LINE, 0, 1000, 1480, 1000))
    P.append(Paper("ハガキ", GENERIC, "ハガキ 2面 (A4)", "ハガキ", "両面", 1, SIZE_A4, A4)
             .grid(1000, 1480, 2, 1, left=50, top=745))
    P.append(Paper("カレンダー", GENERIC, "卓上カレンダー ハガキサイズ", "カレンダー", "片面", 0,
                   SIZE_POSTCARD, POSTCARD, landscape=1)
             .deco(RECT, 60, 200, 940, 1420)
             .deco(LINE, 60, 400, 940, 400))
    P.append(Paper("カレンダー", GENERIC, "壁掛けカレンダー A4", "カレンダー", "片面", 0,
                   SIZE_A4, A4)
             .deco(RECT, 100, 1500, 2000, 2870)
             .deco(LINE, 100, 1700, 2000, 1700))
    P.append(Paper("カレンダー", GENERIC, "カードカレンダー 名刺サイズ A4 10面", "カレンダー",
                   "両面", 1, SIZE_A4, A4).grid(910, 550, 2, 5, left=140, top=110))

    # ---- photo stickers and photo papers ----
    P.append(Paper("写真シール", GENERIC, "写真シール ハガキ 16面 22×30mm", "写真シール",
                   "片面", 1, SIZE_POSTCARD, POSTCARD).grid(220, 300, 4, 4, hgap=10, vgap=20))
    P.append(Paper("写真シール", GENERIC, "写真シール ハガキ 4面 45×65mm", "写真シール",
                   "片面", 1, SIZE_POSTCARD, POSTCARD).grid(450, 650, 2, 2, hgap=40, vgap=60))
    P.append(Paper("写真シール", GENERIC, "写真シール A4 丸型 20面 直径40mm", "写真シール",
                   "片面", 1, SIZE_A4, A4)
             .grid(400, 400, 4, 5, hgap=50, vgap=100, shape=ELLIPSE))
    P.append(Paper("写真用紙", GENERIC, "写真用紙 L判 89×127mm", "写真", "片面", 0,
                   SIZE_FREE, (890, 1270)))
    P.append(Paper("写真用紙", GENERIC, "写真用紙 2L判 127×178mm", "写真", "片面", 0,
                   SIZE_FREE, (1270, 1780)))
    P.append(Paper("写真用紙", GENERIC, "写真用紙 ハガキ", "写真", "片面", 0,
                   SIZE_POSTCARD, POSTCARD))

    # ---- office labels (A4) ----
    office = [
        (1, 2, 2100, 1485, 0, 0),
        (2, 2, 1050, 1485, 0, 0),
        (2, 3, 1050, 990, 0, 0),
        (2, 4, 1050, 742.5, 0, 0),
        (2, 5, 864, 508, 0, 0),
        (2, 6, 864, 423, 0, 0),
        (3, 6, 700, 423, 0, 0),
        (3, 7, 700, 381, 0, 0),
        (3, 8, 700, 339, 0, 0),
        (4, 11, 483, 254, 0, 0),
        (4, 16, 520, 180, 0, 0),
    ]
    for cols, rows, w, h, hg, vg in office:
        n = cols * rows
        P.append(Paper("OAラベル", GENERIC, "A4 %d面 %s×%smm" % (n, fmt_mm(w), fmt_mm(h)),
                       "OAラベル", "片面", 1, SIZE_A4, A4).grid(w, h, cols, rows, hg, vg))

    # ---- address labels ----
    for cols, rows, w, h, vg in [(2, 6, 864, 423, 0), (3, 7, 700, 381, 0), (3, 8, 700, 339, 0),
                                 (2, 5, 900, 500, 50)]:
        n = cols * rows
        P.append(Paper("宛名ラベル", GENERIC, "宛名ラベル A4 %d面 %s×%smm" % (n, fmt_mm(w),
                                                                          fmt_mm(h)),
                       "宛名ラベル", "片面", 1, SIZE_A4, A4).grid(w, h, cols, rows, 0, vg))
    P.append(Paper("宛名ラベル", GENERIC, "宛名ラベル B5 12面 80×40mm", "宛名ラベル", "片面",
                   1, SIZE_B5, B5).grid(800, 400, 2, 6, hgap=50, vgap=20))

    # ---- name labels ----
    P.append(Paper("名札", GENERIC, "名札 A4 8面 90×60mm", "名札", "片面", 1, SIZE_A4, A4)
             .grid(900, 600, 2, 4, hgap=50, vgap=50))
    P.append(Paper("名札", GENERIC, "名札 A4 10面 86×54mm", "名札", "片面", 1, SIZE_A4, A4)
             .grid(860, 540, 2, 5, hgap=100, vgap=50))

    # ---- index labels: the fold line is a decoration ----
    for cols, rows, w, h, name in [(5, 12, 340, 190, "大"), (6, 15, 270, 150, "中"),
                                   (7, 18, 230, 120, "小")]:
        P.append(Paper("インデックス", GENERIC, "インデックスラベル %s A4 %d面 %s×%smm"
                       % (name, cols * rows, fmt_mm(w), fmt_mm(h)),
                       "インデックス", "片面", 1, SIZE_A4, A4)
                 .grid(w, h, cols, rows, hgap=40, vgap=30, decos=[(LINE, 0, h / 2, w, h / 2)]))

    # ---- CD / DVD labels: outer diameter 117 mm, centre hole (calibre) 41 or 22 mm ----
    P.append(Paper("CD/DVD", GENERIC, "CD/DVDラベル A4 2面 (内径22mm ワイド)", "CD/DVDラベル",
                   "片面", 1, SIZE_A4, A4)
             .grid(1170, 1170, 1, 2, vgap=210, shape=CD, calibre=220))
    P.append(Paper("CD/DVD", GENERIC, "CDラベル 1面 + 背ラベル 2面 + ジャケット", "CD/DVDラベル",
                   "片面", 2, SIZE_A4, A4)
             .free(CD, 1170, 1170, cd_x, 150, 410)
             .free(RECT, 1505, 60, 297.5, 1400)
             .free(RECT, 1505, 60, 297.5, 1500)
             .free(RECT, 1200, 1200, 450, 1650, decos=[(LINE, 600, 0, 600, 1200)]))
    P.append(Paper("CD/DVD", GENERIC, "8cm CDラベル A4 6面 (内径22mm)", "CD/DVDラベル", "片面",
                   1, SIZE_A4, A4)
             .grid(780, 780, 2, 3, hgap=200, vgap=150, shape=CD, calibre=220))

    # ---- AV labels ----
    P.append(Paper("AVラベル", GENERIC, "ビデオ背ラベル A4 12面 147×19mm", "AVラベル", "片面",
                   1, SIZE_A4, A4).grid(1470, 190, 1, 12, vgap=0))
    P.append(Paper("AVラベル", GENERIC, "ビデオ表面ラベル A4 10面 79×46mm", "AVラベル", "片面",
                   1, SIZE_A4, A4).grid(790, 460, 2, 5, hgap=100, vgap=50))
    P.append(Paper("AVラベル", GENERIC, "カセット・ビデオ混在 A4", "AVラベル", "片面", 1,
                   SIZE_A4, A4)
             .grid(1470, 190, 1, 6, left=315, top=150)
             .grid(790, 460, 2, 3, hgap=100, left=265, top=1400))

    # ---- organiser refills ----
    P.append(Paper("システム手帳", GENERIC, "バイブルサイズ 95×170mm A4 2面", "リフィル",
                   "両面", 1, SIZE_A4, A4)
             .grid(950, 1700, 2, 1, hgap=50,
                   decos=[(LINE, 100, 0, 100, 1700)]))
    P.append(Paper("システム手帳", GENERIC, "ミニ6穴サイズ 80×126mm A4 4面", "リフィル",
                   "両面", 1, SIZE_A4, A4)
             .grid(800, 1260, 2, 2, hgap=100, vgap=100,
                   decos=[(LINE, 80, 0, 80, 1260)]))
    P.append(Paper("システム手帳", GENERIC, "A5 リフィル 148×210mm", "リフィル", "両面", 0,
                   SIZE_A5, A5)
             .deco(LINE, 150, 0, 150, 2100))

    # ---- plain sheets of the standard sizes ----
    for product, code, size in [("A4", SIZE_A4, A4), ("A5", SIZE_A5, A5), ("B5", SIZE_B5, B5),
                                ("ハガキ", SIZE_POSTCARD, POSTCARD)]:
        P.append(Paper("定型", GENERIC, product, "普通紙", "両面", 0, code, size))

    return P


def fmt_mm(tenths):
    v = tenths / 10.0
    return ("%.3f" % v).rstrip("0").rstrip(".")


def user_sheets():
    """The starting set of user sheets: grids in millimetres."""
    def sheet(product, w, h, cols, rows, hgap=0.0, vgap=0.0, size_code=SIZE_A4, size=(210, 297)):
        p = Paper("ﾕｰｻﾞｰｼｰﾄ", "ユーザーシート", product, "", "", 1, size_code, size, unit=0)
        return p.grid(w, h, cols, rows, hgap, vgap)
    return [
        sheet("名刺 10面", 91, 55, 2, 5),
        sheet("ラベル 12面", 86.4, 42.3, 2, 6),
        sheet("ラベル 24面", 70, 33.9, 3, 8),
        sheet("ハガキ 名刺 2面", 91, 55, 1, 2, vgap=10, size_code=SIZE_POSTCARD, size=(100, 148)),
    ]


def write(name, lines):
    data = "".join(l + "\r\n" for l in lines).encode("cp932")
    with open(os.path.join(DATA, name), "wb") as f:
        f.write(data)


def vli(papers, banner):
    lines = list(banner) + ["ID = 5.0", ""]
    for p in papers:
        lines += p.lines() + [""]
    return lines + ["END"]


def main():
    papers = catalogue()
    write("QUORVI3.VLI", vli(papers, BANNER))
    write("DEFAULT.VLI", vli(user_sheets(), [
        ";=============================================;",
        ";        ミルダーナ 用紙定義ファイル          ;",
        ";                   TOVAN SYSTEMS Inc.        ;",
        ";=============================================;",
    ]))
    write("MEDIADATA.DAI", [
        ";=============================================;",
        ";             Media情報定義ファイル           ;",
        ";              TOVAN SYSTEMS Inc.             ;",
        ";=============================================;",
        "; media code = driver media numbers, in order of preference.",
        "; Printing goes through CUPS, which takes no driver media numbers, and the",
        "; papers of QUORVI3.VLI name no media codes: the table is empty.",
        "ID = 1.0",
        "END",
    ])
    write("ROLLPAP.DAI", [
        ";=============================================;",
        ";      カルセトニア ロール紙定義ファイル      ;",
        ";              TOVAN SYSTEMS Inc.             ;",
        ";=============================================;",
        "; CompanyName / ProductName pairs of roll papers. QUORVI3.VLI has none.",
        "ID = 1.0",
        "END",
    ])
    photo = [p for p in papers if p.group == "写真用紙" or p.product == "KM-101"]
    lines = [
        ";=============================================;",
        ";      カルセトニア 写真用紙定義ファイル      ;",
        ";              TOVAN SYSTEMS Inc.             ;",
        ";=============================================;",
        "; CompanyName / ProductName pairs of the photo papers of QUORVI3.VLI.",
        "ID = 1.0",
    ]
    for p in photo:
        lines += ["CompanyName = " + p.company, "ProductName = " + p.product]
    write("PHOTOPAP.DAI", lines + ["END"])
    print("%d papers, %d user sheets, %d photo papers" % (len(papers), len(user_sheets()),
                                                          len(photo)))


if __name__ == "__main__":
    sys.exit(main())
