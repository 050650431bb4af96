// Drawing of a text part from its stored layout: a shadow layer, then a character layer; each
// layer is plain character output, glyph paths (hatches, outlines, mirrored or slanted text) or
// one gradient fill clipped to all glyphs. Underlines follow each line of the character layer.
// Nothing is measured or broken here: the positions come from the layout.
#include "CTxTextParts.h"

#include "graphics/CGlyphOutline.h"
#include "graphics/CTxFDC.h"
#include "graphics/PaintStyle.h"
#include "graphics/StoredNumbers.h"
#include "model/CTxEditSite.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Rounds halves away from zero but stays a double, so that DrawGlyphPath can add it to a
// coordinate before converting.
double RoundAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// GDI numbers its six hatch styles consecutively from HS_HORIZONTAL, so 0 to 5 map straight onto
// them; any other index gives -1, and the caller then makes no hatch brush.
int HatchStyleOf(int index)
{
    return index >= 0 && index <= 5 ? HS_HORIZONTAL + index : -1;
}

// Adds a closed contour of cubic segments (start point, then two control points and an end point
// per segment) to the open path as a polygon: the curves are flattened here, a few points per
// unit of length, so that every contour starts a figure of its own.
void AddContour(CDC* dc, const std::vector<POINT>& pts)
{
    std::vector<POINT> poly;
    poly.reserve(pts.size() * 3);
    poly.push_back(pts[0]);
    // The end point of one segment is the start of the next, so the step is three: seven points
    // make two segments, at i = 0 and i = 3.
    for (std::size_t i = 0; i + 3 < pts.size(); i += 3) {
        const POINT p0 = pts[i], p1 = pts[i + 1], p2 = pts[i + 2], p3 = pts[i + 3];
        // The length along the control points, horizontal plus vertical steps, stands in for the
        // curve's length. A sum of 30 gives 10 steps; short curves get at least 2 and long ones at
        // most 16.
        const double chord = std::abs(p1.x - p0.x) + std::abs(p1.y - p0.y) + std::abs(p2.x - p1.x) +
            std::abs(p2.y - p1.y) + std::abs(p3.x - p2.x) + std::abs(p3.y - p2.y);
        // Control points lying on the ends mean a straight line, for which one step is exact.
        const bool straight = p1.x == p0.x && p1.y == p0.y && p2.x == p3.x && p2.y == p3.y;
        const int n = straight ? 1 : int(std::clamp(chord / 3, 2.0, 16.0));
        for (int k = 1; k <= n; ++k) {
            const double t = double(k) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
            const POINT q{RoundToInt(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                          RoundToInt(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
            // Points that round onto the previous one are dropped, so a tiny contour may be left
            // with fewer than three points; it has no area and is not added.
            if (q.x != poly.back().x || q.y != poly.back().y)
                poly.push_back(q);
        }
    }
    if (poly.size() >= 3)
        dc->Polygon(poly.data(), int(poly.size()));
}

} // namespace

// Filled once in Draw and shared by all the passes. The coordinates count from the box's top-left
// corner, because Draw moves the origin there.
struct CTxTextParts::DrawContext {
    double cx = 0, cy = 0; // centre of the box in local units
    double angle = 0;      // radians
    double degrees = 0;    // the part's angle
    int mirror = 0;        // 1 left-right, 2 upside down
    double width = 0, height = 0;
    bool printer = false;
};

// Decides between TextOut and a glyph path. Mirroring, a hatch (fill 2) and a pass that may not
// fill need the path, as does an outlined character with fill 0 or 1. A solid character without
// outline or mirroring goes out as plain text, and a shadow is never outlined.
bool CTxTextParts::NeedsOutlinePath(const TextStyleRecord& style, bool shadow, bool fillAllowed,
                                    int mirror)
{
    const int fill = shadow ? style.shadowFill : style.fillKind;
    if (mirror != 0 || !fillAllowed || fill == 2)
        return true;
    return !shadow && style.outlineOn && (fill == 0 || fill == 1);
}

// Moves a character from the line's leading edge to its place within the thickness: charAlign 2
// leaves it there, 1 centres it and any other value puts it at the far edge. Horizontal text
// changes only y and vertical text only x, which is reduced because lines advance to the left. For
// a thickness of 20 and a tmHeight of 12, centring adds 4 and the far edge 8.
void CTxTextParts::PlaceCharInLine(bool pathMode, const TextPartsHeader& header,
                                   double lineThickness, double h, double& x, double& y,
                                   const TEXTMETRIC& tm)
{
    const int c = header.charAlign;
    if (c == 2)
        return;
    const double T = lineThickness;
    const bool horizontal = header.IsHorizontal();
    if (!pathMode) {
        if (horizontal)
            y += c == 1 ? (T - tm.tmHeight) / 2 : T - tm.tmHeight;
        else
            x -= c == 1 ? (T - h) / 2 : T - h;
    } else {
        // A glyph path is placed by its baseline rather than by the top of its cell, so the
        // descent is taken off the character's lower edge. With T = 20, h = 12 and a descent of 3,
        // centring gives 16 - 3 = 13.
        if (horizontal)
            y += c == 1 ? (T + h) / 2 - tm.tmDescent : T - tm.tmDescent;
        else
            x -= c == 1 ? (T + h) / 2 - tm.tmDescent : T - tm.tmDescent;
    }
}

// The rotation changes its sign on the way, and the raster is 256 for a printer and 64 otherwise.
// All stop slots are copied, also those beyond stopCount.
PaintStyle CTxTextParts::GradientToPaintStyle(const TextGradientRecord& r, bool printer)
{
    PaintStyle p;
    p.fillKind = 3;
    p.hatch = 0;
    p.color = 0;
    p.patternColor = 0x00FFFFFF;
    p.gradKind = r.kind;
    p.raster = printer ? 256 : 64;
    p.rotation = -r.rotation;
    p.shiftX = r.centreX;
    p.shiftY = r.centreY;
    p.stopCount = r.stopCount;
    for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
        p.stopPos[i] = r.stopPos[i];
        p.stopColor[i] = r.stopColor[i];
    }
    p.gradFlags = r.flags;
    p.gradScale = r.zoom;
    p.gradDetail = std::uint16_t(r.value);
    p.reserved1 = r.word;
    return p;
}

// Turns the gradient the way the glyphs are turned: first the part's angle, then the left-right
// mirror, then the upside-down one. Without an angle, a rotation of 30 becomes 180 - 30 = 150 and,
// with both mirrors, 360 - 150 = 210. It alters the record it is given, so the caller passes a
// copy.
void CTxTextParts::AdjustGradientForTransform(TextGradientRecord& r, double angleDegrees,
                                              int mirror)
{
    if (angleDegrees != 0.0)
        r.rotation = NormalizeAngle(r.rotation - angleDegrees);
    if (mirror & kMirrorHorizontal)
        r.rotation = NormalizeAngle(180.0 - r.rotation);
    if (mirror & kMirrorVertical)
        r.rotation = NormalizeAngle(360.0 - r.rotation);
    // Bits 0x0200 and 0x0100 are cleared and set anew from the mirror flags, so what the stored
    // record had in them does not matter.
    r.flags = WORD((r.flags & ~0x0300) | ((mirror & kMirrorHorizontal) ? 0x0200 : 0) |
                   ((mirror & kMirrorVertical) ? 0x0100 : 0));
}

// Sets up a mapping in which the stored layout coordinates can be used as they are, fills the
// context and leaves the painting to DrawLayers. The DC gets its state back, and a text expanded
// here is compacted again.
void CTxTextParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || m_bSuppress)
        return;
    const DRect box = GetRect();
    const int L = int(box.left), T = int(box.top), R = int(box.right), B = int(box.bottom);
    const int saved = dc->SaveDC();
    // The mapping is built on a square of the longer side, so one layout unit has a single
    // window-to-viewport ratio per axis and neither extent can be zero for a flat box: a box of
    // 200 by 50 uses 200 by 200.
    const int side = std::max(R - L, B - T);
    if (side > 0) {
        // The box's square in device units, then a mapping whose origin is the box's top-left
        // and whose unit is one layout unit.
        POINT corners[2] = {{L, T}, {L + side, T + side}};
        // This conversion needs the caller's mapping, so it has to come before the mode is
        // changed. The mode in turn comes before the extents, which GDI ignores in its fixed
        // mapping modes.
        dc->LPtoDP(corners, 2);
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowOrg(0, 0);
        dc->SetWindowExt(side, side);
        dc->SetViewportOrg(corners[0].x, corners[0].y);
        dc->SetViewportExt(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    }
    const bool own = Expand() == 1;
    if (side > 0 && m_pBuffer && m_pBuffer->n > 0 && m_pBuffer->s > 0) {
        // PlaceCharInLine counts plain output from the top of the character cell, so the text
        // alignment must be top-left.
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        // Kept in a member only for the length of this drawing: DrawGradientPass reads it, and it
        // goes back to 0 below.
        m_bPrintInvert = site ? site->GetInvertFlag() : 0;
        DrawContext c;
        c.width = box.Width();
        c.height = box.Height();
        c.cx = c.width / 2;
        c.cy = c.height / 2;
        c.degrees = m_dAngle;
        c.angle = PartDegreesToRadians(m_dAngle);
        c.mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
        // A raster printer device counts as a printer even when the DC does not report that it is
        // printing.
        c.printer = dc->IsPrinting() || dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
        DrawLayers(dc, c);
        m_bPrintInvert = 0;
        dc->SetBkMode(oldMode);
    }
    dc->RestoreDC(saved);
    if (own)
        Compact();
}

