#include "CTxBezierParts.h"

#include "CTxBlockEffectFrame.h"
#include "CTxEditSite.h"
#include "CTxFeedbackDC.h"
#include "PartAttributes.h"
#include "ShapePartsShared.h"

#include "graphics/CArchive.h"
#include "graphics/CTxFDC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

QUORVI_IMPLEMENT_SERIAL(CTxBezierParts, CTxParts, CTxParts::kSchema)

namespace {

class CTxBezierCacheKey : public CTxCacheKey {
public:
    CTxBezierCacheKey(const LineStyle& l, const ArrowStyle& a, const PaintStyle& p, int closed,
                      int n)
        : line(l), arrow(a), paint(p), closed(closed), segments(n)
    { }
    bool Matches(const LineStyle& l, const ArrowStyle& a, const PaintStyle& p, int c, int n) const
    {
        return line == l && arrow == a && paint == p && closed == c && segments == n;
    }
    LineStyle line;
    ArrowStyle arrow;
    PaintStyle paint;
    int closed;
    int segments;
};

double Length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Tangent controls at anchor j: parallel to the chord of the neighbours, each half the distance
// to its neighbour.
void TangentControls(DPoint* p, int n, int j, bool closed)
{
    if (closed) {
        if (j < 0)
            j = n;
        else if (j > n)
            j = 0;
    } else if (j <= 0 || j >= n) {
        return;
    }
    const int at = 3 * j;
    const int prev = j == 0 ? 3 * n : 3 * (j - 1);
    const int next = j == n ? 3 * n + 3 : 3 * (j + 1);
    const int before = j == 0 ? 3 * n + 2 : 3 * j - 1;
    const int after = 3 * j + 1;
    const DPoint P = p[at], A = p[prev], C = p[next];
    const double a = Length(P.x - A.x, P.y - A.y) / 2.0;
    const double c = Length(C.x - P.x, C.y - P.y) / 2.0;
    const double ex = C.x - A.x, ey = C.y - A.y;
    const double t = Length(ex, ey);
    if (t == 0.0) {
        p[before] = P;
        p[after] = P;
        return;
    }
    p[before] = DPoint{P.x - ex * a / t, P.y - ey * a / t};
    p[after] = DPoint{P.x + ex * c / t, P.y + ey * c / t};
}

// End control of an open curve: toward the inner control, a third of the segment's chord away.
void EndControl(DPoint* p, int n, bool atStart)
{
    const int P = atStart ? 0 : 3 * n;
    const int Q = atStart ? 3 : 3 * n - 3;
    const int E = atStart ? 2 : 3 * n - 2;
    const int out = atStart ? 1 : 3 * n - 1;
    const double dx = p[E].x - p[P].x, dy = p[E].y - p[P].y;
    const double m = Length(dx, dy);
    const double o = Length(p[Q].x - p[P].x, p[Q].y - p[P].y) / 3.0;
    if (m == 0.0)
        p[out] = DPoint{p[P].x + dx, p[P].y + dy};
    else
        p[out] = DPoint{p[P].x + dx * o / m, p[P].y + dy * o / m};
}

} // namespace

CTxBezierParts::CTxBezierParts()
{
    CTxFDC::InitStyles(&m_line, &m_arrow, &m_paint);
}

CTxBezierParts::CTxBezierParts(const CTxBezierParts& other)
    : CTxParts(other), m_line(other.m_line), m_arrow(other.m_arrow), m_paint(other.m_paint),
      m_bClosed(other.m_bClosed), m_nSegments(other.m_nSegments)
{ }

CTxBezierParts::~CTxBezierParts() = default;

CTxParts* CTxBezierParts::Clone(int)
{
    return new CTxBezierParts(*this);
}

// ---- Stored record -------------------------------------------------------------------------

void CTxBezierParts::Serialize(CArchive& ar)
{
    CTxParts::Serialize(ar);
    shapeparts::SerializeStyles(ar, m_line, m_arrow, &m_paint);
    if (ar.IsStoring()) {
        ar << m_bClosed << m_nSegments;
        return;
    }
    ar >> m_bClosed >> m_nSegments;
    // A segment count that does not fit the points would make every edit and drawing run past
    // the array: take the count the points hold. The check is made in 64 bits, where no stored
    // count can wrap 3n+4 round to the number of points.
    const int count = GetPointCount();
    const std::int64_t stored = m_nSegments;
    if (stored < 0 || (stored > 0 && std::int64_t(count) != 3 * stored + 4) ||
        (stored == 0 && count > 1)) {
        m_nSegments = count >= 7 ? (count - 4) / 3 : 0;
        m_points.resize(m_nSegments > 0 ? std::size_t(3 * m_nSegments + 4)
                                        : std::min<std::size_t>(m_points.size(), 1));
        if (m_nSegments > 0)
            m_points[std::size_t(3 * m_nSegments + 3)] = m_points[0];
    }
}

