#include "CTxLineParts.h"

#include "CTxBezierParts.h"
#include "CTxBlockEffectFrame.h"
#include "CTxEditSite.h"
#include "PartAttributes.h"
#include "ShapePartsShared.h"

#include "graphics/CArchive.h"
#include "graphics/CTxFDC.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

QUORVI_IMPLEMENT_SERIAL(CTxLineParts, CTxRectParts, CTxParts::kSchema)

namespace {

class CTxLineCacheKey : public CTxCacheKey {
public:
    CTxLineCacheKey(const LineStyle& l, const ArrowStyle& a) : line(l), arrow(a) { }
    LineStyle line;
    ArrowStyle arrow;
};

constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;

} // namespace

CTxLineParts::CTxLineParts()
{
    CTxFDC::InitStyles(&m_line, &m_arrow, nullptr);
}

CTxLineParts::CTxLineParts(const CTxLineParts& other)
    : CTxRectParts(other), m_line(other.m_line), m_arrow(other.m_arrow)
{
    m_dAngle = 0.0;
    m_display = m_points;
}

CTxLineParts::~CTxLineParts() = default;

CTxParts* CTxLineParts::Clone(int)
{
    return new CTxLineParts(*this);
}

void CTxLineParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    shapeparts::SerializeStyles(ar, m_line, m_arrow, nullptr);
}

// ---- Points --------------------------------------------------------------------------------

DPoint* CTxLineParts::GetDisplayPoints()
{
    return GetPoints();
}

void CTxLineParts::UpdateDisplayPoints()
{ }

void CTxLineParts::CommitDisplayPoints(int)
{
    m_display = m_points;
    m_dAngle = 0.0;
}

void CTxLineParts::GetBoundingPolygon(DPoint* out, double margin)
{
    CTxParts::GetBoundingPolygon(out, margin);
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxLineParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    CTxParts::Scale(site, sx, sy, cx, cy);
}

void CTxLineParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    CTxParts::DragHandle(site, handle, dx, dy);
}

void CTxLineParts::Rotate(double degrees, const DPoint* centre)
{
    CTxParts::Rotate(degrees, centre);
}

void CTxLineParts::Flip(CTxEditSite* site, int horizontal)
{
    CTxParts::Flip(site, horizontal);
}

void CTxLineParts::SetAngle(double degrees)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = GetPointsBox().Center();
    const double a = GetLineAngle(m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y);
    RotatePoints(-a, c.x, c.y, m_points.data(), 2);
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, m_points.data(), 2);
    CommitDisplayPoints(1);
}

double CTxLineParts::GetAngle()
{
    if (GetPointCount() < 2)
        return 0.0;
    const double a = GetLineAngle(m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y);
    const double d = a * kRadiansToDegrees;
    return d >= 360.0 ? 0.0 : d;
}

int CTxLineParts::AddPoint(double x, double y)
{
    m_points = {DPoint{x, y}, DPoint{x, y}};
    CommitDisplayPoints(1);
    return GetPointCount();
}

// ---- Handles and queries -------------------------------------------------------------------

int CTxLineParts::GetHandleCount(CTxEditSite*)
{
    return 2;
}

DPoint& CTxLineParts::GetHandlePoint(DPoint& out, CTxEditSite*, int index)
{
    if (index >= 0 && index < GetPointCount())
        out = m_points[std::size_t(index)];
    else
        out = m_points.empty() ? DPoint{} : m_points[0];
    return out;
}

int CTxLineParts::IsLine()
{
    return 1;
}
int CTxLineParts::IsRotated()
{
    return 0;
}
int CTxLineParts::UsesShapeHandles(CTxEditSite*)
{
    return 1;
}

int CTxLineParts::CreateRegion(QRegion& region, CTxEditSite* site, int device)
{
    DPoint poly[4];
    if (site && GetPointCount() >= 2) {
        DPoint hs;
        site->GetHandleSize(hs, this);
        const double hx = 1.5 * hs.x, hy = 1.5 * hs.y;
        const DPoint c = GetPointsBox().Center();
        const double a = GetLineAngle(m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y);
        DPoint ends[2] = {m_points[0], m_points[1]};
        RotatePoints(-a, c.x, c.y, ends, 2);
        RectToPolygon(ends[0].x - hx, ends[0].y - hy, ends[1].x + hx, ends[1].y + hy, poly);
        RotatePoints(a, c.x, c.y, poly, 4);
        if (device)
            for (DPoint& p : poly)
                site->LPtoDP(p);
    } else {
        GetBoundingPolygon(poly, 0.0);
    }
    QPolygon q;
    for (const DPoint& p : poly)
        q << QPoint(int(p.x), int(p.y));
    region = QRegion(q, Qt::WindingFill);
    return 1;
}

void CTxLineParts::GetOutlineBounds(DPoint* out, double margin)
{
    GetBoundingPolygon(out, std::max(margin, CTxBezierParts::OutlineExtent(m_line, m_arrow, true)));
}

void CTxLineParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

// ---- Attributes ----------------------------------------------------------------------------

int CTxLineParts::GetAttribute(int id, void* out, std::intptr_t)
{
    const int r = shapeparts::GetStyleAttribute(id, out, &m_line, &m_arrow, nullptr, m_blockEffect);
    return r < 0 ? 0 : r;
}

int CTxLineParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id == kAttrColorRemap) {
        m_line.color = RemapColor(*static_cast<const ColorRemapList*>(in), m_line.color);
        return 1;
    }
    const int r = shapeparts::SetStyleAttribute(id, in, &m_line, &m_arrow, nullptr, m_blockEffect);
    return r < 0 ? 0 : r;
}

// ---- Drawing and feedback ------------------------------------------------------------------

void CTxLineParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    CTxParts::DrawScaleFeedback(site, sx, sy, cx, cy);
}

void CTxLineParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    CTxParts::DrawHandleFeedback(site, handle, dx, dy);
}

void CTxLineParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    CTxParts::DrawRotateFeedback(site, degrees);
}

int CTxLineParts::DrawCreationOutline(CDC* dc, const DPoint* rubberBand)
{
    return CTxParts::DrawCreationOutline(dc, rubberBand);
}

void CTxLineParts::DrawShape(CDC& dc)
{
    CTxFDC fdc(dc.GetSafeHdc());
    fdc.SetStyle(&m_line, &m_arrow, nullptr);
    fdc.DrawLine(m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y);
}

void CTxLineParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2)
        return;
    if (!m_blockEffect.HasEffect()) {
        DrawShape(*dc);
        return;
    }
    CTxBlockEffectParams params;
    params.margin = 5.0;
    params.iterations = 50;
    params.strength = m_blockEffect.blur / 4;
    params.rectKey = true;
    params.angle = m_dAngle;
    params.flags = m_wFlags;
    params.drawShape = [this](CDC& band, int) { DrawShape(band); };
    params.matchClassKey = [this](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxLineCacheKey*>(key);
        return k && k->line == m_line && k->arrow == m_arrow;
    };
    params.makeClassKey = [this]() -> std::unique_ptr<CTxCacheKey> {
        return std::make_unique<CTxLineCacheKey>(m_line, m_arrow);
    };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}