// The shadow is painted first so that the characters cover it. Each layer has its own saved state
// and starts with the null pen and brush, so a pass strokes and fills only with what it selects
// itself.
void CTxTextParts::DrawLayers(CDC* dc, DrawContext& c)
{
    const int saved = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    dc->SelectStockObject(NULL_PEN);
    // A shadow gradient is one fill for the whole text, so the first style record alone decides
    // whether it is drawn. Without a gradient, DrawCharsPass looks at the shadow flag of each
    // character.
    if (!m_shadowGradient.on)
        DrawCharsPass(dc, c, true, true);
    else if (m_pBuffer->styles[0].shadowOn)
        DrawGradientPass(dc, c, true);
    dc->RestoreDC(saved);
    const int saved2 = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    dc->SelectStockObject(NULL_PEN);
    // The gradient pass fills all the glyphs at once; the character pass after it may not fill and
    // adds the outlines and underlines on top.
    if (m_textGradient.on) {
        DrawGradientPass(dc, c, false);
        DrawCharsPass(dc, c, false, false);
    } else {
        DrawCharsPass(dc, c, true, false);
    }
    dc->RestoreDC(saved2);
}

// Walks the lines and their characters, sets up font and colours when the style changes, places
// each character, turns it about the box's centre and draws it as text or as a path. The set-up
// carries over from one line to the next while the style stays the same.
void CTxTextParts::DrawCharsPass(CDC* dc, DrawContext& c, bool fillAllowed, bool shadow)
{
    const TextEditBuffer& b = *m_pBuffer;
    const bool horizontal = IsHorizontal();
    // Objects made here outlive the restore of the DC below.
    std::vector<std::unique_ptr<CGdiObject>> made;
    const int saved = dc->SaveDC();
    int current = -1;
    bool pathMode = false, skip = false;
    double h = 0;
    TEXTMETRIC tm;
    for (int i = 0; i < b.l; ++i) {
        const TextLineRecord& line = b.lines[std::size_t(i)];
        const int end = line.first + line.count;
        // Starts at the infinity that any character beats: horizontal text keeps the largest y and
        // vertical text the smallest x, so one underline position serves a line of mixed sizes.
        double reference = horizontal ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
        bool placed = false;
        for (int k = line.first; k < end;) {
            UINT code = 0;
            const int bytes = CharAt(k, end, &code);
            if (code == 0x0A)
                break;
            const int si = std::min<int>(b.styleIndex[std::size_t(k)], b.s - 1);
            const TextStyleRecord& st = b.styles[std::size_t(si)];
            if (si != current) {
                current = si;
                auto font = std::make_unique<CFont>();
                // If the font cannot be made, the one already selected stays, and the metrics read
                // below belong to it.
                if (CreateStyleFont(dc, *font, st, c.angle))
                    dc->SelectObject(font.get());
                made.push_back(std::move(font));
                tm = TEXTMETRIC{};
                dc->GetTextMetrics(&tm);
                h = StyleThickness(st);
                pathMode = NeedsOutlinePath(st, shadow, fillAllowed, c.mirror);
                const int fill = shadow ? st.shadowFill : st.fillKind;
                skip = false;
                if (!pathMode) {
                    dc->SetTextColor(shadow ? st.shadowColor : st.fillColor);
                    dc->SetBkMode(TRANSPARENT);
                    // Fill 0 draws nothing in plain output, but the character is still placed, so
                    // it counts for the underline.
                    skip = fill == 0;
                } else {
                    dc->SelectStockObject(NULL_PEN);
                    dc->SelectStockObject(NULL_BRUSH);
                    if (!shadow && st.outlineOn) {
                        const int w = RoundToInt(SizeToUnits(m_dScale, 1, st.outlineWidth));
                        auto pen = std::make_unique<CPen>(PS_SOLID, w, st.outlineColor);
                        dc->SelectObject(pen.get());
                        made.push_back(std::move(pen));
                    }
                    if (fillAllowed) {
                        const COLORREF colour = shadow ? st.shadowColor : st.fillColor;
                        std::unique_ptr<CBrush> brush;
                        if (fill == 1)
                            brush = std::make_unique<CBrush>(colour);
                        else if (fill == 2 && HatchStyleOf(shadow ? st.shadowHatch : st.hatch) >= 0)
                            brush = std::make_unique<CBrush>(
                                HatchStyleOf(shadow ? st.shadowHatch : st.hatch), colour);
                        if (brush) {
                            dc->SelectObject(brush.get());
                            made.push_back(std::move(brush));
                        }
                        // The background colour shows between the hatch lines, which needs the
                        // opaque mode.
                        dc->SetBkColor(shadow ? st.shadowBack : st.hatchBack);
                        dc->SetBkMode(OPAQUE);
                    }
                }
            }
            if (shadow && !st.shadowOn) {
                k += bytes;
                continue;
            }
            const double along = line.start + b.positions[std::size_t(k)];
            // Vertical lines are stacked from the right edge to the left: with a width of 100 and
            // line.across = 20 the line's edge is at x = 80.
            double x = horizontal ? along : c.width - line.across;
            double y = horizontal ? line.across : along;
            if (horizontal)
                x = line.start + b.positions[std::size_t(k)];
            else
                y = line.start + b.positions[std::size_t(k)];
            if (shadow) {
                // The shadow offset is a percentage of the character's thickness: 10 at h = 40
                // moves it by 4 units.
                x += st.shadowX * h / 100.0;
                y += st.shadowY * h / 100.0;
            }
            PlaceCharInLine(pathMode, m_header, line.thickness, h, x, y, tm);
            if (!shadow) {
                double r;
                // The underline goes through the middle of the descent. With a tmHeight of 20 and
                // an ascent of 16 that is y + 18; the path case reaches the same place from the
                // baseline, as 16 + 4 / 2.
                if (!pathMode)
                    r = horizontal ? y + (tm.tmHeight + tm.tmAscent) / 2.0
                                   : x - (tm.tmHeight + tm.tmAscent) / 2.0;
                else
                    r = horizontal ? y + tm.tmDescent / 2.0 : x - tm.tmDescent / 2.0;
                reference = horizontal ? std::max(reference, r) : std::min(reference, r);
                placed = true;
            }
            DPoint p{x, y};
            // The rotation comes after the underline position has been taken, because
            // FillUnderlineRun turns the underline itself.
            if (c.angle != 0.0)
                RotatePoint(c.angle, c.cx, c.cy, p);
            if (!pathMode) {
                if (!skip)
                    dc->TextOut(RoundToInt(p.x), RoundToInt(p.y),
                                reinterpret_cast<const char*>(&b.text[std::size_t(k)]), bytes);
            } else {
                DrawGlyphPath(dc, c, code, p.x, p.y, st, nullptr);
            }
            k += bytes;
        }
        // A line that holds just a line feed has placed nothing, so its infinite reference never
        // reaches the underline code.
        if (!shadow && placed)
            DrawUnderlines(dc, c, i, reference);
    }
    dc->RestoreDC(saved);
}