void CTxBezierParts::ReleaseContents()
{
    FreePoints();
    m_nSegments = 0;
}

// ---- Controls ------------------------------------------------------------------------------

void CTxBezierParts::RecomputeControls(DPoint* p, int n, int k) const
{
    if (!p || n <= 0 || k < 0 || k > n)
        return;
    const bool closed = m_bClosed != 0;
    if (n == 1) {
        p[1] = p[0];
        p[2] = p[3];
        if (closed) {
            p[4] = p[3];
            p[5] = p[0];
        } else {
            p[4] = p[6];
            p[5] = p[6];
        }
        return;
    }
    TangentControls(p, n, k - 1, closed);
    TangentControls(p, n, k, closed);
    TangentControls(p, n, k + 1, closed);
    if (!closed) {
        EndControl(p, n, true);
        EndControl(p, n, false);
        p[3 * n + 1] = p[3 * n];
        p[3 * n + 2] = p[0];
    }
}

void CTxBezierParts::SetCurvePoints(const DPoint* pts, int count, int closed)
{
    FreePoints();
    m_nSegments = 0;
    m_bClosed = closed;
    if (!pts || count < 1)
        return;
    if (count >= 7 && (count - 4) % 3 == 0) {
        m_points.assign(pts, pts + count);
        m_nSegments = count / 3 - 1;
    } else if (count >= 4 && (count - 1) % 3 == 0) {
        m_nSegments = count / 3;
        m_points.assign(pts, pts + count);
        m_points.push_back(pts[count - 1]);
        m_points.push_back(pts[0]);
        m_points.push_back(pts[0]);
    } else {
        m_points.assign(pts, pts + 1);
    }
    CommitDisplayPoints(1);
}

// ---- Editing -------------------------------------------------------------------------------

int CTxBezierParts::AddPoint(double x, double y)
{
    if (m_points.empty()) {
        m_points.push_back(DPoint{x, y});
        m_nSegments = 0;
        return 1;
    }
    const int n = m_nSegments;
    const DPoint last = m_points[std::size_t(std::min(3 * n, GetPointCount() - 1))];
    if (last.x == x && last.y == y)
        return GetPointCount();
    std::vector<DPoint> grown(std::size_t(3 * (n + 1) + 4));
    std::copy(m_points.begin(), m_points.end(), grown.begin());
    const int m = n + 1;
    grown[std::size_t(3 * m)] = DPoint{x, y};
    grown[std::size_t(3 * m + 3)] = grown[0];
    m_points = std::move(grown);
    m_nSegments = m;
    RecomputeControls(m_points.data(), m, m);
    return GetPointCount();
}

void CTxBezierParts::DragHandle(CTxEditSite*, int handle, double dx, double dy)
{
    if (m_bLock || m_points.empty())
        return;
    const int n = m_nSegments;
    if (handle < 0 || handle > n)
        return;
    DPoint* p = m_points.data();
    p[3 * handle].x += dx;
    p[3 * handle].y += dy;
    if (handle == 0 && n > 0)
        p[3 * n + 3] = p[0];
    RecomputeControls(p, n, handle);
}

void CTxBezierParts::CycleVariant()
{
    m_bClosed = !m_bClosed;
    RecomputeControls(GetPoints(), m_nSegments, m_nSegments);
}

void CTxBezierParts::SetAngle(double)
{ }

// ---- Transforms ----------------------------------------------------------------------------

void CTxBezierParts::ScaleUnmirrored(DPoint* pts, int count, double sx, double sy, double cx,
                                     double cy)
{
    if (!pts || count < 1)
        return;
    DRect b0;
    GetPointsBounds(b0, pts, count);
    DPoint corners[4];
    RectToPolygon(b0.left, b0.top, b0.right, b0.bottom, corners);
    for (DPoint& c : corners)
        c = DPoint{cx + sx * (c.x - cx), cy + sy * (c.y - cy)};
    DRect b1;
    GetPointsBounds(b1, corners, 4);
    for (int i = 0; i < count; ++i)
        pts[i] = DPoint{b1.left + std::abs(sx) * (pts[i].x - b0.left),
                        b1.top + std::abs(sy) * (pts[i].y - b0.top)};
}

