#include "CTxPolyParts.h"

#include "CTxBezierParts.h"
#include "CTxBlockEffectFrame.h"
#include "CTxEditSite.h"
#include "CTxFeedbackDC.h"
#include "PartAttributes.h"
#include "ShapePartsShared.h"

#include "graphics/CArchive.h"
#include "graphics/CTxFDC.h"

#include <algorithm>
#include <numeric>

QUORVI_IMPLEMENT_SERIAL(CTxPolyParts, CTxParts, CTxParts::kSchema)

namespace {

// The class key holds the sub-polygon counts by value: a freed and reused array address must not
// match a different shape.
class CTxPolyCacheKey : public CTxCacheKey {
public:
    LineStyle line;
    ArrowStyle arrow;
    PaintStyle paint;
    int closed = 0;
    int clickDrawing = 0;
    int subMode = 0;
    int subCount = 0;
    std::vector<int> counts;

    bool operator==(const CTxPolyCacheKey& o) const
    {
        return line == o.line && arrow == o.arrow && paint == o.paint && closed == o.closed &&
            clickDrawing == o.clickDrawing && subMode == o.subMode && subCount == o.subCount &&
            counts == o.counts;
    }
};

} // namespace

CTxPolyParts::CTxPolyParts()
{
    CTxFDC::InitStyles(&m_line, &m_arrow, &m_paint);
}

CTxPolyParts::CTxPolyParts(const CTxPolyParts& other)
    : CTxParts(other), m_line(other.m_line), m_arrow(other.m_arrow), m_paint(other.m_paint),
      m_bClosed(other.m_bClosed), m_bClickDrawing(other.m_bClickDrawing),
      m_nSubMode(other.m_nSubMode), m_nSubCount(other.m_nSubCount), m_subCounts(other.m_subCounts)
{ }

CTxPolyParts::~CTxPolyParts() = default;

CTxParts* CTxPolyParts::Clone(int)
{
    return new CTxPolyParts(*this);
}

void CTxPolyParts::Serialize(CArchive& ar)
{
    CTxParts::Serialize(ar);
    shapeparts::SerializeStyles(ar, m_line, m_arrow, &m_paint);
    if (ar.IsStoring()) {
        ar << DWORD(m_bClosed) << DWORD(m_bClickDrawing);
        return;
    }
    DWORD closed = 0, click = 0;
    ar >> closed >> click;
    m_bClosed = int(closed);
    m_bClickDrawing = int(click);
}

void CTxPolyParts::ReleaseContents()
{
    FreePoints();
    m_subCounts.clear();
    m_nSubMode = 0;
    m_nSubCount = 0;
}

void CTxPolyParts::SetPolyPoints(const POINT* pts, int n, const int* counts)
{
    FreePoints();
    m_subCounts.clear();
    m_nSubCount = 0;
    if (!pts || n <= 0)
        return;
    int total = n;
    if (counts) {
        m_subCounts.assign(counts, counts + n);
        total = 0;
        for (int c : m_subCounts)
            total += std::max(c, 0);
        m_nSubCount = n;
    }
    m_points.reserve(std::size_t(total));
    for (int i = 0; i < total; ++i)
        m_points.push_back(DPoint{double(pts[i].x), double(pts[i].y)});
}

// ---- Transforms ----------------------------------------------------------------------------

void CTxPolyParts::Scale(CTxEditSite*, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    CTxBezierParts::ScaleUnmirrored(GetPoints(), GetPointCount(), sx, sy, cx, cy);
}

void CTxPolyParts::Rotate(double degrees, const DPoint* centre)
{
    // A locked part turns neither its shape nor its fill.
    if (m_bLock)
        return;
    shapeparts::RotateWithGradient(*this, m_paint, degrees, centre);
}

void CTxPolyParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    shapeparts::FlipPoints(m_points, GetPointsBox(), horizontal);
    CTxBezierParts::FlipGradient(m_paint, horizontal ? 1 : 2);
}

void CTxPolyParts::CycleVariant()
{
    m_bClosed = !m_bClosed;
}

int CTxPolyParts::AddsPointsWhileDrawing()
{
    return m_bClickDrawing;
}
int CTxPolyParts::IsPointShape()
{
    return 1;
}
int CTxPolyParts::IsNonRectangular()
{
    return 1;
}

void CTxPolyParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

void CTxPolyParts::GetOutlineBounds(DPoint* out, double margin)
{
    GetBoundingPolygon(
        out, std::max(margin, CTxBezierParts::OutlineExtent(m_line, m_arrow, !m_bClosed)));
}