// With a null bounds the glyph is a path of its own, stroked and filled at once. With bounds
// given, the contours go into the path the caller has opened, and bounds grows to hold them.
void CTxTextParts::DrawGlyphPath(CDC* dc, DrawContext& c, UINT code, double x, double y,
                                 const TextStyleRecord& st, DRect* bounds)
{
    const int ox = RoundToInt(x), oy = RoundToInt(y);
    CGlyphOutline outline;
    const GlyphContour* contour = nullptr;
    const int count = outline.GetOutline(*dc, code, &contour);
    // A glyph without contours leaves before BeginPath, so no path is left open.
    if (count <= 0)
        return;
    if (!bounds)
        dc->BeginPath();
    const bool slant = (st.styleBits & TextStyleRecord::kItalic) && st.slantOn == 1;
    const double w = std::tan(-st.slantAngle * 3.141592653589793 / 180.0);
    const double s = std::sin(c.angle), kc = std::cos(c.angle);
    std::vector<POINT> pts;
    for (int i = 0; i < count; ++i, contour = contour->Next()) {
        pts.resize(contour->count);
        CGlyphOutline::ToLogicalPoints(*dc, *contour, pts.data(), ox, oy);
        for (POINT& p : pts) {
            if (slant) {
                // D is the point's distance from the baseline, measured in the turned text, times
                // the slant; the point then moves by D along the text direction. Without rotation
                // and with an angle of 45, a point 10 above the origin moves 10 to the right.
                const double D = w * (s * (p.x - ox) + kc * (p.y - oy));
                p.x = TruncToInt(p.x + RoundAway(kc * D));
                p.y = TruncToInt(p.y - RoundAway(s * D));
            }
            // Mirroring comes last, about the box's centre and not the glyph's, so whole lines
            // change sides: with cx = 50, x = 30 becomes 70.
            if (c.mirror & kMirrorHorizontal)
                p.x = RoundToInt(2 * c.cx - p.x);
            if (c.mirror & kMirrorVertical)
                p.y = RoundToInt(2 * c.cy - p.y);
            // Control points are counted too, so the bounds may be a little larger than the curves
            // but do not cut them.
            if (bounds) {
                bounds->left = std::min<double>(bounds->left, p.x);
                bounds->top = std::min<double>(bounds->top, p.y);
                bounds->right = std::max<double>(bounds->right, p.x);
                bounds->bottom = std::max<double>(bounds->bottom, p.y);
            }
        }
        // Four points are the least that make one cubic segment.
        if (pts.size() >= 4)
            AddContour(dc, pts);
    }
    if (!bounds) {
        dc->EndPath();
        dc->StrokeAndFillPath();
    }
}

