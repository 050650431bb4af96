/*
 * Bends art text into an envelope between two cubic edges. ResetLayout and UpdateLayout copy the
 * settings, load a preset's edges where needed and measure the box they fill; ScaleEnvelope
 * resizes the edges and measures again. Draw relies on that measured state: it sets the draw
 * origin, lets BuildOutlines map every glyph into its cell of the envelope, and hands the outlines
 * to CArtTextRenderer, which turns, mirrors and paints them. The edges are the master data, and
 * offsets and sizes are derived from them, so a change to the edges must be followed by
 * MeasureEnvelope.
 */
#include "CHenkei.h"

#include "ArtCurveMath.h"
#include "CArtShared.h"
#include "CArtTextRenderer.h"
#include "CText3D.h"
#include "graphics/CArchive.h"
#include "platform/CDC.h"
#include "platform/CFont.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CHenkei, CObject)

namespace {

// Width and height of the edges in preset units, then edge A and edge B as four points each.
// Presets 3, 5 and 7 run their edges down the left and right sides; preset 30 is only read from
// stored documents.
constexpr EnvelopePreset kPresets[CHenkei::kPresetCount] = {
    {150, 100, {0, 0, 25, 0, 75, 0, 100, 0}, {-25, 100, 0, 100, 100, 100, 125, 100}},   // 0
    {100, 100, {0, 0, 0, -67, 100, -67, 100, 0}, {0, 0, 0, 67, 100, 67, 100, 0}},       // 1
    {100, 125, {0, 0, 33, 33, 67, 33, 100, 0}, {0, 100, 33, 133, 67, 133, 100, 100}},   // 2
    {125, 100, {0, 0, 33, 33, 33, 67, 0, 100}, {100, 0, 133, 33, 133, 67, 100, 100}},   // 3
    {100, 125, {0, 0, 33, -33, 67, -33, 100, 0}, {15, 100, 35, 67, 65, 67, 85, 100}},   // 4
    {125, 100, {0, 15, 33, 35, 33, 65, 0, 85}, {100, 0, 133, 33, 133, 67, 100, 100}},   // 5
    {100, 120, {0, 0, 33, -33, 67, 33, 100, 0}, {0, 100, 33, 67, 67, 133, 100, 100}},   // 6
    {120, 100, {0, 0, 33, 33, -33, 67, 0, 100}, {100, 0, 133, 33, 67, 67, 100, 100}},   // 7
    {100, 150, {0, 0, 33, -33, 67, -33, 100, 0}, {0, 100, 33, 133, 67, 133, 100, 100}}, // 8
    {100, 100, {0, 0, 33, 33, 67, 33, 100, 0}, {0, 100, 33, 67, 67, 67, 100, 100}},     // 9
    {100, 100, {0, 0, 33, 11, 67, 22, 100, 33}, {0, 100, 33, 89, 67, 78, 100, 67}},     // 10
    {100, 100, {0, 33, 33, 22, 67, 11, 100, 0}, {0, 67, 33, 78, 67, 89, 100, 100}},     // 11
    {100, 125, {0, 0, 33, -33, 67, -33, 100, 0}, {0, 100, 33, 100, 67, 100, 100, 100}}, // 12
    {100, 125, {0, 0, 33, 0, 67, 0, 100, 0}, {0, 100, 33, 133, 67, 133, 100, 100}},     // 13
    {100, 100, {0, 0, 33, 33, 67, 33, 100, 0}, {0, 100, 33, 100, 67, 100, 100, 100}},   // 14
    {100, 100, {0, 0, 33, 0, 67, 0, 100, 0}, {0, 100, 33, 67, 67, 67, 100, 100}},       // 15
    {100, 100, {0, 0, 33, 17, 67, 33, 100, 50}, {0, 100, 33, 100, 67, 100, 100, 100}},  // 16
    {100, 100, {0, 50, 33, 33, 67, 17, 100, 0}, {0, 100, 33, 100, 67, 100, 100, 100}},  // 17
    {100, 100, {0, 0, 33, 0, 67, 0, 100, 0}, {0, 100, 33, 83, 67, 67, 100, 50}},        // 18
    {100, 100, {0, 0, 33, 0, 67, 0, 100, 0}, {0, 50, 33, 67, 67, 83, 100, 100}},        // 19
    {100, 100, {0, 0, 33, 0, 67, 0, 100, 0}, {33, 100, 42, 100, 58, 100, 67, 100}},     // 20
    {100, 125, {0, 0, 33, -33, 67, -33, 100, 0}, {0, 100, 33, 67, 67, 67, 100, 100}},   // 21
    {100, 100, {15, 0, 37, 47, 63, 47, 85, 0}, {0, 47, 22, 118, 78, 118, 100, 47}},     // 22
    {100, 150, {0, 0, 33, -17, 67, -33, 100, -50}, {0, 100, 33, 83, 67, 67, 100, 50}},  // 23
    {100, 150, {0, 0, 33, 17, 67, 33, 100, 50}, {0, 100, 33, 117, 67, 133, 100, 150}},  // 24
    {100, 125, {0, 0, 33, -8, 67, -17, 100, -25}, {0, 100, 33, 75, 67, 50, 100, 25}},   // 25
    {100, 125, {0, 0, 33, 8, 67, 17, 100, 25}, {0, 50, 33, 75, 67, 100, 100, 125}},     // 26
    {100, 125, {0, 50, 33, 25, 67, 0, 100, -25}, {0, 100, 33, 92, 67, 83, 100, 75}},    // 27
    {100, 125, {0, 0, 33, 25, 67, 50, 100, 75}, {0, 100, 33, 108, 67, 117, 100, 125}},  // 28
    {100, 100, {0, 35, 33, 53, 67, 43, 100, 0}, {0, 85, 33, 105, 67, 105, 100, 85}},    // 29
    {100, 100, {0, 0, 33, 43, 67, 53, 100, 15}, {0, 85, 33, 105, 67, 105, 100, 85}},    // 30
};

// Blends two curves by blending their control points, which gives exactly the curve lying at
// fraction f between them: f = 0 yields a, f = 1 yields b.
void Lerp(const DPoint a[4], const DPoint b[4], double f, DPoint out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = {a[i].x + f * (b[i].x - a[i].x), a[i].y + f * (b[i].y - a[i].y)};
}

DPoint CurveAt(const DPoint c[4], double t)
{
    const double x[4] = {c[0].x, c[1].x, c[2].x, c[3].x};
    const double y[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
    return {BezierValue(x, t), BezierValue(y, t)};
}

double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

DPoint Finite(const DPoint& p)
{
    return {Finite(p.x), Finite(p.y)};
}

} // namespace

const EnvelopePreset* CHenkei::GetPreset(int index)
{
    return index >= 0 && index < kPresetCount ? &kPresets[index] : nullptr;
}

// The settings must be copied first, since LoadPreset takes the shape and text direction from
// m_settings. Preset 0 with an extentCx of 500 is scaled by 5 when the text runs along the edges,
// so its x range of -25 to 125 becomes -125 to 625: the envelope may be larger than the text
// extent.
void CHenkei::ResetLayout(CDC& dc, const ArtTextSettings& settings, double scale)
{
    m_dScale = scale;
    m_settings = settings;
    LoadPreset(100.0, 100.0, m_settings.extentCx, m_settings.extentCy);
    MeasureEnvelope(dc);
}

void CHenkei::UpdateLayout(CDC& dc, const ArtTextSettings& settings)
{
    m_settings = settings;
    // The comparison is with the preset the edges came from, not with the old settings. The new
    // preset is divided by its own extent and so fills the box last measured, which keeps a
    // resized part at its size.
    if (m_settings.shapeIndex != m_nEdgeShape) {
        if (const EnvelopePreset* p = GetPreset(m_settings.shapeIndex))
            LoadPreset(p->width, p->height, m_envelopeSize.x, m_envelopeSize.y);
    }
    MeasureEnvelope(dc);
}

void CHenkei::ScalePoints(double sx, double sy)
{
    for (int i = 0; i < 4; ++i) {
        m_edgeA[i] = {m_edgeA[i].x * sx, m_edgeA[i].y * sy};
        m_edgeB[i] = {m_edgeB[i].x * sx, m_edgeB[i].y * sy};
    }
}

bool CHenkei::TextCrossesEdges() const
{
    // The edges run sideways when uprightChars is 0 and downwards otherwise. Horizontal text with
    // 0 and vertical text with 1 therefore follow the edges; the other two pairings cross from A
    // to B.
    return (m_settings.uprightChars == 0) != (m_settings.horizontal != 0);
}

void CHenkei::ScaleEdge(DPoint edge[4], double sx, double sy, double bend)
{
    // The end points are copied because the loop overwrites edge[0] before the later chord points
    // are worked out. The ends lie on the chord, so they take only sx and sy. For the point (33,
    // 33) between ends (0, 0) and (0, 100), with sx 5 and bend 2, x becomes 66 instead of 165.
    const DPoint p0 = edge[0], p3 = edge[3];
    for (int i = 0; i < 4; ++i) {
        const double f = i / 3.0;
        const DPoint chord{p0.x + f * (p3.x - p0.x), p0.y + f * (p3.y - p0.y)};
        edge[i] = {chord.x * sx + (edge[i].x - chord.x) * bend,
                   chord.y * sy + (edge[i].y - chord.y) * bend};
    }
}

void CHenkei::LoadPreset(double presetW, double presetH, double boxW, double boxH)
{
    const EnvelopePreset* p = GetPreset(m_settings.shapeIndex);
    if (!p || presetW == 0.0 || presetH == 0.0)
        return;
    // Set only once a usable preset is found; an index without one keeps both the old edges and
    // their number.
    m_nEdgeShape = m_settings.shapeIndex;
    for (int i = 0; i < 4; ++i) {
        m_edgeA[i] = {double(p->edgeA[2 * i]), double(p->edgeA[2 * i + 1])};
        m_edgeB[i] = {double(p->edgeB[2 * i]), double(p->edgeB[2 * i + 1])};
    }
    double sx = boxW / presetW, sy = boxH / presetH;
    if (!TextCrossesEdges()) {
        ScalePoints(sx, sy);
        return;
    }
    // The text runs from edge A to edge B: the edges' bends are drawn to the text's thickness
    // across, and the straight chords between their ends take the rest of the box along. Edges
    // whose chords do not part along (a lens) keep the plain scaling.
    const bool horizontal = m_settings.horizontal != 0;
    const double bend = horizontal ? sy : sx;
    // Measured while the edges are still in preset units, which the limit of 1 below also refers
    // to. For vertical text preset 1 has all four end points at y 0, so the span is 0 and could
    // not be divided by.
    const double span = ChordSpanAlong();
    if (span < 1.0) {
        ScalePoints(sx, sy);
        return;
    }
    // Room is the length the bends need beyond the chords. Preset 3 loaded at 125 x 100 into a box
    // of 1000 x 200 has bend 2, span 100 and room 50, so sx is 9.5: the chords take 950 and the
    // bulge the rest. From ResetLayout presetW is 100, so room is 0 and the chords take the whole
    // text extent. The outer max keeps the chords from turning inside out in a box shorter than
    // the bends.
    const double room = std::max(0.0, (horizontal ? presetW : presetH) - span) * bend;
    (horizontal ? sx : sy) = std::max(0.0, (horizontal ? boxW : boxH) - room) / span;
    ScaleEdge(m_edgeA, sx, sy, bend);
    ScaleEdge(m_edgeB, sx, sy, bend);
}

double CHenkei::ChordSpanAlong() const
{
    const bool horizontal = m_settings.horizontal != 0;
    const auto along = [&](const DPoint& q) { return horizontal ? q.x : q.y; };
    // Only the end points count, not the inner control points, so a bulge adds nothing to the
    // span.
    const double ends[4] = {along(m_edgeA[0]), along(m_edgeA[3]), along(m_edgeB[0]),
                            along(m_edgeB[3])};
    return *std::max_element(ends, ends + 4) - *std::min_element(ends, ends + 4);
}

void CHenkei::ScaleEnvelope(CDC& dc, double sx, double sy)
{
    // Both lengths are in current units here: the envelope size comes from the last measurement,
    // so it must match the edges as they stand.
    const double along = m_settings.horizontal ? m_envelopeSize.x : m_envelopeSize.y;
    if (!TextCrossesEdges() || ChordSpanAlong() < 0.01 * along) {
        ScalePoints(sx, sy);
    } else {
        // Resizing keeps the bends drawn to the thickness across (see LoadPreset); the chords
        // take what the new length leaves them, so that the envelope still grows by the factor.
        const bool horizontal = m_settings.horizontal != 0;
        const double bend = horizontal ? sy : sx, span = ChordSpanAlong();
        const double room = std::max(0.0, along - span);
        double& chord = horizontal ? sx : sy;
        // The right-hand side still reads the requested factor, which is then replaced by the one
        // for the chords. With a length of 1000, chords of 950, sx 2 and sy 1, the room stays 50
        // and the chord factor is 1950 / 950, so the new length is 2000 as asked.
        chord = std::max(0.0, along * chord - room * bend) / span;
        ScaleEdge(m_edgeA, sx, sy, bend);
        ScaleEdge(m_edgeB, sx, sy, bend);
    }
    MeasureEnvelope(dc);
}

void CHenkei::MeasureEnvelope(CDC&)
{
    DPoint corners[4];
    const DPoint* edges[2] = {m_edgeA, m_edgeB};
    for (int e = 0; e < 2; ++e) {
        const double x[4] = {edges[e][0].x, edges[e][1].x, edges[e][2].x, edges[e][3].x};
        const double y[4] = {edges[e][0].y, edges[e][1].y, edges[e][2].y, edges[e][3].y};
        // The extent of the curve itself is taken, not that of its control points: the lower edge
        // of preset 2 has control points at y 133 but peaks at 124.75.
        BezierExtent(x, corners[2 * e].x, corners[2 * e + 1].x);
        BezierExtent(y, corners[2 * e].y, corners[2 * e + 1].y);
    }
    DRect box;
    GetPointsBounds(box, corners, 4);
    // The offset moves the box's top-left to the origin; a box starting at x -25 gets an offset of
    // 25.
    m_envelopeOffset = {-box.left, -box.top};
    m_envelopeSize = {box.Width(), box.Height()};
    m_extrudeSize = m_textSize = m_envelopeSize;
    if (m_settings.extrude) {
        DPoint square[4];
        // The envelope's rectangle is extruded in place of the glyphs, so the size of the body is
        // known without building any outline.
        RectToPolygon(box.left, box.top, box.right, box.bottom, square);
        const int sizes[1] = {4};
        CText3D body;
        m_extrudeOffset =
            body.Extrude(m_settings, box.left, box.top, m_extrudeSize, square, 4, sizes, 1);
        m_textSize = m_extrudeSize;
    }
}

// A cubic is fixed by its end values and end slopes, so the piece is exact. Slopes shrink with the
// parameter range, and an inner control point lies a third of the slope from its end. The values
// 0, 1, 2, 3 cut to [0, 0.5] give 0, 0.5, 1, 1.5.
void CHenkei::SubCurve(const double p[4], double t0, double t1, double out[4])
{
    const double b0 = BezierValue(p, t0), b1 = BezierValue(p, t1);
    const double d = (t1 - t0) / 3.0;
    out[0] = b0;
    out[1] = b0 + d * BezierDerivative(p, t0);
    out[2] = b1 - d * BezierDerivative(p, t1);
    out[3] = b1;
}

void CHenkei::SubCurve(const DPoint p[4], double t0, double t1, DPoint out[4])
{
    const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x};
    const double y[4] = {p[0].y, p[1].y, p[2].y, p[3].y};
    double ox[4], oy[4];
    SubCurve(x, t0, t1, ox);
    SubCurve(y, t0, t1, oy);
    for (int i = 0; i < 4; ++i)
        out[i] = {ox[i], oy[i]};
}

