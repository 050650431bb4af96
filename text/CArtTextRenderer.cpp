/*
 * Draws art text from glyph contours, flat or as a 3D body, with an outline pen and a solid,
 * hatched or gradient fill. DrawStraight lays the glyphs out, sets the text bounds and centre and
 * hands the contours to Draw, which saves pen, brush and background colour, paints and restores
 * them. Flat text is turned and mirrored in PlacePoints; extruded text is flattened in
 * BuildPointBuffer and passed to a CText3D that gets the same angle and flags. Points, contour
 * sizes and contours per character are parallel arrays throughout, so they must be walked in step.
 */
#include "CArtTextRenderer.h"

#include "CArtShared.h"
#include "CText3D.h"
#include "graphics/CGlyphOutline.h"
#include "graphics/CTxFDC.h"
#include "graphics/FDCMath.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/CRgn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void ArtGlyphOutlines::Clear()
{
    points.clear();
    contourSizes.clear();
    charContours.clear();
}

// Appends one character. Two contours of 13 and 7 points add 20 points, the sizes 13 and 7, and
// the single entry 2 in charContours.
void ArtGlyphOutlines::AddChar(const std::vector<std::vector<DPoint>>& contours)
{
    for (const auto& c : contours) {
        points.insert(points.end(), c.begin(), c.end());
        contourSizes.push_back(int(c.size()));
    }
    charContours.push_back(int(contours.size()));
}

CArtTextRenderer::CArtTextRenderer(const ArtTextSettings& settings, double scale)
    : m_settings(settings), m_dScale(scale)
{ }

CArtTextRenderer::~CArtTextRenderer() = default;

// Each glyph is placed at the pen position, which then moves right by the stored advance, or down
// by the font height in vertical writing. The advances are taken from the record and not measured
// here, so they must be filled in beforehand; with zeros, the glyphs of a horizontal line would
// all land on one spot.
bool CArtTextRenderer::LayOutStraight(CDC& dc, const ArtTextSettings& s, double scale, double left,
                                      double top, ArtGlyphOutlines& out, DRect& bounds)
{
    out.Clear();
    CArtShared shared(scale);
    CFont font;
    if (!shared.CreateFont(font, s, 0.0))
        return false;
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    double advances[ArtTextSettings::kMaxTextBytes], heights[ArtTextSettings::kMaxTextBytes];
    shared.GetAdvances(advances, heights, s);
    const int bytes = std::min<int>(s.textBytes, ArtTextSettings::kMaxTextBytes);
    const int chars = std::min<int>(s.charCount, ArtTextSettings::kMaxTextBytes);
    double x = left, y = top;
    int index = 0;
    for (int i = 0; i < chars && index < bytes; ++i, ++index) {
        const UINT code = CArtShared::NextCharCode(s.text, bytes, index);
        CGlyphOutline glyph;
        const GlyphContour* contour = nullptr;
        const int count = glyph.GetOutline(dc, code, &contour);
        std::vector<std::vector<DPoint>> contours;
        for (int c = 0; c < count; ++c, contour = contour->Next()) {
            std::vector<DPoint> pts(contour->count);
            // y is the top of the character cell while glyph contours are measured from the
            // baseline, hence the added ascent.
            CGlyphOutline::ToLogicalPointsF(dc, *contour, pts.data(), x, y + tm.tmAscent);
            contours.push_back(std::move(pts));
        }
        // Also called for a character without contours, such as a space, so that charContours has
        // one entry for each character laid out.
        out.AddChar(contours);
        if (s.horizontal)
            x += advances[i];
        else
            y += heights[i];
    }
    dc.SelectObject(old);
    // Along the writing direction the box is at least 1 unit long, so an empty text does not give
    // a box of no length. Across it, the box is one font height.
    bounds = s.horizontal ? DRect{left, top, std::max(x, left + 1), top + tm.tmHeight}
                          : DRect{left, top, left + tm.tmHeight, std::max(y, top + 1)};
    return true;
}

