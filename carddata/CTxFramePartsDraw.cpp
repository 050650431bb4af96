// Drawing of a flow-in frame's text and the placement of its lines and characters: the shadow
// pass and the main pass, each with a solid, hatched or gradient fill and the underline; the
// placeholder word of pictures and codes that have nothing to show.
#include "CTxFrameParts.h"

#include "CQrCodeDrawer.h"

#include "graphics/CDIB.h"
#include "graphics/CGlyphOutline.h"
#include "graphics/CTxFDC.h"
#include "graphics/CWMF.h"
#include "graphics/PaintStyle.h"
#include "graphics/PictureStyle.h"
#include "graphics/SjisString.h"
#include "model/CTxEditSite.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Splits into single characters, unlike Tokens in the address layout, which keeps a run of
// single-byte characters together. Each entry corresponds to one cell of the plain text layout.
std::vector<std::string> Chars(const std::string& text)
{
    std::vector<std::string> out;
    std::string ch;
    for (const char* p = text.c_str(); (p = SjisTakeChar(p, ch)) != nullptr;)
        out.push_back(ch);
    return out;
}

// Negative values are mirrored before the floor, so -2.5 gives -3 just as 2.5 gives 3.
long RoundHalfAway(double v)
{
    return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace

// ---- Placement ---------------------------------------------------------------------------------

int CTxFrameParts::SplitLines(const std::string& text, std::vector<std::string>& lines)
{
    const LOGFONT first = FaceRecord(m_style.face1, m_style.face1Style);
    // Kanji numerals are switched off here when they are reserved for vertical writing and the
    // frame is horizontal. DrawTextPass calls this method again after the layout, so the result
    // must depend on nothing that changes in between.
    const int kanji = m_style.kanjiDigits && !(m_style.kanjiVerticalOnly && Horizontal());
    return SplitTextLines(text, lines, m_style.halfToFull, kanji, &first);
}

// Fits the text, then fills m_layout for the placement methods below. The fit has to come first,
// since the character height is read from the font size it leaves behind.
int CTxFrameParts::PrepareLines(CDC* dc, const std::string& text, std::vector<std::string>& lines)
{
    const std::int16_t before = m_style.fontSize;
    FitPlainText(dc, text, lines);
    // The fit may shrink a set font size but not enlarge it.
    if (m_style.sizeMode == FrameTextStyle::kSetSize && m_style.fontSize > before)
        m_style.fontSize = before;
    const int n = int(lines.size());
    m_layout.lineSpacing = m_style.lineSpacing;
    if (m_style.sizeMode != FrameTextStyle::kFitFrame)
        m_layout.charSpacing = m_style.charSpacing;
    m_layout.widthPercent = m_style.widthPercent;
    m_layout.charHeight = TextHeightUnits();
    m_layout.crossOffset = 0.0;
    if (m_style.linePosition != 2 && n > 0) {
        const DRect box = GetPointsBox();
        const double cross = Horizontal() ? box.Height() : box.Width();
        // Room left across the frame. For three lines of height 100 with lineSpacing 20 in 400
        // units it is 400 - (0.4 + 3) * 100 = 60, so linePosition 1 gives an offset of 30. Text
        // that is too large keeps offset 0.
        const double h = cross - (m_layout.lineSpacing * 0.01 * (n - 1) + n) * m_layout.charHeight;
        if (h > 0)
            m_layout.crossOffset = m_style.linePosition == 1 ? h / 2.0 : h;
    }
    m_layout.alongX = m_layout.alongY = 0.0;
    std::fill(std::begin(m_layout.names), std::end(m_layout.names), 0.0);
    return n;
}

// Prepares m_dEvenPitch, which NextCharacterCell uses for alignment 3, so it has to run for each
// line before its cells are placed. Other alignments leave the pitch untouched.
void CTxFrameParts::ApplyEvenSpacing(CDC* dc, const std::string& line, CFont* first, CFont* second)
{
    if (m_style.alignment != 3)
        return;
    const std::vector<std::string> chars = Chars(line);
    // A line with fewer than two characters has no gap to stretch and keeps pitch 0, which puts
    // its character at the line's start.
    m_dEvenPitch = 0.0;
    if (chars.size() < 2 || !dc)
        return;
    const DRect box = GetPointsBox();
    const double along = Horizontal() ? box.Width() : box.Height();
    CFont* old = dc->SelectObject(IsSingleByteChar(chars.back()) ? second : first);
    const double last = dc->GetTextExtent(chars.back()).cx;
    if (old)
        dc->SelectObject(old);
    // Distance between character starts, chosen so that the last character ends at the frame's
    // edge. For four characters in 1000 units with a last width of 100 it is 900 / 3 = 300: starts
    // at 0, 300, 600 and 900.
    m_dEvenPitch = (along - last) / double(chars.size() - 1);
}

DRect CTxFrameParts::GetLineOrigin(CDC* dc, const std::string& line, int index, CFont* first,
                                   CFont* second)
{
    const DRect box = GetPointsBox();
    const double h = m_layout.charHeight;
    double pitch = h * (1.0 + m_layout.lineSpacing / 100.0);
    // A lineSpacing of -100 makes the pitch 0 and would put all lines on top of each other; they
    // are then set one character height apart.
    if (pitch == 0.0)
        pitch = h;
    const double along = Horizontal() ? box.Width() : box.Height();
    m_dAlignOffset = 0.0;
    if (m_style.alignment == 1 || m_style.alignment == 2) {
        // The length includes the character spacing, so m_layout must be filled before this call.
        // An overlong line gets a negative offset: 1200 in a frame of 1000 starts at -100 when
        // centred.
        const double length = MeasureRun(dc, line, first, second, m_layout.charSpacing, nullptr);
        m_dAlignOffset = (along - length) * (m_style.alignment == 1 ? 0.5 : 1.0);
    }
    // left: where the line starts along it; top: the cross position of its cells (lines run
    // downwards in horizontal writing and from right to left in vertical writing).
    DRect origin;
    if (Horizontal()) {
        origin.left = box.left + m_dAlignOffset;
        origin.top = box.top + m_layout.crossOffset + index * pitch;
    } else {
        origin.left = box.top + m_dAlignOffset;
        origin.top = box.right - m_layout.crossOffset - index * pitch - h;
    }
    origin.right = origin.left;
    origin.bottom = origin.top + h;
    return origin;
}

// Turns the line coordinates of GetLineOrigin into a cell of the frame; vertical writing swaps the
// two axes. The caller keeps running and charIndex and starts both at 0 for each line.
DRect CTxFrameParts::NextCharacterCell(const DRect& origin, double& running, int charIndex,
                                       double cx)
{
    double start;
    if (m_style.alignment == 3) {
        start = origin.left + charIndex * m_dEvenPitch;
    } else {
        // running sums the bare widths, and the spacing is added as a percentage of that sum.
        // Widths of 100 with spacing 10 start at 0, 110 and 220.
        start = origin.left + running + m_layout.charSpacing * 0.01 * running;
        running += cx;
    }
    const double h = m_layout.charHeight;
    if (Horizontal())
        return DRect{start, origin.top, start + cx, origin.top + h};
    return DRect{origin.top, start, origin.top + h, start + cx};
}

void CTxFrameParts::SetTextBoxes()
{
    m_textBox = GetPointsBox();
    m_dTextAngle = Horizontal() ? m_dAngle : m_dAngle + 90.0;
    DRect turned = m_textBox;
    // For vertical writing the box is laid on its side about its centre, because the extra 90
    // degrees in m_dTextAngle stand it up again. A box 100 by 300 becomes 300 by 100 here and
    // covers its old area once turned.
    if (!Horizontal()) {
        const DPoint c = m_textBox.Center();
        const double hw = m_textBox.Height() / 2.0, hh = m_textBox.Width() / 2.0;
        turned = DRect{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
    }
    m_rotatedBox[0] = turned.left;
    m_rotatedBox[1] = turned.top;
    m_rotatedBox[2] = turned.right;
    m_rotatedBox[3] = turned.bottom;
    if (m_dTextAngle > 0.0) {
        DPoint p[4];
        RectToPolygon(turned.left, turned.top, turned.right, turned.bottom, p);
        const DPoint c = turned.Center();
        RotatePoints(PartDegreesToRadians(m_dTextAngle), c.x, c.y, p, 4);
        // m_rotatedBox holds left, top, right and bottom of the smallest upright box around the
        // four turned corners.
        m_rotatedBox[0] = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
        m_rotatedBox[1] = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
        m_rotatedBox[2] = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
        m_rotatedBox[3] = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
    }
}

// Refreshes just m_rotatedBox, from the corners of the bounding polygon; m_textBox and
// m_dTextAngle keep the values set by SetTextBoxes.
void CTxFrameParts::UpdateRotatedTextBox()
{
    DPoint p[4];
    GetBoundingPolygon(p, 0.0);
    m_rotatedBox[0] = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
    m_rotatedBox[1] = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
    m_rotatedBox[2] = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
    m_rotatedBox[3] = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
}

// ---- Fills -------------------------------------------------------------------------------------

int CTxFrameParts::GetHatchStyle(int hatch)
{
    // Values outside 1 to 5 fall back to horizontal lines, so the result is a valid hatch style
    // for any input.
    switch (hatch) {
    case 1: return HS_VERTICAL;
    case 2: return HS_BDIAGONAL;
    case 3: return HS_FDIAGONAL;
    case 4: return HS_CROSS;
    case 5: return HS_DIAGCROSS;
    default: return HS_HORIZONTAL;
    }
}

PaintStyle CTxFrameParts::BuildPaintStyle(CDC* dc, const FrameTextPaint& paint) const
{
    PaintStyle style;
    style.fillKind = 3;
    style.hatch = 0;
    style.color = 0;
    style.patternColor = 0xFFFFFF;
    // The paint record is copied as raw bytes over the end of PaintStyle, from gradKind on. The
    // assertion stops the build when the sizes drift apart, but it can't notice fields swapped
    // within the same size, so both layouts must be changed together.
    static_assert(sizeof(FrameTextPaint) == sizeof(PaintStyle) - offsetof(PaintStyle, gradKind));
    std::memcpy(reinterpret_cast<char*>(&style) + offsetof(PaintStyle, gradKind), &paint,
                sizeof paint);
    // Set after the copy so that the copied bytes can't overwrite them. A missing dc gets the
    // screen value 64.
    style.rotation = -m_dAngle;
    style.raster = dc && dc->IsPrinting() ? 256 : 64;
    return style;
}

// ---- Text --------------------------------------------------------------------------------------

void CTxFrameParts::DrawPlainText(CDC* dc, const std::string& text)
{
    if (!dc || text.empty())
        return;
    DrawTextWithEffect(dc, [this, &text](CDC& to) {
        DrawTextPass(&to, text, 1);
        DrawTextPass(&to, text, 0);
    });
}

// Lays out the text into the cache, splits it again and draws each character at its cell. The
// cells are matched to characters by position, so SplitLines and the layout have to agree on lines
// and order.
void CTxFrameParts::DrawTextPass(CDC* dc, const std::string& text, int shadow)
{
    if (shadow && !m_style.shadow)
        return;
    const FrameTextFill& fill = shadow ? m_style.shadowFill : m_style.fill;
    const FrameTextPaint& paint = shadow ? m_style.shadowPaint : m_style.paint;
    const double offX = shadow ? m_style.shadowX * m_dUnitsPerInch / 254.0 : 0.0;
    const double offY = shadow ? m_style.shadowY * m_dUnitsPerInch / 254.0 : 0.0;
    if (!LayoutPlainText(dc, text))
        return;
    // This is a copy of the cells, so it doesn't depend on the cache being kept. After a
    // successful layout every way out has to free the cache.
    const LayoutCache cells = GetLayoutCache(dc);
    if (cells.empty() || GetPointCount() < 1) {
        FreeLayoutCache(dc);
        return;
    }
    std::vector<std::string> lines;
    SplitLines(text, lines);
    const DPoint origin = m_points[0];
    const DPoint centre = GetPointsBox().Center();
    const double radians = PartDegreesToRadians(m_dAngle);
    const int state = dc->SaveDC();
    CFont f1, f2;
    CreateFaceFont(dc, f1, m_style.face1, m_style.face1Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    CreateFaceFont(dc, f2, m_style.face2, m_style.face2Style, m_layout.charHeight,
                   m_layout.widthPercent, m_dAngle, 0);
    // Bit 0 of singleUsesFace1 gives single-byte characters the first face too.
    CFont* second = m_style.singleUsesFace1 & 1 ? &f1 : &f2;
    dc->SelectObject(&f1);
    dc->SelectStockObject(NULL_PEN);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(fill.color);
    CBrush hatch(GetHatchStyle(fill.hatch), fill.color);
    if (fill.kind == 2) {
        dc->SelectObject(&hatch);
        dc->SetBkColor(fill.hatchBack);
        dc->SetBkMode(OPAQUE);
    }
    // The reference point of a cell: its top-left corner, the top-right one for vertical
    // characters (their tops face right); turned with the frame about the box centre.
    const auto place = [&](const DRect& cell) {
        DPoint p{(Horizontal() ? cell.left : cell.right) + origin.x + offX,
                 cell.top + origin.y + offY};
        if (radians != 0.0)
            RotatePoints(radians, centre.x, centre.y, &p, 1);
        return POINT{LONG(RoundHalfAway(p.x)), LONG(RoundHalfAway(p.y))};
    };
    const bool gradient = fill.kind == 3;
    const PaintStyle gradientStyle = BuildPaintStyle(dc, paint);
    // The gradient over the frame's box (grown by the pass offset), seen through the outline of
    // one character: each character clips on its own.
    const auto gradientThrough = [&](const std::string& ch, POINT p) {
        // The state is saved for each character because the clip is combined with RGN_AND: without
        // the restore, the second character would be clipped to the outline of the first and
        // vanish.
        const int saved = dc->SaveDC();
        if (dc->BeginPath()) {
            DrawGlyphOutline(dc, ch, p, centre, 1);
            dc->EndPath();
            if (dc->SelectClipPath(RGN_AND)) {
                CTxFDC fdc(dc->GetSafeHdc());
                fdc.SetPrinting(m_bPrintInvert);
                fdc.SetStyle(nullptr, nullptr, &gradientStyle);
                DRect box = GetPointsBox();
                box.Inflate(offX < 0 ? -offX : 0, offY < 0 ? -offY : 0, offX > 0 ? offX : 0,
                            offY > 0 ? offY : 0);
                fdc.DrawRect(box, m_dAngle, centre.x, centre.y);
            }
        }
        dc->RestoreDC(saved);
    };
    std::size_t k = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> chars = Chars(line);
        // Guarantees at least one cell for the line, so cells[firstCell] and cells[k - 1] are
        // valid for the underline.
        if (chars.empty() || k >= cells.size())
            continue;
        const std::size_t firstCell = k;
        for (const std::string& ch : chars) {
            if (k >= cells.size())
                break;
            dc->SelectObject(IsSingleByteChar(ch) ? second : &f1);
            const POINT p = place(cells[k++]);
            // Kind 1 can be written by the text output itself. The remaining kinds need the
            // outline, which is filled with the brush selected above.
            if (fill.kind == 1)
                dc->TextOut(p.x, p.y, ch);
            else if (gradient)
                gradientThrough(ch, p);
            else
                DrawGlyphOutline(dc, ch, p, centre, 0);
        }
        // Underline of the main pass: 5 % of the character height in one-unit lines.
        if (!shadow && !gradient && (m_style.face1Style & 4)) {
            // The thickness is truncated to whole lines: a height of 300 gives 15, and below 20
            // there is no underline. For n = 15, across runs from -12.5 to 1.5 relative to the
            // cell edge.
            const int n = int(std::trunc(m_layout.charHeight * 0.05));
            const DRect& a = cells[firstCell];
            const DRect& b = cells[k - 1];
            CPen pen(PS_SOLID, 0, fill.color);
            CPen* oldPen = dc->SelectObject(&pen);
            for (int u = 0; u < n; ++u) {
                const double across = -5.0 + u - n / 2.0;
                DPoint ends[2];
                if (Horizontal()) {
                    ends[0] = {a.left, a.bottom + across};
                    ends[1] = {b.right, b.bottom + across};
                } else {
                    ends[0] = {a.left - across, a.top};
                    ends[1] = {b.left - across, b.bottom};
                }
                for (DPoint& e : ends) {
                    e.x += origin.x + offX;
                    e.y += origin.y + offY;
                }
                if (radians != 0.0)
                    RotatePoints(radians, centre.x, centre.y, ends, 2);
                dc->MoveTo(int(RoundHalfAway(ends[0].x)), int(RoundHalfAway(ends[0].y)));
                dc->LineTo(int(RoundHalfAway(ends[1].x)), int(RoundHalfAway(ends[1].y)));
            }
            // The pen is destroyed at the end of this block, so the previous one must be back in
            // the DC first. It is also the null pen that keeps the outlines of the next line
            // without a border.
            dc->SelectObject(oldPen);
        }
    }
    dc->RestoreDC(state);
    FreeLayoutCache(dc);
}

// With openPath 0 the glyph gets its own path, which is filled at once with the current pen and
// brush. With 1 it is added to the path the caller has begun. The glyph's font must already be
// selected, since outline, ascent and angle are read from it.
void CTxFrameParts::DrawGlyphOutline(CDC* dc, const std::string& ch, POINT at, DPoint centre,
                                     int openPath)
{
    if (ch.empty())
        return;
    const auto* b = reinterpret_cast<const unsigned char*>(ch.data());
    // The first byte is the high one, and bytes after the second are ignored, so the caller has to
    // pass a single character.
    const UINT code = ch.size() >= 2 ? (UINT(b[0]) << 8) | b[1] : b[0];
    CGlyphOutline outline;
    const GlyphContour* contour = nullptr;
    const int n = outline.GetOutline(*dc, code, &contour);
    // A character without contours, such as a blank, draws nothing and leaves an open path as it
    // was.
    if (n <= 0 || !contour)
        return;
    // The outline hangs from the base line: the cell's reference point moved down by the
    // ascent, across the turned text.
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    LOGFONT lf;
    if (CFont* font = dc->GetCurrentFont())
        font->GetLogFont(&lf);
    // lfEscapement is in tenths of a degree. At angle 0 the shift is straight down by the ascent;
    // at 90 degrees it is entirely along x.
    const double t = PartDegreesToRadians(lf.lfEscapement / 10.0);
    const double ox = at.x + tm.tmAscent * std::sin(t);
    const double oy = at.y + tm.tmAscent * std::cos(t);
    const int bits = m_wFlags & 3;
    if (!openPath && !dc->BeginPath())
        return;
    std::vector<DPoint> points;
    std::vector<POINT> rounded;
    for (int i = 0; i < n; ++i, contour = contour->Next()) {
        points.resize(contour->count);
        rounded.resize(contour->count);
        CGlyphOutline::ToLogicalPointsF(*dc, *contour, points.data(), ox, oy);
        for (std::size_t k = 0; k < points.size(); ++k) {
            // The two low flag bits mirror the glyph about centre: bit 0 left to right, bit 1 top
            // to bottom. With centre.x 500, a point at 450 moves to 550.
            double x = points[k].x, y = points[k].y;
            if (bits & 1)
                x = 2.0 * centre.x - x;
            if (bits & 2)
                y = 2.0 * centre.y - y;
            rounded[k] = POINT{LONG(RoundHalfAway(x)), LONG(RoundHalfAway(y))};
        }
        dc->PolyBezier(rounded.data(), int(rounded.size()));
        // Each contour is closed separately, so the inner contours of a character remain figures
        // of their own within the path.
        dc->CloseFigure();
    }
    if (!openPath) {
        dc->EndPath();
        dc->StrokeAndFillPath();
    }
}

void CTxFrameParts::DrawPlaceholder(CDC* dc, const std::string& word)
{
    // Two points are needed to span a box.
    if (!dc || GetPointCount() < 2)
        return;
    const DRect b = GetPointsBox();
    const RECT box{LONG(b.left), LONG(b.top), LONG(b.right), LONG(b.bottom)};
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    // Starts from a height of a fifth of the box width and measures the word; the font is replaced
    // only if the word turns out too wide.
    int h = bw / 5;
    static const char* const kGothic = "\x82l\x82r \x83S\x83V\x83\x62\x83N"; // ＭＳ ゴシック
    const int state = dc->SaveDC();
    CFont font;
    font.CreateFont(-h, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kGothic);
    dc->SelectObject(&font);
    dc->SetTextColor(0);
    dc->SetBkMode(TRANSPARENT);
    SIZE extent = dc->GetTextExtent(word);
    CFont smaller;
    if (extent.cx > bw && extent.cx > 0) {
        // Scales the height so that the word fits with 4 units to spare: with bw 500, h 100 and a
        // width of 800 it becomes 100 * 496 / 800 = 62. The 64-bit product avoids overflow with
        // large boxes.
        h = int(std::int64_t(h) * (bw - 4) / extent.cx);
        if (h > bh)
            h = bh - 2;
        smaller.CreateFont(-h, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kGothic);
        dc->SelectObject(&smaller);
        extent = dc->GetTextExtent(word);
    }
    // Centres the word in the box; the clipping cuts off whatever still sticks out.
    dc->ExtTextOut((bw - extent.cx) / 2 + box.left, (bh - extent.cy) / 2 + box.top, ETO_CLIPPED,
                   &box, word.data(), int(word.size()), nullptr);
    // Takes the fonts out of the DC before their objects are destroyed.
    dc->RestoreDC(state);
}
