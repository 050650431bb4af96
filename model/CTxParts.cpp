#include "CTxParts.h"

#include "CCanvasWindow.h"
#include "CTxEditSite.h"
#include "CTxFeedbackDC.h"
#include "CTxPage.h"

#include "graphics/CArchive.h"
#include "graphics/StoredNumbers.h"
#include "platform/CDC.h"

#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

QUORVI_IMPLEMENT_SERIAL(CTxParts, CObject, CTxParts::kSchema)

namespace {

// Integer rectangle with exclusive right and bottom edges.
struct IntBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
};

IntBox TruncatedBox(const DRect& r)
{
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

IntBox FromQRect(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The intersection of two rectangles, all zero when it is inverted.
DRect Intersect(const DRect& a, const DRect& b)
{
    DRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.left > r.right || r.top > r.bottom)
        return DRect{};
    return r;
}

} // namespace

CTxParts::CTxParts() = default;

CTxParts::CTxParts(const CTxParts& other)
    : CObject(other), m_points(other.m_points), m_bLock(other.m_bLock),
      m_nScreenOnly(other.m_nScreenOnly), m_blockEffect(other.m_blockEffect),
      m_pParentGroup(nullptr), m_pPage(other.m_pPage), m_xorBox(other.m_xorBox)
{ }

CTxParts::~CTxParts()
{
    FreePoints();
}

// ---- Stored record -------------------------------------------------------------------------

void CTxParts::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(m_points.size());
        for (const DPoint& p : m_points)
            WritePoint(ar, p);
        ar << m_bLock << m_nScreenOnly;
        ar << int(m_blockEffect.transparency) << int(m_blockEffect.blur)
           << WORD(m_blockEffect.options);
        return;
    }

    FreePoints();
    DWORD count = 0;
    ar >> count;
    // Grow with what the stream really holds: a damaged count ends in an archive error.
    m_points.reserve(std::min<DWORD>(count, 1024));
    for (DWORD i = 0; i < count; ++i) {
        DPoint p;
        ReadPoint(ar, p);
        // Everything a part draws is computed from its points: one beyond any card is damage.
        if (!IsStoredCoordinate(p.x) || !IsStoredCoordinate(p.y))
            ar.ThrowError(CArchiveException::genericError);
        m_points.push_back(p);
    }
    ar >> m_bLock;

    // Leave the schema in the archive for the derived classes.
    const UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);

    if (schema >= 2)
        ar >> m_nScreenOnly;
    m_xorBox = DRect{};
    if (schema == 4) {
        int transparency = 0, blur = 0;
        ar >> transparency >> blur;
        m_blockEffect.transparency = transparency;
        m_blockEffect.blur = blur;
        m_blockEffect.options = blur != 0 ? BlockEffectStyle::kAllSides : 0;
    } else if (schema >= 5) {
        int transparency = 0, blur = 0;
        WORD options = 0;
        ar >> transparency >> blur >> options;
        m_blockEffect.transparency = transparency;
        m_blockEffect.blur = blur;
        m_blockEffect.options = options;
    }
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxParts::ReleaseContents()
{
    FreePoints();
}

void CTxParts::ScalePoints(double cx, double cy, DPoint* pts, double sx, double sy)
{
    if (!pts)
        return;
    const int n = GetPointCount();
    for (int i = 0; i < n; ++i) {
        pts[i].x = cx + sx * (pts[i].x - cx);
        pts[i].y = cy + sy * (pts[i].y - cy);
    }
}

void CTxParts::Scale(CTxEditSite*, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    ScalePoints(cx, cy, GetDisplayPoints(), sx, sy);
    CommitDisplayPoints(1);
}

void CTxParts::DragHandle(CTxEditSite*, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    if (handle >= 0 && handle < GetPointCount()) {
        DPoint* pts = GetDisplayPoints();
        pts[handle].x += dx;
        pts[handle].y += dy;
    }
    CommitDisplayPoints(1);
}

void CTxParts::Offset(double dx, double dy)
{
    if (m_bLock)
        return;
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    for (int i = 0; i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    CommitDisplayPoints(1);
}

void CTxParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, GetDisplayPoints(), GetPointCount());
    CommitDisplayPoints(1);
}

void CTxParts::SetAngle(double)
{ }