// The former state is kept in members, so RestoreDC has to follow before PrepareDC is called
// again; a second call in between would save the null pen and brush as the former ones.
void CArtTextRenderer::PrepareDC(CDC& dc)
{
    m_pOldBrush = dc.GetCurrentBrush();
    m_pOldPen = dc.GetCurrentPen();
    dc.SelectStockObject(NULL_BRUSH);
    dc.SelectStockObject(NULL_PEN);
    m_crOldBk = dc.GetBkColor();
}

void CArtTextRenderer::RestoreDC(CDC& dc)
{
    dc.SetBkColor(m_crOldBk);
    if (m_pOldBrush)
        dc.SelectObject(m_pOldBrush);
    if (m_pOldPen)
        dc.SelectObject(m_pOldPen);
}

// With a gradient or no fill, CreateFillBrush answers FALSE and the null brush is selected, so
// StrokeAndFillPath adds just the outline and a gradient painted earlier stays visible. The
// background colour set for a hatch is not undone by ReleaseFillStyles but by RestoreDC.
void CArtTextRenderer::SelectFillStyles(CDC& dc)
{
    CArtShared shared(m_dScale);
    m_pStylePen = dc.GetCurrentPen();
    m_pStyleBrush = dc.GetCurrentBrush();
    m_nOldBkMode = dc.GetBkMode();
    m_pen = std::make_unique<CPen>();
    if (shared.CreateOutlinePen(*m_pen, m_settings))
        dc.SelectObject(m_pen.get());
    else
        dc.SelectStockObject(NULL_PEN);
    m_brush = std::make_unique<CBrush>();
    if (shared.CreateFillBrush(*m_brush, m_settings))
        dc.SelectObject(m_brush.get());
    else
        dc.SelectStockObject(NULL_BRUSH);
    if (m_settings.fillKind == 1) {
        dc.SetBkMode(TRANSPARENT);
    } else if (m_settings.fillKind == 2) {
        // The gaps between the hatch lines show the fill colour.
        dc.SetBkColor(m_settings.fillColor);
        dc.SetBkMode(OPAQUE);
    }
}

void CArtTextRenderer::ReleaseFillStyles(CDC& dc)
{
    if (m_pStylePen)
        dc.SelectObject(m_pStylePen);
    if (m_pStyleBrush)
        dc.SelectObject(m_pStyleBrush);
    dc.SetBkMode(m_nOldBkMode);
    // Destroyed only after the former pen and brush are selected again, because a GDI object must
    // not be deleted while a DC holds it.
    m_pen.reset();
    m_brush.reset();
}

std::vector<POINT> CArtTextRenderer::PlacePoints(const DPoint* pts, int count) const
{
    std::vector<DPoint> p(pts, pts + count);
    // The angle is in degrees. Turning comes before mirroring; in the other order a single mirror
    // flag would make the text lean the opposite way.
    if (m_dAngle != 0.0)
        RotatePoints(m_dAngle * std::numbers::pi / 180.0, m_centre.x, m_centre.y, p.data(), count);
    std::vector<POINT> out(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        DPoint q = p[std::size_t(i)];
        // Mirrors about the centre: with centre.x 100, a point at 130 goes to 200 - 130 = 70. Flag
        // 1 swaps left and right, flag 2 top and bottom, and both may be set.
        if (m_wFlags & 1)
            q.x = 2 * m_centre.x - q.x;
        if (m_wFlags & 2)
            q.y = 2 * m_centre.y - q.y;
        out[std::size_t(i)] = {CArtShared::RoundHalfAway(q.x), CArtShared::RoundHalfAway(q.y)};
    }
    return out;
}