// Gathers all the glyphs in one path, clips to it and paints a single gradient over their bounds,
// so that the colours run across the whole text instead of starting again in each character.
// Returns 0 when there is nothing to clip to.
int CTxTextParts::DrawGradientPass(CDC* dc, DrawContext& c, bool shadow)
{
    const TextEditBuffer& b = *m_pBuffer;
    const bool horizontal = IsHorizontal();
    std::vector<std::unique_ptr<CFont>> fonts;
    const int saved = dc->SaveDC();
    dc->BeginPath();
    // Starts inside out: if left is still greater than right after the loops, no glyph has added a
    // point.
    DRect bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    int current = -1;
    double h = 0;
    TEXTMETRIC tm;
    double longest = 0;
    for (int i = 0; i < b.l; ++i) {
        const TextLineRecord& line = b.lines[std::size_t(i)];
        longest = std::max(longest, line.extent);
        const int end = line.first + line.count;
        for (int k = line.first; k < end;) {
            UINT code = 0;
            const int bytes = CharAt(k, end, &code);
            if (code == 0x0A)
                break;
            const int si = std::min<int>(b.styleIndex[std::size_t(k)], b.s - 1);
            const TextStyleRecord& st = b.styles[std::size_t(si)];
            if (si != current) {
                current = si;
                auto font = std::make_unique<CFont>();
                if (CreateStyleFont(dc, *font, st, c.angle))
                    dc->SelectObject(font.get());
                fonts.push_back(std::move(font));
                tm = TEXTMETRIC{};
                dc->GetTextMetrics(&tm);
                h = StyleThickness(st);
            }
            const double along = line.start + b.positions[std::size_t(k)];
            double x = horizontal ? along : c.width - line.across;
            double y = horizontal ? line.across : along;
            if (shadow && (st.shadowOn || m_shadowGradient.on)) {
                x += st.shadowX * h / 100.0;
                y += st.shadowY * h / 100.0;
            }
            PlaceCharInLine(true, m_header, line.thickness, h, x, y, tm);
            DPoint p{x, y};
            if (c.angle != 0.0)
                RotatePoint(c.angle, c.cx, c.cy, p);
            DrawGlyphPath(dc, c, code, p.x, p.y, st, &bounds);
            k += bytes;
        }
    }
    dc->EndPath();
    // The clip is combined with the one already in force. On failure the unfinished path is thrown
    // away before the state is restored.
    if (bounds.left > bounds.right || !dc->SelectClipPath(RGN_AND)) {
        dc->AbortPath();
        dc->RestoreDC(saved);
        return 0;
    }
    // A copy, because the centre and the rotation are adjusted below and the stored record must
    // stay as it is.
    TextGradientRecord record = shadow && m_shadowGradient.on ? m_shadowGradient : m_textGradient;
    // The centre is given in percent of the unturned text block, F long and E deep, while the
    // paint wants it in percent of the turned glyphs' bounds. It is laid out about the middle of
    // the bounds, turned and converted back. With the middle at 200, F = 160 and centreX = 25, p.x
    // is 200 - 80 + 40 = 160 before turning.
    if (c.degrees != 0.0 && record.kind != 0 && b.l > 0) {
        const TextLineRecord& last = b.lines[std::size_t(b.l - 1)];
        double F = longest, E = last.across + last.thickness;
        if (!horizontal)
            std::swap(F, E);
        const DPoint centre = bounds.Center();
        DPoint p{centre.x - F / 2 + F * record.centreX / 100.0,
                 centre.y - E / 2 + E * record.centreY / 100.0};
        RotatePoint(c.angle, centre.x, centre.y, p);
        // The lower limit of 1 prevents a division by zero when the glyphs have no width or
        // height.
        const double bw = std::max(1.0, bounds.Width()), bh = std::max(1.0, bounds.Height());
        record.centreX = std::clamp((p.x - bounds.left) * 100.0 / bw, 0.0, 100.0);
        record.centreY = std::clamp((p.y - bounds.top) * 100.0 / bh, 0.0, 100.0);
    }
    AdjustGradientForTransform(record, c.degrees, c.mirror);
    const PaintStyle paint = GradientToPaintStyle(record, c.printer);
    {
        CTxFDC fdc(dc->GetSafeHdc());
        fdc.SetPrinting(m_bPrintInvert);
        fdc.SetStyle(nullptr, nullptr, &paint);
        // The rectangle itself is not turned, since the glyph path and the record already carry
        // the angle; one unit more to the right and below covers the last column and row.
        fdc.DrawRect(DRect{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1}, 0.0,
                     bounds.Center().x, bounds.Center().y);
    }
    dc->RestoreDC(saved);
    return 1;
}

