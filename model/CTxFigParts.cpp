#include "CTxFigParts.h"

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
#include <utility>

QUORVI_IMPLEMENT_SERIAL(CTxFigParts, CTxRectParts, CTxParts::kSchema)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxVertices = 100000;

class CTxFigCacheKey : public CTxCacheKey {
public:
    LineStyle line;
    ArrowStyle arrow;
    PaintStyle paint;
    FigureShape shape;
    int kind = 0;
    bool operator==(const CTxFigCacheKey& o) const
    {
        return line == o.line && arrow == o.arrow && paint == o.paint && shape == o.shape &&
            kind == o.kind;
    }
};

} // namespace

CTxFigParts::CTxFigParts()
{
    CTxFDC::InitStyles(&m_line, &m_arrow, &m_paint);
    m_shape.vertexCount = 5;
    m_shape.star = 0;
    m_shape.innerRadius = 38.0;
}

CTxFigParts::CTxFigParts(const CTxFigParts& other)
    : CTxRectParts(other), m_line(other.m_line), m_arrow(other.m_arrow), m_paint(other.m_paint),
      m_shape(other.m_shape), m_nKind(other.m_nKind), m_nClicks(0)
{ }

CTxFigParts::~CTxFigParts() = default;

CTxParts* CTxFigParts::Clone(int)
{
    return new CTxFigParts(*this);
}

void CTxFigParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    shapeparts::SerializeStyles(ar, m_line, m_arrow, &m_paint);
    if (ar.IsStoring()) {
        WriteFigureShape(ar, m_shape);
        ar << m_nKind;
        return;
    }
    ReadFigureShape(ar, m_shape);
    ar >> m_nKind;
    m_nClicks = 0;
}

// ---- Outline -------------------------------------------------------------------------------

std::vector<DPoint> CTxFigParts::BuildPolygonPoints(double L, double T, double R, double B,
                                                    double angle, const DPoint* centre) const
{
    const double rx = (R - L) / 2.0, ry = (B - T) / 2.0;
    const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
    const double sx = rx * m_shape.innerRadius * 0.01, sy = ry * m_shape.innerRadius * 0.01;
    const bool star = m_shape.star != 0;
    const long long n = (long long)(m_shape.vertexCount) * (star ? 2 : 1);
    std::vector<DPoint> v;
    if (n < 1 || n > kMaxVertices)
        return v;
    v.reserve(std::size_t(n));
    for (long long i = 0; i < n; ++i) {
        const double theta = double(i) * 2.0 * kPi / double(n);
        const bool inner = star && (i % 2) == 1;
        const double dx = std::trunc(std::sin(theta) * (inner ? sx : rx));
        const double dy = std::trunc(std::cos(theta) * (inner ? sy : ry));
        v.push_back(DPoint{cx + dx, cy - dy});
    }
    if ((m_wFlags & kMirrorVertical) && angle == 0.0)
        RotatePoints(kPi, cx, cy, v.data(), int(v.size()));
    const DPoint c = centre ? *centre : DPoint{cx, cy};
    if (angle != 0.0)
        RotatePoints(PartDegreesToRadians(angle), c.x, c.y, v.data(), int(v.size()));
    return v;
}

void CTxFigParts::BuildOutline(CFDC& dc, double L, double T, double R, double B, double angle,
                               const DPoint* centre)
{
    const DRect r{L, T, R, B};
    const DPoint c = centre ? *centre : r.Center();
    switch (m_nKind) {
    case kRect: dc.DrawRect(r, angle, c.x, c.y); break;
    case kRoundRect:
        dc.DrawRoundRect(r, (R - L) * m_shape.cornerX * 0.01, (B - T) * m_shape.cornerY * 0.01,
                         angle, c.x, c.y);
        break;
    case kPolygon: {
        const std::vector<DPoint> v = BuildPolygonPoints(L, T, R, B, angle, &c);
        if (v.empty())
            dc.DrawEllipse(r, angle, c.x, c.y);
        else
            dc.DrawPolygon(v.data(), int(v.size()), m_dAngle);
        break;
    }
    case kEllipse: dc.DrawEllipse(r, angle, c.x, c.y); break;
    case kPie:
    case kChord:
    case kArc: {
        const DPoint P = m_shape.fan1, Q = m_shape.fan2;
        const DPoint zero{};
        if (P == zero && Q == zero) {
            dc.DrawEllipse(r, angle, c.x, c.y);
            break;
        }
        const DPoint mid = r.Center();
        const DPoint A{mid.x + (R - L) * P.x * 0.0005, mid.y + (B - T) * P.y * 0.0005};
        const DPoint Bp =
            Q == zero ? A : DPoint{mid.x + (R - L) * Q.x * 0.0005, mid.y + (B - T) * Q.y * 0.0005};
        if (Q == zero || m_nKind == kPie)
            dc.DrawPie(r, Bp.x, Bp.y, A.x, A.y, angle, c.x, c.y);
        else if (m_nKind == kChord)
            dc.DrawChord(r, Bp.x, Bp.y, A.x, A.y, angle, c.x, c.y);
        else
            dc.DrawArc(r, Bp.x, Bp.y, A.x, A.y, angle, c.x, c.y);
        break;
    }
    default: break;
    }
}