void CArtTextRenderer::DrawOutlines(CDC& dc, const DPoint* pts, const int* sizes, int contours)
{
    // The contours go into the path as fine polygons: several poly-Bezier figures in one path
    // do not make a reliable region in the drawing layer.
    std::vector<POINT> points;
    std::vector<int> counts;
    std::vector<DPoint> curve, flat(5000);
    for (int c = 0; c < contours; ++c) {
        const int n = sizes[c];
        // Fewer than four points hold no cubic segment, and fewer than three flattened points
        // enclose no area. Such a contour is left out, but pts still moves past it so that the
        // next one starts at its own points.
        if (n >= 4) {
            const std::vector<POINT> p = PlacePoints(pts, n);
            curve.resize(std::size_t(n));
            for (int i = 0; i < n; ++i)
                curve[std::size_t(i)] = {double(p[std::size_t(i)].x), double(p[std::size_t(i)].y)};
            const int got = FlattenBezier(curve.data(), n, flat.data(), 5000, 1);
            if (got >= 3) {
                for (int i = 0; i < got; ++i)
                    points.push_back({CArtShared::RoundHalfAway(flat[std::size_t(i)].x),
                                      CArtShared::RoundHalfAway(flat[std::size_t(i)].y)});
                counts.push_back(got);
            }
        }
        pts += n;
    }
    if (counts.empty() || !dc.BeginPath())
        return;
    // All contours of the character go into one PolyPolygon, so that inner contours can cut holes
    // under the fill mode of the DC.
    dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
    dc.CloseFigure();
    dc.EndPath();
    dc.StrokeAndFillPath();
}

// Flattens the contours in their unturned position, because the 3D body gets the angle and the
// mirror flags separately. A contour that yields no points is recorded with size 0, so sizes keeps
// one entry per contour and charContours still fits it. False means that the limit on points or
// contours was reached; pts and sizes are then incomplete.
bool CArtTextRenderer::BuildPointBuffer(CDC& dc, const ArtGlyphOutlines& outlines,
                                        std::vector<DPoint>& pts, std::vector<int>& sizes) const
{
    pts.clear();
    sizes.clear();
    // Printing starts from 64 device units instead of 2048, so the first attempt is finer. The
    // value is converted to logical units: at 6.25 units per pixel, 2048 becomes 12800, which the
    // clamp below brings back to 2048.
    SIZE coarse{dc.IsPrinting() || m_nPrintFlag ? 64 : 2048, 0};
    dc.DPtoLP(&coarse);
    // The flattening doubles its coarseness up to 2048 units; a start above that would never
    // make an attempt.
    const int start = std::clamp<int>(std::abs(coarse.cx), 1, 2048);
    std::size_t at = 0;
    int contour = 0;
    for (int perChar : outlines.charContours) {
        if (int(sizes.size()) + perChar > kMaxContours)
            return false;
        for (int c = 0; c < perChar; ++c, ++contour) {
            const int count = outlines.contourSizes[std::size_t(contour)];
            const int room = std::min<int>(5000, kMaxPoints - int(pts.size()));
            if (room <= 0)
                return false;
            const std::size_t base = pts.size();
            pts.resize(base + std::size_t(room));
            const int got =
                FlattenBezier(outlines.points.data() + at, count, pts.data() + base, room, start);
            // With less than the full 5000 points on offer, a failure is put down to lack of room.
            // With all 5000 on offer it is put down to the contour itself, which is then kept as
            // an empty one.
            if (got <= 0 && count >= 4 && room < 5000)
                return false; // the contour did not fit into what is left of the buffer
            // Gives back the unused room, so that the next contour follows directly after this
            // one.
            pts.resize(base + std::size_t(std::max(got, 0)));
            sizes.push_back(std::max(got, 0));
            at += std::size_t(count);
        }
    }
    return int(sizes.size()) <= kMaxContours;
}