// Joins neighbouring underlined characters of one colour into a run and fills each run as one
// rectangle. A character without underline, another colour or the end of the line closes the run;
// a change of face or size does not.
void CTxTextParts::DrawUnderlines(CDC* dc, DrawContext& c, int lineIndex, double r)
{
    const TextEditBuffer& b = *m_pBuffer;
    const TextLineRecord& line = b.lines[std::size_t(lineIndex)];
    const bool horizontal = IsHorizontal();
    // The band is 6% of the line's thickness: rows r .. r + t - 1 (horizontal), columns
    // r - t .. r - 1 (vertical).
    const double t = 0.06 * line.thickness;
    const int end = line.first + line.count;
    const double limit = line.start + b.positions[line.first] + line.extent;
    bool open = false;
    double runStart = 0, runEnd = 0;
    COLORREF runColour = 0;
    auto flush = [&] {
        if (!open)
            return;
        open = false;
        const DRect rect =
            horizontal ? DRect{runStart, r, runEnd, r + t} : DRect{r - t, runStart, r, runEnd};
        FillUnderlineRun(dc, c, rect, runColour);
    };
    for (int k = line.first; k < end;) {
        UINT code = 0;
        const int bytes = CharAt(k, end, &code);
        if (code == 0x0A)
            break;
        const int si = std::min<int>(b.styleIndex[std::size_t(k)], b.s - 1);
        const TextStyleRecord& st = b.styles[std::size_t(si)];
        const bool lastChar = k + bytes >= end || b.text[std::size_t(k + bytes)] == 0x0A;
        if (!(st.styleBits & TextStyleRecord::kUnderline)) {
            flush();
            k += bytes;
            continue;
        }
        const double from = line.start + b.positions[std::size_t(k)];
        double to;
        // The run reaches to the next character's position, so the letter spacing is underlined
        // too. The last character has no successor and takes its own advance, or its size in
        // vertical text.
        if (!lastChar)
            to = line.start + b.positions[std::size_t(k + bytes)];
        else
            to = from +
                (horizontal ? b.advances[std::size_t(k)] : SizeToUnits(m_dScale, st.unit, st.size));
        to = std::min(to, limit);
        if (open && runColour != st.fillColor)
            flush();
        if (!open) {
            open = true;
            runStart = from;
            runColour = st.fillColor;
        }
        runEnd = to;
        k += bytes;
    }
    flush();
}