void CHenkei::CellCurves(double s0, double s1, double b0, double b1, DPoint c[4], DPoint d[4]) const
{
    // When the text follows the edges, both are cut to the character's span and then blended at
    // the two band limits, so c and d run along the text. When it crosses them, the blends at s0
    // and s1 are cut to the band, so c and d run across the text. BuildOutlines has to pick its
    // glyph axis to match.
    if (!TextCrossesEdges()) {
        DPoint a[4], b[4];
        SubCurve(m_edgeA, s0, s1, a);
        SubCurve(m_edgeB, s0, s1, b);
        Lerp(a, b, b0, c);
        Lerp(a, b, b1, d);
    } else {
        DPoint e0[4], e1[4];
        Lerp(m_edgeA, m_edgeB, s0, e0);
        Lerp(m_edgeA, m_edgeB, s1, e1);
        SubCurve(e0, b0, b1, c);
        SubCurve(e1, b0, b1, d);
    }
}

// Maps the glyphs character by character, with pen as the running position along the text. Text
// without any outline still succeeds and leaves bounds an empty rectangle at 0. The draw origin
// must already be set, as it is added to every point.
bool CHenkei::BuildOutlines(CDC& dc, ArtGlyphOutlines& out, DRect& bounds)
{
    out.Clear();
    m_charContours.clear();
    bounds = {};
    bool haveBounds = false;
    CArtShared shared(m_dScale);
    CFont font;
    if (!shared.CreateFont(font, m_settings, 0.0))
        return false;
    CFont* old = dc.SelectObject(&font);
    // Zeroed so that tmHeight stays 0 if the call fails; the test in the loop then skips the
    // mapping that divides by it.
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    double advances[ArtTextSettings::kMaxTextBytes], heights[ArtTextSettings::kMaxTextBytes];
    shared.GetAdvances(advances, heights, m_settings);
    // Both counts are capped at the size of the arrays above, whatever the settings say.
    const int bytes = std::min<int>(m_settings.textBytes, ArtTextSettings::kMaxTextBytes);
    const int chars = std::min<int>(m_settings.charCount, ArtTextSettings::kMaxTextBytes);
    const bool horizontal = m_settings.horizontal != 0;
    const double length = horizontal ? m_settings.extentCx : m_settings.extentCy;
    double pen = 0.0;
    int index = 0;
    // i counts characters and indexes the advances, while index counts bytes of the text; the loop
    // ends with whichever runs out first.
    for (int i = 0; i < chars && index < bytes; ++i, ++index) {
        const UINT code = CArtShared::NextCharCode(m_settings.text, bytes, index);
        std::vector<std::vector<DPoint>> lists;
        GLYPHMETRICS gm;
        std::vector<BYTE> native;
        std::vector<SegmentContour> contours;
        DPoint lo, hi;
        // A character that fails any of these tests keeps an empty list but is still added below
        // and still moves the pen, so spaces hold their place.
        if (length > 0.0 && tm.tmHeight > 0 && GetNativeOutline(dc, code, gm, native) &&
            OutlineToSegments(native.data(), native.size(), contours, lo, hi) > 0) {
            // Glyph metrics come in device units; they are converted because the pen, the extents
            // and the text metrics are logical.
            SIZE bb{LONG(gm.gmBlackBoxX), LONG(gm.gmBlackBoxY)};
            SIZE o{gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y};
            dc.DPtoLP(&bb);
            dc.DPtoLP(&o);
            double s0, s1, b0, b1;
            if (horizontal) {
                // The span runs from the pen to the right side of the black box, the band from the
                // box's top to its bottom within the font height. With length 1000, pen 300,
                // origin x 10 and box width 80, the span is 0.3 to 0.39; with ascent 80, height
                // 100, origin y 70 and box height 70, the band is 0.1 to 0.8.
                s0 = pen / length;
                s1 = (pen + o.cx + bb.cx) / length;
                b0 = (tm.tmAscent - o.cy) / double(tm.tmHeight);
                b1 = (tm.tmAscent - o.cy + bb.cy) / double(tm.tmHeight);
            } else {
                // The glyph stands in its own cell below the pen: its black box starts the
                // font's ascent less the box's top below the pen (both ends in logical units,
                // as the pen is).
                s0 = (pen + tm.tmAscent - o.cy) / length;
                s1 = (pen + tm.tmAscent - o.cy + bb.cy) / length;
                const double w = m_settings.extentCx;
                // The character is centred in the column by its advance: a column of 100 and an
                // advance of 60 give the band 0.2 to 0.8. An advance wider than the column, or a
                // column without width, gets the full band 0 to 1.
                b0 = w > 0 ? std::max(0.0, (w - advances[i]) / (2 * w)) : 0.0;
                b1 = 1.0 - b0;
            }
            DPoint c[4], d[4];
            CellCurves(s0, s1, b0, b1, c, d);
            // Glyph box in outline units (y up), widened to the control points.
            double left = std::min<double>(gm.gmptGlyphOrigin.x, lo.x);
            // The unconverted metrics are used here because the outline points are not converted
            // either. Taking in the control points keeps u and v within 0 to 1.
            double bottom = std::min<double>(gm.gmptGlyphOrigin.y - double(gm.gmBlackBoxY), lo.y);
            double right = std::max<double>(gm.gmptGlyphOrigin.x + double(gm.gmBlackBoxX), hi.x);
            double top = std::max<double>(gm.gmptGlyphOrigin.y, hi.y);
            // A glyph without width or height would make the map divide by zero.
            if (left == right)
                right += 1;
            if (bottom == top)
                top += 1;
            // Here c and d run down the glyph, so v is the position on them and u the step from c
            // to d; otherwise the roles are swapped.
            const bool upright = m_settings.uprightChars == 1;
            auto map = [&](double x, double y) {
                const double u = (x - left) / (right - left);
                // Outline y grows upwards, so v is turned round to be 0 at the glyph's top.
                const double v = 1.0 - (y - bottom) / (top - bottom);
                const double along = upright ? v : u, across = upright ? u : v;
                const DPoint p = CurveAt(c, along), q = CurveAt(d, along);
                return DPoint{p.x + across * (q.x - p.x) + m_drawOrigin.x,
                              p.y + across * (q.y - p.y) + m_drawOrigin.y};
            };
            for (const SegmentContour& contour : contours) {
                if (contour.empty())
                    continue;
                std::vector<DPoint> list;
                list.reserve(contour.size() * 3 + 1);
                for (std::size_t s = 0; s < contour.size(); ++s) {
                    DPoint seg[4];
                    for (int k = 0; k < 4; ++k)
                        seg[k] = map(contour[s].x[k], contour[s].y[k]);
                    // Later segments leave out their first point, which stands for the end of the
                    // one before; 4 segments give 13 points, the 3n + 1 form ArtGlyphOutlines
                    // needs.
                    for (int k = s == 0 ? 0 : 1; k < 4; ++k)
                        list.push_back(seg[k]);
                    const double px[4] = {seg[0].x, seg[1].x, seg[2].x, seg[3].x};
                    const double py[4] = {seg[0].y, seg[1].y, seg[2].y, seg[3].y};
                    const DRect b = BezierBounds(px, py);
                    // The first segment replaces the bounds; a union with the initial zero
                    // rectangle would stretch them to the origin.
                    if (!haveBounds) {
                        bounds = b;
                        haveBounds = true;
                    } else {
                        bounds.left = std::min(bounds.left, b.left);
                        bounds.top = std::min(bounds.top, b.top);
                        bounds.right = std::max(bounds.right, b.right);
                        bounds.bottom = std::max(bounds.bottom, b.bottom);
                    }
                }
                lists.push_back(std::move(list));
            }
        }
        // Added even when empty, so that the contour counts stay in step with the characters.
        out.AddChar(lists);
        m_charContours.push_back(int(lists.size()));
        pen += horizontal ? advances[i] : heights[i];
    }
    // The font is a local object and must leave the DC before it is destroyed.
    dc.SelectObject(old);
    return true;
}