// Draws one path per character. Contours of fewer than two points are not drawn, yet at and
// contour still move past them, which keeps the arrays in step. The entries of charContours must
// not add up to more than sizes holds, as the index is not checked.
void CArtTextRenderer::FillOutlinePolygons(CDC& dc, const std::vector<POINT>& pts,
                                           const std::vector<int>& sizes,
                                           const std::vector<int>& charContours)
{
    std::size_t at = 0, contour = 0;
    for (int perChar : charContours) {
        std::vector<int> counts;
        std::vector<POINT> points;
        for (int c = 0; c < perChar; ++c, ++contour) {
            const int n = sizes[contour];
            if (n >= 2) {
                counts.push_back(n);
                points.insert(points.end(), pts.begin() + long(at), pts.begin() + long(at + n));
            }
            at += std::size_t(n);
        }
        if (counts.empty())
            continue;
        if (!dc.BeginPath())
            continue;
        dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
        dc.CloseFigure();
        dc.EndPath();
        dc.StrokeAndFillPath();
    }
}

// Paints a gradient rectangle over the box of the region and lets the clip cut it to the shape.
// The clip is still set on return, so the callers enclose this in SaveDC and RestoreDC.
void CArtTextRenderer::PaintGradientInRegion(CDC& dc, CRgn& region)
{
    RECT r;
    if (region.GetRgnBox(&r) == NULLREGION)
        return;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    // The region box is in device units while DrawRect works in logical ones. Where the logical y
    // axis points up, top and bottom change places in the conversion, which Normalize puts right.
    dc.DPtoLP(corners, 2);
    DRect box{double(corners[0].x), double(corners[0].y), double(corners[1].x),
              double(corners[1].y)};
    box.Normalize();
    // RGN_AND keeps a clip that was already set on dc in force.
    dc.SelectClipRgn(&region, RGN_AND);
    PaintStyle paint;
    CArtShared(m_dScale).ToStyles(nullptr, &paint, m_settings, dc.IsPrinting() ? 1 : 0);
    AdjustGradient(paint, m_dAngle, m_wFlags, m_centre, m_textBounds, box);
    CTxFDC fdc(dc.GetSafeHdc());
    fdc.SetPrinting(m_nPrintFlag);
    LineStyle none;
    none.kind = 0;
    fdc.SetStyle(&none, nullptr, &paint);
    const DPoint c = box.Center();
    fdc.DrawRect(box, 0.0, c.x, c.y);
}

// The contours of all characters form one region, so the gradient runs once across the whole text
// instead of starting again in each glyph. Any outline is drawn later by the caller.
void CArtTextRenderer::FillGradientOutlines(CDC& dc, const ArtGlyphOutlines& outlines)
{
    const int saved = dc.SaveDC();
    // The turned and mirrored contours go into the path as fine polygons: joining several
    // poly-Bezier figures in one path is not reliable in the region conversion.
    std::vector<POINT> points;
    std::vector<int> counts;
    std::vector<DPoint> curve, flat;
    std::size_t at = 0;
    for (int n : outlines.contourSizes) {
        if (n >= 4) {
            const std::vector<POINT> p = PlacePoints(outlines.points.data() + at, n);
            curve.resize(std::size_t(n));
            for (int i = 0; i < n; ++i)
                curve[std::size_t(i)] = {double(p[std::size_t(i)].x), double(p[std::size_t(i)].y)};
            flat.resize(5000);
            const int got = FlattenBezier(curve.data(), n, flat.data(), 5000, 1);
            if (got >= 3) {
                for (int i = 0; i < got; ++i)
                    points.push_back({CArtShared::RoundHalfAway(flat[std::size_t(i)].x),
                                      CArtShared::RoundHalfAway(flat[std::size_t(i)].y)});
                counts.push_back(got);
            }
        }
        at += std::size_t(n);
    }
    if (!counts.empty() && dc.BeginPath()) {
        dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
        dc.CloseFigure();
        dc.EndPath();
        CRgn region;
        if (region.CreateFromPath(&dc))
            PaintGradientInRegion(dc, region);
    }
    dc.RestoreDC(saved);
}