void CTxParts::RestoreAspectRatio()
{
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    DRect box;
    GetPointsBounds(box, corners, 4);
    double sx = 1.0, sy = 1.0;
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    // A box without extent (all zero, or a single point) keeps its size.
    if (w != 0.0 || h != 0.0) {
        if (w >= h)
            sx = h / w;
        else
            sy = w / h;
    }
    Scale(nullptr, sx, sy, box.left, box.top);
}

void CTxParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{ }

void CTxParts::Flip(CTxEditSite* site, int horizontal)
{
    if (m_bLock)
        return;
    const DPoint c = GetPointsBox().Center();
    if (horizontal)
        Scale(site, -1.0, 1.0, c.x, c.y);
    else
        Scale(site, 1.0, -1.0, c.x, c.y);
}

int CTxParts::OnHandleDragKeys(CTxEditSite*, UINT, int&, DPoint&, const DPoint&)
{
    return 0;
}

int CTxParts::AddPoint(double x, double y)
{
    m_points.push_back(DPoint{x, y});
    return GetPointCount();
}

int CTxParts::RemoveLastPoint(int all)
{
    if (!all && GetPointCount() >= 2) {
        m_points.pop_back();
        return GetPointCount();
    }
    ReleaseContents();
    return 0;
}

void CTxParts::CycleVariant()
{ }

int CTxParts::BeginInPlaceEdit(CTxPage*, CTxEditSite*)
{
    return 0;
}

void CTxParts::SetInPlaceFocus()
{ }

void CTxParts::EndInPlaceEdit(CTxPage* page)
{
    if (page && page->GetInPlaceParts())
        page->SetInPlaceParts(nullptr);
}

void CTxParts::CancelInPlaceEdit(CTxPage*)
{ }

void CTxParts::MoveInPlaceEditor()
{ }

// ---- Handles and hit tests -----------------------------------------------------------------

int CTxParts::SiteUsesShapeHandles(CTxEditSite* site, CTxParts* part)
{
    return site && site->UseShapeHandles(part) ? 1 : 0;
}

DPoint CTxParts::HandleOnCorners(const DPoint* c, int index)
{
    auto mid = [](const DPoint& a, const DPoint& b) {
        return DPoint{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    };
    switch (index) {
    case 0: return c[0];
    case 1: return mid(c[0], c[1]);
    case 2: return c[1];
    case 3: return mid(c[1], c[2]);
    case 4: return c[2];
    case 5: return mid(c[2], c[3]);
    case 6: return c[3];
    case 7: return mid(c[3], c[0]);
    default: return c[0];
    }
}

int CTxParts::GetHandleCount(CTxEditSite* site)
{
    return SiteUsesShapeHandles(site, this) ? GetPointCount() : 8;
}

DPoint& CTxParts::GetHandlePoint(DPoint& out, CTxEditSite* site, int index)
{
    if (SiteUsesShapeHandles(site, this)) {
        const DPoint* pts = GetDisplayPoints();
        if (index >= 0 && index < GetPointCount())
            out = pts[index];
        else
            out = GetPointCount() > 0 ? pts[0] : DPoint{};
        return out;
    }
    DPoint poly[4];
    GetBoundingPolygon(poly, 0.0);
    DRect box;
    GetPointsBounds(box, poly, 4);
    DPoint corners[4];
    RectToPolygon(box.left, box.top, box.right, box.bottom, corners);
    out = HandleOnCorners(corners, index);
    return out;
}

int CTxParts::HitTestHandle(double x, double y, int& index, CTxEditSite* site)
{
    if (m_bLock || !site)
        return 0;
    for (int n = GetHandleCount(site) - 1; n >= 0; --n) {
        DRect r;
        site->GetHandleRect(r, this, n);
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) {
            index = n;
            return 1;
        }
    }
    return 0;
}

DPoint& CTxParts::GetOppositeHandle(DPoint& out, CTxEditSite* site, int index)
{
    const int n = GetHandleCount(site);
    if (n <= 0) {
        out = DPoint{};
        return out;
    }
    return GetHandlePoint(out, site, (index + n / 2) % n);
}