int CHenkei::Draw(CDC& dc, double x, double y, double angle, WORD flipBits, const DPoint& centre,
                  int printFlag)
{
    // Must precede BuildOutlines, which adds this origin. With the envelope's left at -25 and x at
    // 100, the origin is 125 and the leftmost edge point lands on 100.
    m_drawOrigin = {x + m_envelopeOffset.x, y + m_envelopeOffset.y};
    m_dAngle = angle;
    m_wFlipBits = flipBits;
    m_nPrintFlag = printFlag;
    ArtGlyphOutlines outlines;
    DRect bounds;
    if (!BuildOutlines(dc, outlines, bounds))
        return 0;
    CArtTextRenderer renderer(m_settings, m_dScale);
    renderer.m_dAngle = angle;
    renderer.m_wFlags = flipBits;
    renderer.m_centre = centre;
    // These are the bounds before turning; angle and flips are applied by the renderer, not to the
    // outlines here.
    renderer.m_textBounds = bounds;
    renderer.m_nPrintFlag = printFlag;
    const DRect box{x, y, x + m_envelopeSize.x, y + m_envelopeSize.y};
    return renderer.Draw(dc, outlines, box, m_extrudeOffset, &m_extrudeSize);
}

int CHenkei::CopyFrom(const CHenkei& s)
{
    m_dScale = s.m_dScale;
    m_drawOrigin = s.m_drawOrigin;
    m_envelopeSize = s.m_envelopeSize;
    m_envelopeOffset = s.m_envelopeOffset;
    m_textSize = s.m_textSize;
    m_wFlipBits = s.m_wFlipBits;
    m_dAngle = s.m_dAngle;
    std::copy(s.m_edgeA, s.m_edgeA + 4, m_edgeA);
    std::copy(s.m_edgeB, s.m_edgeB + 4, m_edgeB);
    // The preset number travels with the edges. Otherwise the next UpdateLayout could take the
    // shape as changed and reload the preset over the copied edges.
    m_nEdgeShape = s.m_nEdgeShape;
    if (s.m_settings.extrude) {
        m_extrudeSize = s.m_extrudeSize;
        m_extrudeOffset = s.m_extrudeOffset;
    }
    return 1;
}

