// The drawing context's paths and clipping: recording figures between BeginPath and EndPath,
// filling, stroking and flattening them, and the clip region (device pixels) with its
// combinations and queries.

#include "CDCInternal.h"

using namespace cdcdetail;

// ---- Paths ----------------------------------------------------------------------------------------

BOOL CDC::BeginPath()
{
    if (!m_hDC)
        return FALSE;
    m_hDC->pathOpen = true;
    m_hDC->pathDone = false;
    m_hDC->path = QPainterPath();
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!m_hDC || !m_hDC->pathOpen)
        return FALSE;
    // The two flags are never set together: an open path is still being recorded, a finished one
    // waits for TakePath or FlattenPath.
    m_hDC->pathOpen = false;
    m_hDC->pathDone = true;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    if (!m_hDC)
        return FALSE;
    m_hDC->pathOpen = false;
    m_hDC->pathDone = false;
    m_hDC->path = QPainterPath();
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (!m_hDC || !m_hDC->pathOpen || m_hDC->path.elementCount() == 0)
        return FALSE;
    m_hDC->path.closeSubpath();
    return TRUE;
}

namespace {

// The figures of the finished path (curves flattened).
std::vector<Figure> PathFigures(const QPainterPath& path)
{
    std::vector<Figure> figures;
    // toSubpathPolygons turns curves into short lines and gives one polygon per subpath.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons) {
        Figure f;
        f.points.assign(polygon.begin(), polygon.end());
        // A closed subpath comes back with its first point repeated at the end. The repeat is
        // dropped and the flag set instead, so the triangle A, B, C, A becomes three points with
        // closed true.
        if (f.points.size() > 2 && f.points.front() == f.points.back()) {
            f.closed = true;
            f.points.pop_back();
        }
        figures.push_back(std::move(f));
    }
    return figures;
}

// Moves the finished path out of the DC, so it can be used once; a second FillPath or StrokePath
// without a new path fails. The fill rule is the polygon fill mode at this moment, not the one at
// BeginPath.
bool TakePath(DcData* d, QPainterPath* path)
{
    if (!d || !d->pathDone)
        return false;
    *path = d->path;
    d->path = QPainterPath();
    d->pathDone = false;
    path->setFillRule(d->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

// Combines a device region with the clip region.
int CombineClip(DcData* d, const QRegion* region, int mode)
{
    DcState& s = d->s;
    if (mode == RGN_COPY) {
        // Copying a null region removes the clip altogether, which differs from an empty clip
        // region, where nothing is visible.
        if (!region) {
            s.hasClip = false;
            s.clip = QRegion();
            return SIMPLEREGION;
        }
        s.clip = *region;
        s.hasClip = true;
        // The returned type describes the part of the clip on the surface, but the stored clip
        // keeps what lies outside it, so that OffsetClipRgn can later move that part into view.
        return CRgn::RegionType(s.clip.intersected(d->Surface()));
    }
    if (!region)
        return RGN_ERROR;
    // Without a clip the whole surface is the starting area: excluding a rectangle from an
    // unclipped DC leaves the surface minus that rectangle.
    const QRegion current = s.hasClip ? s.clip : QRegion(d->Surface());
    switch (mode) {
    case RGN_AND: s.clip = current.intersected(*region); break;
    case RGN_OR: s.clip = current.united(*region); break;
    case RGN_XOR: s.clip = current.xored(*region); break;
    case RGN_DIFF: s.clip = current.subtracted(*region); break;
    // An unknown mode leaves the clip and hasClip as they were.
    default: return RGN_ERROR;
    }
    s.hasClip = true;
    return CRgn::RegionType(s.clip.intersected(d->Surface()));
}

} // namespace

BOOL CDC::FillPath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    std::vector<Figure> figures = PathFigures(path);
    for (Figure& f : figures)
        f.closed = true;
    // Fill only: no outline.
    auto pen = m_hDC->s.pen;
    // DrawFigures takes its pen from the DC state, so the null pen is put there for the call and
    // the saved one restored afterwards.
    m_hDC->s.pen = CGdiObject::GetStockObject(NULL_PEN)->Data();
    DrawFigures(m_hDC, figures, true);
    m_hDC->s.pen = pen;
    return TRUE;
}

BOOL CDC::StrokePath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    // The closed flags stay as recorded, so an open figure is stroked without a line back to its
    // start.
    DrawFigures(m_hDC, PathFigures(path), false);
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    std::vector<Figure> figures = PathFigures(path);
    // Closing the figures makes the outline include the edge from last point to first, matching
    // the area that is filled.
    for (Figure& f : figures)
        f.closed = true;
    DrawFigures(m_hDC, figures, true);
    return TRUE;
}