void CTxPolyParts::AbortCreationStep()
{
    RemoveLastPoint(1);
}

// ---- Attributes ----------------------------------------------------------------------------

int CTxPolyParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (id == kAttrFaces)
        return 1;
    const int r =
        shapeparts::GetStyleAttribute(id, out, &m_line, &m_arrow, &m_paint, m_blockEffect);
    return r < 0 ? 0 : r;
}

int CTxPolyParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id == kAttrFaces)
        return 1;
    const int r = shapeparts::SetStyleAttribute(id, in, &m_line, &m_arrow, &m_paint, m_blockEffect);
    return r < 0 ? 0 : r;
}

// ---- Drawing -------------------------------------------------------------------------------

void CTxPolyParts::DrawShape(CDC& dc, const DPoint* pts, int count, const PaintStyle* paint,
                             int printing, bool tracking)
{
    if (!pts || count < 1)
        return;
    CTxFDC fdc(dc.GetSafeHdc());
    if (tracking)
        fdc.SetTrackingStyle();
    else
        fdc.SetStyle(&m_line, &m_arrow, paint);
    if (m_bClosed && count > 2) {
        if (printing)
            fdc.SetPrinting(1);
        fdc.DrawPolygon(pts, count, 0.0);
    } else {
        fdc.DrawLines(pts, count);
    }
}

void CTxPolyParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || m_points.empty())
        return;
    const PaintStyle paint = shapeparts::PaintForDrawing(m_paint, *dc);
    const int invert = site ? site->GetInvertFlag() : 0;
    if (!m_blockEffect.HasEffect()) {
        DrawShape(*dc, GetPoints(), GetPointCount(), &paint, invert, false);
        return;
    }
    CTxBlockEffectParams params;
    params.margin = 5.0;
    params.iterations = 50;
    params.strength = m_blockEffect.blur;
    params.drawShape = [this, paint](CDC& band, int printing) {
        DrawShape(band, GetPoints(), GetPointCount(), &paint, printing, false);
    };
    auto makeKey = [this]() {
        auto key = std::make_unique<CTxPolyCacheKey>();
        key->line = m_line;
        key->arrow = m_arrow;
        key->paint = m_paint;
        key->closed = m_bClosed;
        key->clickDrawing = m_bClickDrawing;
        key->subMode = m_nSubMode;
        key->subCount = m_nSubCount;
        key->counts = m_subCounts;
        return key;
    };
    params.matchClassKey = [makeKey](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxPolyCacheKey*>(key);
        return k && *k == *makeKey();
    };
    params.makeClassKey = [makeKey]() -> std::unique_ptr<CTxCacheKey> { return makeKey(); };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}

void CTxPolyParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    const bool moves = handle >= 0 && handle < n;
    const DPoint kept = moves ? m_points[std::size_t(handle)] : DPoint{};
    if (moves) {
        m_points[std::size_t(handle)].x += dx;
        m_points[std::size_t(handle)].y += dy;
    }
    {
        CTxFeedbackDC fb(site);
        if (fb.IsValid())
            DrawShape(*fb.Get(), GetPoints(), n, nullptr, 0, true);
    }
    m_xorBox = GetPointsBox();
    if (moves)
        m_points[std::size_t(handle)] = kept;
}

void CTxPolyParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    std::vector<DPoint> copy(m_points);
    CTxBezierParts::ScaleUnmirrored(copy.data(), n, sx, sy, cx, cy);
    {
        CTxFeedbackDC fb(site);
        if (fb.IsValid())
            DrawShape(*fb.Get(), copy.data(), n, nullptr, 0, true);
    }
    GetPointsBounds(m_xorBox, copy.data(), n);
}

void CTxPolyParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    std::vector<DPoint> copy(m_points);
    const DPoint c = GetPointsBox().Center();
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, copy.data(), n);
    CTxFeedbackDC fb(site);
    if (fb.IsValid())
        DrawShape(*fb.Get(), copy.data(), n, nullptr, 0, true);
}

int CTxPolyParts::DrawCreationOutline(CDC* dc, const DPoint* rubberBand)
{
    if (!dc || m_points.empty())
        return 0;
    std::vector<DPoint> copy(m_points);
    if (rubberBand)
        copy.push_back(*rubberBand);
    DrawShape(*dc, copy.data(), int(copy.size()), nullptr, 0, true);
    return 1;
}