DPoint CTxFigParts::PointToRadial(const DPoint& p) const
{
    const DPoint c = GetRect().Center();
    const double dx = p.x - c.x, dy = p.y - c.y;
    if (dx == 0.0 && dy == 0.0)
        return DPoint{0.0, 100.0};
    const double len = std::sqrt(dx * dx + dy * dy);
    return DPoint{dx * 1000.0 / len, dy * 1000.0 / len};
}

// ---- Rounding handle -----------------------------------------------------------------------

DPoint CTxFigParts::GetRoundingHandlePoint() const
{
    const DRect r = GetRect();
    const double hw = (r.right - r.left) / 2.0, hh = (r.bottom - r.top) / 2.0;
    const double rx = std::clamp(hw * m_shape.cornerX * 0.01, std::min(0.0, hw), std::max(0.0, hw));
    const double ry = std::clamp(hh * m_shape.cornerY * 0.01, std::min(0.0, hh), std::max(0.0, hh));
    DPoint h{r.left + rx, r.top + ry};
    if (m_dAngle != 0.0) {
        const DPoint c = r.Center();
        RotatePoint(PartDegreesToRadians(m_dAngle), c.x, c.y, h);
    }
    return h;
}

int CTxFigParts::RoundingHandleIndex(CTxEditSite* site)
{
    if (SiteUsesShapeHandles(site, this))
        return 8;
    return UsesShapeHandles(site) ? 8 : 4;
}

void CTxFigParts::DragRounding(double dx, double dy)
{
    const DRect r = GetRect();
    DPoint p = GetRoundingHandlePoint();
    p.x += dx;
    p.y += dy;
    if (m_dAngle != 0.0) {
        const DPoint c = r.Center();
        RotatePoint(-PartDegreesToRadians(m_dAngle), c.x, c.y, p);
    }
    if (r.right != r.left)
        m_shape.cornerX = std::clamp((p.x - r.left) * 200.0 / (r.right - r.left), 0.0, 100.0);
    if (r.bottom != r.top)
        m_shape.cornerY = std::clamp((p.y - r.top) * 200.0 / (r.bottom - r.top), 0.0, 100.0);
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxFigParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (handle < 0) {
        // The release of a fan creation: (dx, dy) is the release point.
        if (IsFan()) {
            m_shape.fan2 = PointToRadial(DPoint{dx, dy});
            m_nClicks = 0;
        }
        return;
    }
    if (m_bLock)
        return;
    if (m_nKind == kRoundRect && handle == RoundingHandleIndex(site)) {
        DragRounding(dx, dy);
        return;
    }
    CTxRectParts::DragHandle(site, handle, dx, dy);
}

void CTxFigParts::RestoreAspectRatio()
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    DRect before;
    GetPointsBounds(before, c, 4);
    if (m_points.size() < 2)
        return;
    const double side = std::max(1.0, std::min(before.Width(), before.Height()));
    m_points[1] = DPoint{m_points[0].x + side, m_points[0].y + side};
    UpdateDisplayPoints();
    GetBoundingPolygon(c, 0.0);
    DRect after;
    GetPointsBounds(after, c, 4);
    const double dx = before.left - after.left, dy = before.top - after.top;
    for (DPoint& p : m_points)
        p = DPoint{p.x + dx, p.y + dy};
    UpdateDisplayPoints();
}

void CTxFigParts::ToggleMirror(int bit)
{
    m_wFlags ^= WORD(bit);
    const int both = kMirrorHorizontal | kMirrorVertical;
    if (m_dAngle == 180.0 && (m_wFlags & both) == both) {
        m_wFlags &= WORD(~both);
        m_dAngle = 0.0;
    }
}

void CTxFigParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    m_dAngle = NormalizeAngle(m_dAngle);
    const double before = m_dAngle;
    ToggleMirror(horizontal ? kMirrorHorizontal : kMirrorVertical);
    if (!IsFan()) {
        if (m_dAngle != 0.0) {
            if (horizontal)
                m_dAngle = 360.0 - m_dAngle;
            else
                m_dAngle = m_dAngle > 180.0 ? 540.0 - m_dAngle : 180.0 - m_dAngle;
        }
        if (m_dAngle != before)
            UpdateDisplayPoints();
        return;
    }
    if (m_dAngle != 0.0)
        m_dAngle = 360.0 - m_dAngle;
    if (horizontal) {
        m_shape.fan1.x = -m_shape.fan1.x;
        m_shape.fan2.x = -m_shape.fan2.x;
    } else {
        m_shape.fan1.y = -m_shape.fan1.y;
        m_shape.fan2.y = -m_shape.fan2.y;
    }
    std::swap(m_shape.fan1, m_shape.fan2);
    const int ends = m_arrow.ends;
    m_arrow.ends = (ends & ~3) | ((ends & 1) << 1) | ((ends & 2) >> 1);
    UpdateDisplayPoints();
}

int CTxFigParts::AddPoint(double x, double y)
{
    if (m_nClicks != 0 && IsFan()) {
        m_shape.fan1 = PointToRadial(DPoint{x, y});
        ++m_nClicks;
        return GetPointCount();
    }
    return CTxRectParts::AddPoint(x, y);
}

void CTxFigParts::CycleVariant()
{
    if (m_nKind == kPie)
        m_nKind = kChord;
    else if (m_nKind == kChord)
        m_nKind = kArc;
    else if (m_nKind == kArc)
        m_nKind = kPie;
}

int CTxFigParts::NeedsCreationClick()
{
    if (!IsFan())
        return 0;
    m_nClicks = (m_nClicks + 1) % 3;
    return m_nClicks > 0 ? 1 : 0;
}

void CTxFigParts::AbortCreationStep()
{
    if (!IsFan())
        return;
    m_shape.fan1 = DPoint{};
    m_shape.fan2 = DPoint{};
    m_nClicks = 0;
}

// ---- Handles -------------------------------------------------------------------------------

int CTxFigParts::HasRoundingHandle()
{
    return m_nKind == kRoundRect ? 1 : 0;
}

int CTxFigParts::GetHandleCount(CTxEditSite* site)
{
    return CTxRectParts::GetHandleCount(site) + (m_nKind == kRoundRect ? 1 : 0);
}

DPoint& CTxFigParts::GetHandlePoint(DPoint& out, CTxEditSite* site, int index)
{
    if (m_nKind == kRoundRect && index == GetHandleCount(site) - 1) {
        out = GetRoundingHandlePoint();
        return out;
    }
    return CTxRectParts::GetHandlePoint(out, site, index);
}

DPoint& CTxFigParts::GetOppositeHandle(DPoint& out, CTxEditSite* site, int index)
{
    int n = GetHandleCount(site);
    if (HasRoundingHandle() && !UsesShapeHandles(site)) {
        n = 4;
        if (index >= 4) {
            const DPoint* d = GetDisplayPoints();
            out = GetPointCount() >= 2 ? d[1] : DPoint{};
            return out;
        }
    }
    if (n <= 0) {
        out = DPoint{};
        return out;
    }
    return GetHandlePoint(out, site, (index + n / 2) % n);
}

void CTxFigParts::GetOutlineBounds(DPoint* out, double margin)
{
    double e = 0.6 * m_line.width;
    if (m_nKind == kArc)
        e = CTxBezierParts::OutlineExtent(m_line, m_arrow, true);
    GetBoundingPolygon(out, std::max(margin, e));
}

void CTxFigParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

// ---- Attributes ----------------------------------------------------------------------------

int CTxFigParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (id == kAttrPaintClass) {
        *static_cast<std::int32_t*>(out) =
            m_paint.fillKind == 3 ? kPaintClassGradient : kPaintClassOther;
        return 1;
    }
    // The arrow style is set but not answered.
    const int r = shapeparts::GetStyleAttribute(id, out, &m_line, nullptr, &m_paint, m_blockEffect);
    return r < 0 ? 0 : r;
}

int CTxFigParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    switch (id) {
    case kAttrColorRemap: {
        const auto& list = *static_cast<const ColorRemapList*>(in);
        m_line.color = RemapColor(list, m_line.color);
        m_paint.color = RemapColor(list, m_paint.color);
        m_paint.patternColor = RemapColor(list, m_paint.patternColor);
        return 1;
    }
    case kAttrFigureShape: m_shape = *static_cast<const FigureShape*>(in); return 1;
    default: {
        const int r =
            shapeparts::SetStyleAttribute(id, in, &m_line, &m_arrow, &m_paint, m_blockEffect);
        return r < 0 ? 0 : r;
    }
    }
}

// ---- Drawing and feedback ------------------------------------------------------------------

void CTxFigParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2)
        return;
    PaintStyle paint = shapeparts::PaintForDrawing(m_paint, *dc);
    paint.gradFlags =
        std::uint16_t((paint.gradFlags & ~0x300) | ((m_wFlags & kMirrorVertical) ? 0x100 : 0) |
                      ((m_wFlags & kMirrorHorizontal) ? 0x200 : 0));
    const DRect box = GetRect();
    const auto shape = [this, paint, box](CDC& target, int printing) {
        CTxFDC fdc(target.GetSafeHdc());
        fdc.SetStyle(&m_line, &m_arrow, &paint);
        if (printing)
            fdc.SetPrinting(1);
        BuildOutline(fdc, box.left, box.top, box.right, box.bottom, m_dAngle, nullptr);
    };
    const int invert = site ? site->GetInvertFlag() : 0;
    if (!m_blockEffect.HasEffect()) {
        shape(*dc, invert);
        return;
    }
    auto makeKey = [this]() {
        auto key = std::make_unique<CTxFigCacheKey>();
        key->line = m_line;
        key->arrow = m_arrow;
        key->paint = m_paint;
        key->shape = m_shape;
        key->kind = m_nKind;
        return key;
    };
    CTxBlockEffectParams params;
    params.margin = 5.0;
    params.iterations = 50;
    params.strength = m_blockEffect.blur;
    params.rectKey = true;
    params.angle = m_dAngle;
    params.flags = m_wFlags;
    params.drawShape = shape;
    params.matchClassKey = [makeKey](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxFigCacheKey*>(key);
        return k && *k == *makeKey();
    };
    params.makeClassKey = [makeKey]() -> std::unique_ptr<CTxCacheKey> { return makeKey(); };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}

void CTxFigParts::DrawTrackingOutline(CDC* dc, CTxFigParts& shape, double angle)
{
    if (!dc || shape.GetPointCount() < 2)
        return;
    CTxFDC fdc(dc->GetSafeHdc());
    fdc.SetTrackingStyle();
    const DRect r = shape.GetRect();
    shape.BuildOutline(fdc, r.left, r.top, r.right, r.bottom, angle, nullptr);
}

int CTxFigParts::DrawCreationOutline(CDC* dc, const DPoint*)
{
    if (!dc || GetPointCount() < 2)
        return 0;
    DrawTrackingOutline(dc, *this, m_dAngle);
    return 1;
}

void CTxFigParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    if (GetPointCount() < 2)
        return;
    CTxFigParts copy(*this);
    copy.m_bLock = 0;
    if (handle < 0) {
        const DPoint radial = PointToRadial(DPoint{dx, dy});
        if (m_nClicks <= 1)
            copy.m_shape.fan1 = radial;
        else
            copy.m_shape.fan2 = radial;
    } else if (m_nKind == kRoundRect && handle == RoundingHandleIndex(site)) {
        copy.DragRounding(dx, dy);
    } else {
        copy.CTxRectParts::DragHandle(site, handle, std::trunc(dx), std::trunc(dy));
    }
    {
        CTxFeedbackDC fb(site);
        DrawTrackingOutline(fb.Get(), copy, copy.m_dAngle);
    }
    DPoint c[4];
    copy.GetBoundingPolygon(c, 0.0);
    GetPointsBounds(m_xorBox, c, 4);
}

void CTxFigParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (GetPointCount() < 2)
        return;
    CTxFigParts copy(*this);
    const double s = std::min(sx, sy);
    copy.ScaleReporting(nullptr, s, s, cx, cy, nullptr, nullptr);
    {
        CTxFeedbackDC fb(site);
        DrawTrackingOutline(fb.Get(), copy, copy.m_dAngle);
    }
    DPoint c[4];
    copy.GetBoundingPolygon(c, 0.0);
    GetPointsBounds(m_xorBox, c, 4);
}

void CTxFigParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    if (GetPointCount() < 2)
        return;
    CTxFeedbackDC fb(site);
    DrawTrackingOutline(fb.Get(), *this, m_dAngle + degrees);
}