// Unlike the fill and stroke calls, this leaves the path finished in the DC, so one of them can
// still use it afterwards.
BOOL CDC::FlattenPath()
{
    if (!m_hDC || !m_hDC->pathDone)
        return FALSE;
    QPainterPath flat;
    for (const Figure& f : PathFigures(m_hDC->path)) {
        if (f.points.empty())
            continue;
        flat.moveTo(f.points[0]);
        for (std::size_t i = 1; i < f.points.size(); ++i)
            flat.lineTo(f.points[i]);
        if (f.closed)
            flat.closeSubpath();
    }
    m_hDC->path = flat;
    return TRUE;
}

bool CDC::PathToRegion(QRegion* region)
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return false;
    // Figures are cut a guard distance beyond the surface, which bounds the mask that Coverage
    // allocates however large the path is.
    const QRect limit = m_hDC->Surface().adjusted(-kGuard, -kGuard, kGuard, kGuard);
    QPainterPath closed;
    closed.setFillRule(path.fillRule());
    for (const Figure& f : PathFigures(path)) {
        const std::vector<QPointF> clipped = ClipPolygon(f.points, QRectF(limit));
        if (clipped.size() < 3)
            continue;
        closed.addPolygon(QPolygonF(QList<QPointF>(clipped.begin(), clipped.end())));
        closed.closeSubpath();
    }
    *region = Coverage(closed, limit);
    return true;
}

BOOL CDC::SelectClipPath(int mode)
{
    // The mode is checked before PathToRegion, because that call uses up the path; a bad mode
    // leaves it in place.
    if (!m_hDC || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    QRegion region;
    if (!PathToRegion(&region))
        return FALSE;
    return CombineClip(m_hDC, &region, mode) != RGN_ERROR;
}

// ---- Clipping ---------------------------------------------------------------------------------------

int CDC::SelectClipRgn(CRgn* region)
{
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    if (!m_hDC)
        return RGN_ERROR;
    if (region && !region->Data())
        return RGN_ERROR;
    // A null pointer is passed on as null, which CombineClip accepts for RGN_COPY alone.
    const QRegion r = region ? region->Region() : QRegion();
    return CombineClip(m_hDC, region ? &r : nullptr, mode);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return RGN_ERROR;
    const QRect r = DeviceRect(m_hDC->s, left, top, right, bottom);
    // An empty rectangle becomes an empty region, and intersecting with it leaves nothing visible.
    const QRegion region = r.isEmpty() ? QRegion() : QRegion(r);
    return CombineClip(m_hDC, &region, RGN_AND);
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return RGN_ERROR;
    const QRect r = DeviceRect(m_hDC->s, left, top, right, bottom);
    const QRegion region = r.isEmpty() ? QRegion() : QRegion(r);
    // With an empty rectangle nothing is taken away, but an unclipped DC now has a clip equal to
    // its surface.
    return CombineClip(m_hDC, &region, RGN_DIFF);
}

int CDC::ExcludeClipRect(const RECT* rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    if (!m_hDC)
        return RGN_ERROR;
    DcState& s = m_hDC->s;
    if (!s.hasClip)
        return SIMPLEREGION;
    SIZE size{dx, dy};
    LPtoDP(&size);
    // The limit of 2^28 pixels either way keeps a huge offset from overflowing the region's int
    // coordinates.
    s.clip.translate(std::clamp(size.cx, -(1 << 28), 1 << 28),
                     std::clamp(size.cy, -(1 << 28), 1 << 28));
    return CRgn::RegionType(s.clip.intersected(m_hDC->Surface()));
}

int CDC::SetMetaRgn()
{
    if (!m_hDC)
        return RGN_ERROR;
    DcState& s = m_hDC->s;
    if (s.hasClip) {
        // The clip is folded into the meta region, which can only shrink here, and is then cleared
        // so that later clip calls start afresh. Without a clip the meta region stays as it is.
        s.meta = s.hasMeta ? s.meta.intersected(s.clip) : s.clip;
        s.hasMeta = true;
    }
    s.hasClip = false;
    s.clip = QRegion();
    return CRgn::RegionType(m_hDC->Visible());
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!m_hDC || !rect)
        return RGN_ERROR;
    const QRegion visible = m_hDC->Visible();
    const QRect box = visible.boundingRect();
    if (box.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    // QRect's right and bottom are the last pixels inside, while a RECT's lie one beyond: columns
    // 0 to 9 give a right of 10.
    RECT r{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    DPtoLP(&r);
    *rect = r;
    return CRgn::RegionType(visible);
}

// Returns -1 on bad arguments, 0 when no clip is set and 1 when the clip was copied. The copy is
// in device pixels and leaves out the meta region.
int CDC::GetClipRgn(CRgn* region) const
{
    if (!m_hDC || !region)
        return -1;
    if (!m_hDC->s.hasClip)
        return 0;
    region->SetRegion(m_hDC->s.clip);
    return 1;
}

BOOL CDC::PtVisible(int x, int y) const
{
    if (!m_hDC)
        return FALSE;
    return m_hDC->Visible().contains(ToDevice(m_hDC->s, x, y));
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    if (!m_hDC || !rect)
        return FALSE;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    return !r.isEmpty() && m_hDC->Visible().intersects(r);
}