// Reading must follow the storing order exactly. The extrusion fields come after the settings
// because the extrude flag just read decides whether they are present at all.
void CHenkei::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dScale << m_drawOrigin << m_envelopeSize << m_envelopeOffset << m_textSize
           << m_wFlipBits << m_dAngle;
        StoreArtTextSettings(ar, m_settings);
        for (const DPoint& p : m_edgeA)
            ar << p;
        for (const DPoint& p : m_edgeB)
            ar << p;
        if (m_settings.extrude)
            ar << m_extrudeSize << m_extrudeOffset;
        return;
    }
    ar >> m_dScale >> m_drawOrigin >> m_envelopeSize >> m_envelopeOffset >> m_textSize >>
        m_wFlipBits >> m_dAngle;
    LoadArtTextSettings(ar, m_settings, ar.GetFileVersion() <= 0x400);
    for (DPoint& p : m_edgeA)
        ar >> p;
    for (DPoint& p : m_edgeB)
        ar >> p;
    // Marks the edges as belonging to the stored shape, so an UpdateLayout with the same shape
    // keeps them with any resizing they carry.
    m_nEdgeShape = m_settings.shapeIndex;
    if (m_settings.extrude)
        ar >> m_extrudeSize >> m_extrudeOffset;
    // Values a damaged block may hold that no layout can use.
    if (!std::isfinite(m_dScale) || m_dScale <= 0.0)
        m_dScale = 254.0;
    m_dAngle = Finite(m_dAngle);
    for (DPoint* p : {&m_drawOrigin, &m_envelopeSize, &m_envelopeOffset, &m_textSize,
                      &m_extrudeSize, &m_extrudeOffset})
        *p = Finite(*p);
    // A single NaN in an edge would spread through the blends to every glyph point computed from
    // it.
    for (int i = 0; i < 4; ++i) {
        m_edgeA[i] = Finite(m_edgeA[i]);
        m_edgeB[i] = Finite(m_edgeB[i]);
    }
}