void CTxBezierParts::FlipGradient(PaintStyle& paint, int bits)
{
    const bool horizontal = bits & 1;
    const bool vertical = bits & 2;
    switch (paint.gradKind) {
    case 0:
        if (horizontal)
            paint.rotation = NormalizeAngle(180.0 - paint.rotation);
        if (vertical)
            paint.rotation = NormalizeAngle(360.0 - paint.rotation);
        break;
    case 1:
        if (horizontal)
            paint.shiftX = 100.0 - paint.shiftX;
        if (vertical)
            paint.shiftY = 100.0 - paint.shiftY;
        break;
    case 2:
    case 3:
        if (horizontal) {
            paint.shiftX = 100.0 - paint.shiftX;
            paint.rotation = NormalizeAngle(180.0 - paint.rotation);
        }
        if (vertical) {
            paint.shiftY = 100.0 - paint.shiftY;
            paint.rotation = NormalizeAngle(360.0 - paint.rotation);
        }
        break;
    default: break;
    }
}

void CTxBezierParts::RotateGradient(PaintStyle& paint, double degrees, const DRect& b0,
                                    const DRect& b1)
{
    paint.rotation = NormalizeAngle(paint.rotation - degrees + 360.0);
    if (paint.gradKind < 1 || paint.gradKind > 3)
        return;
    DPoint c{b0.left + paint.shiftX * 0.01 * b0.Width(),
             b0.top + paint.shiftY * 0.01 * b0.Height()};
    const DPoint mid = b0.Center();
    RotatePoint(PartDegreesToRadians(degrees), mid.x, mid.y, c);
    if (b1.Width() != 0.0)
        paint.shiftX = std::clamp((c.x - b1.left) / b1.Width() * 100.0, 0.0, 100.0);
    if (b1.Height() != 0.0)
        paint.shiftY = std::clamp((c.y - b1.top) / b1.Height() * 100.0, 0.0, 100.0);
}

void CTxBezierParts::Scale(CTxEditSite*, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    ScaleUnmirrored(GetPoints(), GetPointCount(), sx, sy, cx, cy);
}

void CTxBezierParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    shapeparts::FlipPoints(m_points, GetPointsBox(), horizontal);
    FlipGradient(m_paint, horizontal ? 1 : 2);
}

void CTxBezierParts::Rotate(double degrees, const DPoint* centre)
{
    // A locked curve turns neither its shape nor its fill.
    if (m_bLock)
        return;
    shapeparts::RotateWithGradient(*this, m_paint, degrees, centre);
}

// ---- Handles and queries -------------------------------------------------------------------

int CTxBezierParts::GetHandleCount(CTxEditSite* site)
{
    if (SiteUsesShapeHandles(site, this))
        return m_points.empty() ? 0 : m_nSegments + 1;
    return 8;
}

DPoint& CTxBezierParts::GetHandlePoint(DPoint& out, CTxEditSite* site, int index)
{
    if (SiteUsesShapeHandles(site, this)) {
        const int i = 3 * index;
        out = index >= 0 && i < GetPointCount() ? m_points[std::size_t(i)]
                                                : (m_points.empty() ? DPoint{} : m_points[0]);
        return out;
    }
    return CTxParts::GetHandlePoint(out, site, index);
}

int CTxBezierParts::IsPointShape()
{
    return 1;
}
int CTxBezierParts::IsNonRectangular()
{
    return 1;
}

void CTxBezierParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

double CTxBezierParts::OutlineExtent(const LineStyle& line, const ArrowStyle& arrow, bool open)
{
    double e = 0.6 * line.width;
    if (open && arrow.ends != 0) {
        const double base = std::max(line.width, 5.0);
        switch (arrow.lengthCode) {
        case 0: e += base; break;
        case 2: e += 3.0 * base; break;
        case 3: e += arrow.length; break;
        default: e += 2.0 * base; break;
        }
    }
    return e;
}

void CTxBezierParts::GetOutlineBounds(DPoint* out, double margin)
{
    GetBoundingPolygon(out, std::max(margin, OutlineExtent(m_line, m_arrow, !m_bClosed)));
}

void CTxBezierParts::AbortCreationStep()
{
    RemoveLastPoint(1);
}

// ---- Attributes ----------------------------------------------------------------------------

int CTxBezierParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (id == kAttrFaces)
        return 1;
    // The arrow style is set but not answered.
    const int r = shapeparts::GetStyleAttribute(id, out, &m_line, nullptr, &m_paint, m_blockEffect);
    return r < 0 ? 0 : r;
}

int CTxBezierParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id == kAttrFaces)
        return 1;
    const int r = shapeparts::SetStyleAttribute(id, in, &m_line, &m_arrow, &m_paint, m_blockEffect);
    return r < 0 ? 0 : r;
}

// ---- Drawing -------------------------------------------------------------------------------