// Takes points that are already in their final place, so PlacePoints is not called. Each character
// becomes a region of its own and the regions are joined with RGN_OR, so an area where two
// characters overlap stays filled.
void CArtTextRenderer::FillGradientPolygons(CDC& dc, const std::vector<POINT>& pts,
                                            const std::vector<int>& sizes,
                                            const std::vector<int>& charContours)
{
    const int saved = dc.SaveDC();
    CRgn shape;
    bool have = false;
    std::size_t at = 0, contour = 0;
    for (int perChar : charContours) {
        std::vector<int> counts;
        std::vector<POINT> points;
        for (int c = 0; c < perChar; ++c, ++contour) {
            const int n = sizes[contour];
            if (n >= 2) {
                counts.push_back(n);
                points.insert(points.end(), pts.begin() + long(at), pts.begin() + long(at + n));
            }
            at += std::size_t(n);
        }
        if (counts.empty() || !dc.BeginPath())
            continue;
        dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
        dc.CloseFigure();
        dc.EndPath();
        CRgn part;
        if (!part.CreateFromPath(&dc))
            continue;
        if (!have) {
            // CopyRgn writes into an existing region, so an empty one is made first.
            shape.CreateRectRgn(0, 0, 0, 0);
            have = shape.CopyRgn(&part) != RGN_ERROR;
        } else {
            have = shape.CombineRgn(&shape, &part, RGN_OR) != RGN_ERROR;
        }
    }
    if (have)
        PaintGradientInRegion(dc, shape);
    dc.RestoreDC(saved);
}

// Adapts a gradient defined on the unturned text bounds t to the box of the shape as drawn.
// Turning is handled first and mirroring second, the same order as in PlacePoints. What a mirror
// changes depends on the kind: the rotation for 0, the shift for 1 and 2, both for 3.
void CArtTextRenderer::AdjustGradient(PaintStyle& paint, double a, WORD flags, const DPoint& centre,
                                      const DRect& t, const DRect& box)
{
    const int k = paint.gradKind;
    double& r = paint.rotation;
    double& sx = paint.shiftX;
    double& sy = paint.shiftY;
    if (a != 0.0 && k != 0) {
        // The shift is a percentage of t. With t 200 wide and 100 high at (0, 0), centre (100, 50)
        // and shift 0 and 50, the point is (0, 50); a turn by 180 degrees takes it to (200, 50),
        // and in an equal box the shift becomes 100 and 50. A box without width or height keeps
        // the old value, which avoids a division by zero.
        DPoint p{t.left + sx * 0.01 * (t.right - t.left), t.top + sy * 0.01 * (t.bottom - t.top)};
        RotatePoints(a * std::numbers::pi / 180.0, centre.x, centre.y, &p, 1);
        if (box.right != box.left)
            sx = std::clamp((p.x - box.left) / (box.right - box.left) * 100.0, 0.0, 100.0);
        if (box.bottom != box.top)
            sy = std::clamp((p.y - box.top) / (box.bottom - box.top) * 100.0, 0.0, 100.0);
    }
    // ToStyles has negated the stored rotation, so -r is back in the stored sense. The text angle
    // is subtracted there and the sign turned again.
    if (a != 0.0)
        r = -NormalizeAngle(-r - a);
    switch (k) {
    case 0:
        // With r = 30, flag 1 gives 180 - 30 = 150 and flag 2 alone gives 360 - 30 = 330, each
        // then normalised.
        if (flags & 1)
            r = NormalizeAngle(180.0 - r);
        if (flags & 2)
            r = NormalizeAngle(360.0 - r);
        break;
    case 1:
    case 2:
        // A centre 20 percent from the left ends up at 80 percent.
        if (flags & 1)
            sx = 100.0 - sx;
        if (flags & 2)
            sy = 100.0 - sy;
        break;
    case 3:
        if (flags & 1) {
            r = NormalizeAngle(180.0 - r);
            sx = 100.0 - sx;
        }
        if (flags & 2) {
            r = NormalizeAngle(360.0 - r);
            sy = 100.0 - sy;
        }
        break;
    default: break;
    }
}