int CTxParts::CreateRegion(QRegion& region, CTxEditSite* site, int device)
{
    DPoint poly[4];
    if (site) {
        DPoint hs;
        site->GetHandleSize(hs, this);
        GetBoundingPolygon(poly, 1.5 * hs.x);
        if (!site->UseShapeHandles(this)) {
            DRect box;
            GetPointsBounds(box, poly, 4);
            RectToPolygon(box.left, box.top, box.right, box.bottom, poly);
        }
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

int CTxParts::HitTest(double x, double y, CTxEditSite* site)
{
    QRegion region;
    if (CreateRegion(region, site, 0))
        return region.contains(QPoint(int(x), int(y))) ? 1 : 0;
    DRect box;
    GetPointsBounds(box, GetDisplayPoints(), GetPointCount());
    const IntBox b = TruncatedBox(box);
    const int ix = int(x), iy = int(y);
    return b.left <= ix && ix < b.right && b.top <= iy && iy < b.bottom ? 1 : 0;
}

int CTxParts::IsInRect(const DRect& rect, CTxEditSite* site, int contained)
{
    DRect r = rect;
    r.Normalize();
    QRegion region;
    if (CreateRegion(region, site, 0)) {
        const IntBox ir = TruncatedBox(r);
        if (contained) {
            const IntBox rb = FromQRect(region.boundingRect());
            const QRect both = region.boundingRect().intersected(ir.ToQRect());
            const IntBox ib = both.isEmpty() ? IntBox{} : FromQRect(both);
            return rb.left == ib.left && rb.top == ib.top && rb.right == ib.right &&
                    rb.bottom == ib.bottom
                ? 1
                : 0;
        }
        return !ir.IsEmpty() && region.intersects(ir.ToQRect()) ? 1 : 0;
    }
    DRect box;
    GetPointsBounds(box, GetDisplayPoints(), GetPointCount());
    const DRect both = Intersect(box, r);
    if (contained)
        return both == box ? 1 : 0;
    return both.Width() != 0.0 && both.Height() != 0.0 ? 1 : 0;
}

int CTxParts::AddsPointsWhileDrawing()
{
    return 0;
}
int CTxParts::IsLine()
{
    return 0;
}
int CTxParts::CanFlip()
{
    return 1;
}
int CTxParts::IsPointShape()
{
    return 0;
}
int CTxParts::CanRotate()
{
    return 1;
}
int CTxParts::IsRotated()
{
    return 0;
}
int CTxParts::NeedsCreationClick()
{
    return 0;
}
int CTxParts::EditAfterCreate()
{
    return 0;
}
int CTxParts::IsEmpty()
{
    return 0;
}
int CTxParts::CanRestoreAspectRatio()
{
    return 1;
}
int CTxParts::SelectAfterCreate()
{
    return 1;
}
int CTxParts::HasRoundingHandle()
{
    return 0;
}
int CTxParts::IsNonRectangular()
{
    return 0;
}

void CTxParts::Invalidate(CTxEditSite* site, int erase)
{
    CCanvasWindow* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    QRegion region;
    if (CreateRegion(region, site, 1)) {
        view->InvalidateRegion(region, erase != 0);
        return;
    }
    DPoint* pts = GetDisplayPoints();
    DRect box;
    GetPointsBounds(box, pts, GetPointCount());
    site->LPtoDPRect(box);
    box.Normalize();
    const RECT r{LONG(box.left), LONG(box.top), LONG(box.right), LONG(box.bottom)};
    view->InvalidateRect(&r, erase != 0);
}

void CTxParts::InvalidateOutlineBounds(CTxEditSite* site, int erase)
{
    CCanvasWindow* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    DPoint hs;
    site->GetHandleSize(hs, this);
    DPoint poly[4];
    GetOutlineBounds(poly, 1.5 * hs.x);
    DRect box;
    GetPointsBounds(box, poly, 4);
    if (!site->UseShapeHandles(this))
        RectToPolygon(box.left, box.top, box.right, box.bottom, poly);
    QPolygon q;
    for (DPoint& p : poly) {
        site->LPtoDP(p);
        q << QPoint(int(p.x), int(p.y));
    }
    const QRegion region(q, Qt::WindingFill);
    if (!region.isEmpty()) {
        view->InvalidateRegion(region, erase != 0);
        return;
    }
    site->LPtoDPRect(box);
    box.Normalize();
    const RECT r{LONG(box.left), LONG(box.top), LONG(box.right), LONG(box.bottom)};
    view->InvalidateRect(&r, erase != 0);
}

// ---- Drawing -------------------------------------------------------------------------------

void CTxParts::DrawHandles(CDC* dc, CTxEditSite* site)
{
    if (site)
        site->DrawHandles(dc, this);
}

// Feedback: XOR outlines on the site's window (CTxFeedbackDC); the plain forms draw the display
// points as an open polyline and keep the box of what they drew as the last feedback box.

void CTxParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    std::vector<DPoint> copy(GetDisplayPoints(), GetDisplayPoints() + n);
    ScalePoints(cx, cy, copy.data(), sx, sy);
    CTxFeedbackDC fb(site);
    fb.Polyline(copy.data(), n);
    DRect box;
    GetPointsBounds(box, copy.data(), n);
    m_xorBox = box;
}

void CTxParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    const int n = GetPointCount();
    if (n == 0)
        return;
    DPoint* pts = GetDisplayPoints();
    const bool moves = handle >= 0 && handle < n;
    const DPoint kept = moves ? pts[handle] : DPoint{};
    if (moves) {
        pts[handle].x += dx;
        pts[handle].y += dy;
    }
    {
        CTxFeedbackDC fb(site);
        fb.Polyline(pts, n);
    }
    DRect box;
    GetPointsBounds(box, pts, n);
    m_xorBox = box;
    if (moves)
        pts[handle] = kept;
}

void CTxParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    const int n = GetPointCount();
    if (n < 2)
        return;
    std::vector<DPoint> copy(GetDisplayPoints(), GetDisplayPoints() + n);
    DRect box;
    GetPointsBounds(box, copy.data(), n);
    const DPoint c = box.Center();
    RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, copy.data(), n);
    CTxFeedbackDC fb(site);
    fb.Polyline(copy.data(), n);
}

void CTxParts::Draw(CDC* dc, CTxEditSite*)
{
    DrawOpenPolyline(dc, GetDisplayPoints(), GetPointCount());
}

int CTxParts::DrawCreationOutline(CDC* dc, const DPoint* rubberBand)
{
    const int n = GetPointCount();
    if (n == 0 || !dc)
        return 0;
    DrawOpenPolyline(dc, GetDisplayPoints(), n);
    if (rubberBand)
        dc->LineTo(int(rubberBand->x), int(rubberBand->y));
    return 1;
}

// ---- Queries -------------------------------------------------------------------------------

int CTxParts::UsesShapeHandles(CTxEditSite* site)
{
    return SiteUsesShapeHandles(site, this);
}

double CTxParts::GetAngle()
{
    return 0.0;
}

int CTxParts::GetFlags()
{
    return 0;
}

DPoint* CTxParts::GetDisplayPoints()
{
    return GetPoints();
}

void CTxParts::UpdateDisplayPoints()
{ }

void CTxParts::CommitDisplayPoints(int)
{ }

DRect CTxParts::GetPointsBox() const
{
    DRect box;
    GetPointsBounds(box, GetPoints(), GetPointCount());
    return box;
}

void CTxParts::GetBoundingPolygon(DPoint* out, double margin)
{
    DRect box = GetPointsBox();
    if (margin != 0.0)
        box.Inflate(margin, margin, margin, margin);
    RectToPolygon(box.left, box.top, box.right, box.bottom, out);
}

void CTxParts::GetOutlineBounds(DPoint* out, double margin)
{
    GetBoundingPolygon(out, margin);
}

CTxParts* CTxParts::Clone(int)
{
    return new CTxParts(*this);
}

void CTxParts::AbortCreationStep()
{ }

int CTxParts::GetAttribute(int, void*, std::intptr_t)
{
    return 0;
}

int CTxParts::SetAttribute(int, const void*, std::intptr_t)
{
    return 0;
}

// ---- Links ---------------------------------------------------------------------------------

CTxParts* CTxParts::GetOutermostGroup() const
{
    CTxParts* group = m_pParentGroup;
    while (group && group->m_pParentGroup)
        group = group->m_pParentGroup;
    return group;
}

CTxPage* CTxParts::GetPage() const
{
    if (CTxParts* outer = GetOutermostGroup())
        return outer->m_pPage;
    return m_pPage;
}