void CTxBezierParts::DrawCurve(CDC& dc, const PaintStyle& paint, int printing)
{
    const int count = GetPointCount();
    if (count == 0)
        return;
    CTxFDC fdc(dc.GetSafeHdc());
    fdc.SetStyle(&m_line, &m_arrow, &paint);
    if (m_bClosed && m_nSegments > 1) {
        if (printing)
            fdc.SetPrinting(1);
        fdc.FillPolyBezier(GetPoints(), 3 * m_nSegments + 4, 0.0);
    } else {
        fdc.DrawPolyBezier(GetPoints(), count < 7 ? count : count - 3);
    }
}

void CTxBezierParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || m_points.empty())
        return;
    const PaintStyle paint = shapeparts::PaintForDrawing(m_paint, *dc);
    const int invert = site ? site->GetInvertFlag() : 0;
    if (!m_blockEffect.HasEffect()) {
        DrawCurve(*dc, paint, invert);
        return;
    }
    CTxBlockEffectParams params;
    params.margin = 5.0;
    const bool closed = m_bClosed != 0;
    params.iterations = closed ? 50 : 1;
    params.strength = closed ? m_blockEffect.blur : m_blockEffect.blur / 4;
    params.drawShape = [this, paint](CDC& band, int printing) { DrawCurve(band, paint, printing); };
    params.matchClassKey = [this](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxBezierCacheKey*>(key);
        return k && k->Matches(m_line, m_arrow, m_paint, m_bClosed, m_nSegments);
    };
    params.makeClassKey = [this]() -> std::unique_ptr<CTxCacheKey> {
        return std::make_unique<CTxBezierCacheKey>(m_line, m_arrow, m_paint, m_bClosed,
                                                   m_nSegments);
    };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}

void CTxBezierParts::DrawTrackingCurve(CDC* dc, const DPoint* pts, int count, int n, bool closed)
{
    if (!dc || !pts || count < 1)
        return;
    CTxFDC fdc(dc->GetSafeHdc());
    fdc.SetTrackingStyle();
    if (closed && n > 1)
        fdc.FillPolyBezier(pts, 3 * n + 4, 0.0);
    else
        fdc.DrawPolyBezier(pts, count < 7 ? count : count - 3);
}

void CTxBezierParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    const int count = GetPointCount();
    if (count == 0)
        return;
    std::vector<DPoint> copy(m_points);
    const int n = m_nSegments;
    if (handle >= 0 && handle <= n) {
        copy[std::size_t(3 * handle)].x += dx;
        copy[std::size_t(3 * handle)].y += dy;
        if (handle == 0 && n > 0)
            copy[std::size_t(3 * n + 3)] = copy[0];
        RecomputeControls(copy.data(), n, handle);
    }
    CTxFeedbackDC fb(site);
    DrawTrackingCurve(fb.Get(), copy.data(), count, n, m_bClosed != 0);
}

void CTxBezierParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx,
                                       double cy)
{
    const int count = GetPointCount();
    if (count == 0)
        return;
    std::vector<DPoint> copy(m_points);
    ScaleUnmirrored(copy.data(), count, sx, sy, cx, cy);
    {
        CTxFeedbackDC fb(site);
        DrawTrackingCurve(fb.Get(), copy.data(), count, m_nSegments, m_bClosed != 0);
    }
    GetPointsBounds(m_xorBox, copy.data(), count);
}

void CTxBezierParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    const int count = GetPointCount();
    if (count == 0)
        return;
    std::vector<DPoint> copy(m_points);
    DRect box;
    GetPointsBounds(box, copy.data(), count);
    const DPoint c = box.Center();
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, copy.data(), count);
    {
        CTxFeedbackDC fb(site);
        DrawTrackingCurve(fb.Get(), copy.data(), count, m_nSegments, m_bClosed != 0);
    }
    GetPointsBounds(m_xorBox, copy.data(), count);
}

int CTxBezierParts::DrawCreationOutline(CDC* dc, const DPoint* rubberBand)
{
    const int count = GetPointCount();
    if (!dc || count == 0)
        return 0;
    const int n = m_nSegments;
    std::vector<DPoint> copy(std::size_t(3 * n + 7));
    std::copy(m_points.begin(), m_points.end(), copy.begin());
    int segments = n;
    if (rubberBand && !(n == 1 && *rubberBand == m_points[3])) {
        segments = n + 1;
        copy[std::size_t(3 * n + 3)] = *rubberBand;
        copy[std::size_t(3 * n + 6)] = copy[0];
        RecomputeControls(copy.data(), segments, segments);
    }
    const int drawn = segments > 0 ? 3 * segments + 4 : 1;
    DrawTrackingCurve(dc, copy.data(), drawn, segments, m_bClosed && segments > 1);
    return 1;
}