// Answers 1 when the text was drawn and 0 when the point buffer could not be built or the body
// could not be drawn; RestoreDC is called on each way out. m_centre and m_textBounds must be set
// before, since PlacePoints and the gradient read them.
int CArtTextRenderer::Draw(CDC& dc, const ArtGlyphOutlines& outlines, const DRect& box3D,
                           const DPoint& bodyOffset, const DPoint* mirrorSize)
{
    PrepareDC(dc);
    if (!m_settings.extrude) {
        // The gradient is painted first so that the outline pen draws over it.
        if (m_settings.fillKind == 3)
            FillGradientOutlines(dc, outlines);
        SelectFillStyles(dc);
        std::size_t at = 0, contour = 0;
        for (int perChar : outlines.charContours) {
            // A character without contours is skipped because contour may already be past the last
            // entry of contourSizes, as with a space at the end of the text.
            if (perChar > 0) {
                DrawOutlines(dc, outlines.points.data() + at, &outlines.contourSizes[contour],
                             perChar);
                for (int c = 0; c < perChar; ++c)
                    at += std::size_t(outlines.contourSizes[contour + std::size_t(c)]);
                contour += std::size_t(perChar);
            }
        }
        ReleaseFillStyles(dc);
        RestoreDC(dc);
        return 1;
    }
    std::vector<DPoint> flat;
    std::vector<int> sizes;
    if (!BuildPointBuffer(dc, outlines, flat, sizes)) {
        RestoreDC(dc);
        return 0;
    }
    CText3D body;
    body.m_dAngle = m_dAngle;
    body.m_wFlags = m_wFlags;
    body.Setup(m_settings, box3D.left, box3D.top, box3D.Width(), box3D.Height(), mirrorSize,
               &bodyOffset);
    int n = int(flat.size());
    int count = int(sizes.size());
    // Comes before the fill of the front face, so the face lies over the body. The face is built
    // from flat, sizes, n and count as they stand after this call.
    if (n > 0 && !body.DrawExtruded(dc, flat.data(), n, sizes.data(), count)) {
        RestoreDC(dc);
        return 0;
    }
    std::vector<POINT> pts(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        pts[std::size_t(i)] = {CArtShared::RoundHalfAway(flat[std::size_t(i)].x),
                               CArtShared::RoundHalfAway(flat[std::size_t(i)].y)};
    flat.clear();
    sizes.resize(std::size_t(count));
    if (m_settings.fillKind == 3)
        FillGradientPolygons(dc, pts, sizes, outlines.charContours);
    SelectFillStyles(dc);
    FillOutlinePolygons(dc, pts, sizes, outlines.charContours);
    ReleaseFillStyles(dc);
    RestoreDC(dc);
    return 1;
}

// Bounds and centre are stored before Draw because turning, mirroring and the gradient refer to
// them. Plain text goes on with a zero body offset; extruded text first has its offset worked out
// by a separate CText3D with the same angle and flags.
int CArtTextRenderer::DrawStraight(CDC& dc, double left, double top)
{
    ArtGlyphOutlines outlines;
    DRect bounds;
    if (!LayOutStraight(dc, m_settings, m_dScale, left, top, outlines, bounds))
        return 0;
    m_textBounds = bounds;
    m_centre = bounds.Center();
    if (!m_settings.extrude)
        return Draw(dc, outlines, bounds, {});
    // The body's size and offset, from the flattened outline as the drawing will use it.
    std::vector<DPoint> flat;
    std::vector<int> sizes;
    if (!BuildPointBuffer(dc, outlines, flat, sizes))
        return 0;
    CText3D body;
    body.m_dAngle = m_dAngle;
    body.m_wFlags = m_wFlags;
    DPoint size{bounds.Width(), bounds.Height()};
    // Works on a flattened copy made for this call. Draw flattens the contours again, so a change
    // to flat or sizes here does not reach the drawing.
    const DPoint offset = body.Extrude(m_settings, bounds.left, bounds.top, size, flat.data(),
                                       int(flat.size()), sizes.data(), int(sizes.size()));
    return Draw(dc, outlines, bounds, offset);
}