// At a multiple of 90 degrees the run is still an upright rectangle and is filled in whole device
// pixels; at other angles it is drawn as a turned polygon.
void CTxTextParts::FillUnderlineRun(CDC* dc, DrawContext& c, const DRect& run, COLORREF colour)
{
    const long whole = long(c.degrees);
    if (whole % 90 != 0) {
        DPoint corners[4];
        RectToPolygon(run.left, run.top, run.right, run.bottom, corners);
        // Turning first and mirroring second is the order used for the glyphs; the other way
        // round, the underline would part from its text.
        RotatePoints(c.angle, c.cx, c.cy, corners, 4);
        for (DPoint& p : corners) {
            if (c.mirror & kMirrorHorizontal)
                p.x = 2 * c.cx - p.x;
            if (c.mirror & kMirrorVertical)
                p.y = 2 * c.cy - p.y;
        }
        PaintStyle paint;
        paint.fillKind = 1;
        paint.color = colour;
        CTxFDC fdc(dc->GetSafeHdc());
        fdc.SetStyle(nullptr, nullptr, &paint);
        const int saved = fdc.SaveDC();
        fdc.SelectStockObject(NULL_PEN);
        fdc.DrawPolygon(corners, 4, 0.0);
        fdc.RestoreDC(saved);
        return;
    }
    DPoint a{run.left, run.top}, z{run.right, run.bottom};
    // Two opposite corners are enough after a turn by right angles, but they may have changed
    // places, hence the min and max below.
    if (c.angle != 0.0 || c.mirror) {
        DPoint both[2] = {a, z};
        RotatePoints(c.angle, c.cx, c.cy, both, 2);
        for (DPoint& p : both) {
            if (c.mirror & kMirrorHorizontal)
                p.x = 2 * c.cx - p.x;
            if (c.mirror & kMirrorVertical)
                p.y = 2 * c.cy - p.y;
        }
        a = both[0];
        z = both[1];
    }
    double dx0, dy0, dx1, dy1;
    dc->LPtoDPF(std::min(a.x, z.x), std::min(a.y, z.y), &dx0, &dy0);
    dc->LPtoDPF(std::max(a.x, z.x), std::max(a.y, z.y), &dx1, &dy1);
    RECT d{RoundToInt(std::min(dx0, dx1)), RoundToInt(std::min(dy0, dy1)),
           RoundToInt(std::max(dx0, dx1)), RoundToInt(std::max(dy0, dy1))};
    // A thin band can round to nothing, so it gets at least one pixel each way: left 10 and right
    // 10 become 10 and 11.
    d.right = std::max(d.right, d.left + 1);
    d.bottom = std::max(d.bottom, d.top + 1);
    const int saved = dc->SaveDC();
    // d is already in device units, so the mapping is switched to plain pixels for the fill and
    // restored afterwards.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    dc->FillSolidRect(&d, colour);
    dc->RestoreDC(saved);
}
