/*
 * Keeps a rectangle as two unturned corner points with an angle and mirror flags, and derives a
 * second pair of turned display points from them. Edits turn the display points back, scale them
 * and turn them again; CommitDisplayPoints then recovers the unturned points. Code that writes the
 * unturned points or the angle directly must call UpdateDisplayPoints afterwards, or the next
 * commit would bring back the old shape. Handles, hit corners and drawing start from
 * GetBoundingPolygon, while the feedback methods repeat the edit arithmetic on copies and leave
 * the geometry alone.
 */
#include "CTxRectParts.h"

#include "CTxEditSite.h"
#include "CTxFeedbackDC.h"
#include "MirrorGeometry.h"

#include "graphics/CArchive.h"
#include "graphics/StoredNumbers.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <utility>

QUORVI_IMPLEMENT_SERIAL(CTxRectParts, CTxParts, CTxParts::kSchema)

namespace {

// Angle 0 is skipped, so an unturned part keeps its exact coordinates. Calling it again with the
// negated angle and the same centre undoes the turn.
void TurnPoints(double degrees, const DPoint& c, DPoint* pts, int n)
{
    if (degrees != 0.0 && pts && n > 0)
        RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, pts, n);
}

DPoint Turned(double degrees, const DPoint& c, DPoint p)
{
    if (degrees != 0.0)
        RotatePoint(PartDegreesToRadians(degrees), c.x, c.y, p);
    return p;
}

} // namespace

CTxRectParts::CTxRectParts()
{
    m_points.assign(2, DPoint{});
    UpdateDisplayPoints();
}

// The corners are taken as given, without the normalising done by SetRect; an inverted rectangle
// stays inverted until a commit sorts it.
CTxRectParts::CTxRectParts(const DRect& rect)
{
    m_points = {DPoint{rect.left, rect.top}, DPoint{rect.right, rect.bottom}};
    UpdateDisplayPoints();
}

CTxRectParts::CTxRectParts(const CTxRectParts& other)
    : CTxParts(other), m_dAngle(other.m_dAngle), m_wFlags(other.m_wFlags)
{
    // The display points are rebuilt rather than copied, which needs the angle already in place
    // from the initialiser list.
    UpdateDisplayPoints();
}

CTxRectParts::~CTxRectParts()
{
    FreeDisplayPoints();
    FreePoints();
}

void CTxRectParts::Serialize(CArchive& ar)
{
    CTxParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_dAngle << m_wFlags;
        return;
    }
    ar >> m_dAngle >> m_wFlags;
    // An angle beyond any stored number is damage: drawing converts it to whole degrees.
    if (!IsStoredCoordinate(m_dAngle))
        ar.ThrowError(CArchiveException::genericError);
    // Display points are not written above, so they are derived again once the angle has been read
    // and checked.
    UpdateDisplayPoints();
}

void CTxRectParts::ReleaseContents()
{
    FreeDisplayPoints();
    FreePoints();
}

// ---- Display points ------------------------------------------------------------------------

DPoint* CTxRectParts::GetDisplayPoints()
{
    // Without a matching set of display points the caller gets the unturned points and edits them
    // in place; CommitDisplayPoints makes the same size test and then skips the turning back.
    if (m_display.empty() || m_display.size() != m_points.size())
        return GetPoints();
    return m_display.data();
}

void CTxRectParts::UpdateDisplayPoints()
{
    m_display = m_points;
    // The centre is the midpoint of the two corners, which the turn leaves in place. (0, 0) and
    // (4, 2) at 90 degrees land on (3, -1) and (1, 3), in one order or the other, and their
    // midpoint is still (2, 1). CommitDisplayPoints relies on this to find the centre again.
    if (m_dAngle != 0.0)
        TurnPoints(m_dAngle, GetPointsBox().Center(), m_display.data(), int(m_display.size()));
}

void CTxRectParts::CommitDisplayPoints(int rebuild)
{
    if (!m_display.empty() && m_display.size() == m_points.size()) {
        m_points = m_display;
        // Inverse of UpdateDisplayPoints: the centre comes from the display points, since an edit
        // may have moved it, and m_dAngle must already be the angle they are turned by.
        if (m_dAngle != 0.0) {
            DRect box;
            GetPointsBounds(box, m_display.data(), int(m_display.size()));
            TurnPoints(-m_dAngle, box.Center(), m_points.data(), int(m_points.size()));
        }
    }
    // A negative scale factor leaves the corners crossed. (10, 0) and (4, 6) become (4, 0) and
    // (10, 6): each axis is sorted alone, so the box stays the same but the points may now be its
    // other diagonal.
    if (m_points.size() >= 2) {
        if (m_points[0].x > m_points[1].x)
            std::swap(m_points[0].x, m_points[1].x);
        if (m_points[0].y > m_points[1].y)
            std::swap(m_points[0].y, m_points[1].y);
    }
    // Sorting may have changed the diagonal, so display points from before it can be out of step;
    // pass 0 only when they were just built from sorted points.
    if (rebuild)
        UpdateDisplayPoints();
}

// ---- Outline -------------------------------------------------------------------------------

void CTxRectParts::GetBoundingPolygon(DPoint* out, double margin)
{
    DRect box = GetPointsBox();
    if (margin != 0.0)
        box.Inflate(margin, margin, margin, margin);
    if (!m_display.empty() && m_dAngle != 0.0) {
        // Exact quarter turns avoid the sine and cosine, whose rounding would leave the sides
        // slightly off the axes. The margin was added before the turn, so it grows the box along
        // its own sides.
        if (m_dAngle == 90.0 || m_dAngle == 180.0 || m_dAngle == 270.0) {
            RectToTurnedPolygon(int(m_dAngle), box.left, box.top, box.right, box.bottom, out);
            return;
        }
        RectToPolygon(box.left, box.top, box.right, box.bottom, out);
        TurnPoints(m_dAngle, box.Center(), out, 4);
        return;
    }
    RectToPolygon(box.left, box.top, box.right, box.bottom, out);
}

void CTxRectParts::GetOutlinePolygon(DPoint* out, double margin)
{
    DRect box = GetPointsBox();
    if (margin != 0.0)
        box.Inflate(margin, margin, margin, margin);
    RectToPolygon(box.left, box.top, box.right, box.bottom, out);
    TurnPoints(m_dAngle, box.Center(), out, 4);
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxRectParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    ScaleReporting(site, sx, sy, cx, cy, nullptr, nullptr);
}

void CTxRectParts::ScaleReporting(CTxEditSite* site, double sx, double sy, double cx, double cy,
                                  double* appliedX, double* appliedY)
{
    // No lock test: scaling a locked rectangle is allowed.
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    // With only corner handles the part keeps its proportions: factors 2 and 1.5 both become 1.5.
    // A null site always takes the other branch, which RestoreAspectRatio needs for its unequal
    // factors.
    if (site && !UsesShapeHandles(site)) {
        const double s = std::min(sx, sy);
        sx = sy = s;
        const DPoint c{cx, cy};
        TurnPoints(-m_dAngle, c, pts, n);
        ScalePoints(cx, cy, pts, s, s);
        TurnPoints(m_dAngle, c, pts, n);
    } else {
        // Here the factors act along the page axes, directly on the display points, even when the
        // part is turned.
        ScalePoints(cx, cy, pts, sx, sy);
    }
    CommitDisplayPoints(1);
    if (appliedX)
        *appliedX = sx;
    if (appliedY)
        *appliedY = sy;
}

bool CTxRectParts::IsSeed() const
{
    // Exact comparison works because AddPoint computes the corner with the same sums. The state
    // ends with the first commit: (5, 5) and (6, 4) are sorted to (5, 4) and (6, 5).
    return m_dAngle == 0.0 && m_points.size() == 2 && m_points[1].x == m_points[0].x + 1.0 &&
        m_points[1].y == m_points[0].y - 1.0;
}

void CTxRectParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    DragHandleReporting(site, handle, dx, dy, nullptr, nullptr);
}

int CTxRectParts::DragHandleReporting(CTxEditSite*, int handle, double dx, double dy,
                                      double* appliedX, double* appliedY)
{
    // Set before any test, so that a refused drag still reports factors of 1.
    if (appliedX)
        *appliedX = 1.0;
    if (appliedY)
        *appliedY = 1.0;
    if (handle < 0 || handle > 7 || m_bLock || m_points.size() < 2)
        return 0;

    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    // Corner that follows the drag and the opposite one that stays, by handle. Even handles are
    // corners; odd ones are sides, which borrow a corner and lose one factor below.
    static constexpr int kMoving[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr int kFixed[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    DPoint f = c[kFixed[handle]];
    double sx = 1.0, sy = 1.0;
    if (IsSeed()) {
        // The seed's box runs from (x, y - 1) to (x + 1, y): its unit width and height become
        // the drag offset, measured from the clicked point.
        f = c[3];
        // Clicked at (100, 100) and dragged by (30, 40), the factors are 30 and -40, and point 1
        // goes from (101, 99) to (130, 140).
        sx = dx;
        sy = -dy;
    } else {
        // Both positions are turned back about the fixed corner, so the factors are measured along
        // the part's own sides. Unturned, with the fixed corner at (10, 10) and the moving one at
        // (0, 0), a drag by (-5, 0) gives 15 / 10 = 1.5 across and 1 down. Dragging past the fixed
        // corner gives a negative factor, which the commit sorts out.
        const DPoint m = Turned(-m_dAngle, f, c[kMoving[handle]]);
        const DPoint moved =
            Turned(-m_dAngle, f, DPoint{c[kMoving[handle]].x + dx, c[kMoving[handle]].y + dy});
        // An axis without extent cannot be scaled: it keeps its size.
        if (f.x != m.x)
            sx = (f.x - moved.x) / (f.x - m.x);
        if (f.y != m.y)
            sy = (f.y - moved.y) / (f.y - m.y);
    }
    // Handles 1 and 5 change only the height, 3 and 7 only the width.
    if (handle == 1 || handle == 5)
        sx = 1.0;
    if (handle == 3 || handle == 7)
        sy = 1.0;

    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    // Turning about the fixed corner rather than the box centre keeps that corner where it is on
    // the page while the centre moves.
    TurnPoints(-m_dAngle, f, pts, n);
    ScalePoints(f.x, f.y, pts, sx, sy);
    TurnPoints(m_dAngle, f, pts, n);
    CommitDisplayPoints(1);
    if (appliedX)
        *appliedX = sx;
    if (appliedY)
        *appliedY = sy;
    return 1;
}

void CTxRectParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    // Undoing the old angle and applying the new one about the same point carries the whole part
    // round it. The new angle must be stored before the commit, which turns the points back by it.
    TurnPoints(-m_dAngle, c, pts, n);
    m_dAngle = NormalizeAngle(m_dAngle + degrees);
    TurnPoints(m_dAngle, c, pts, n);
    CommitDisplayPoints(1);
}

void CTxRectParts::SetAngle(double degrees)
{
    if (m_bLock)
        return;
    m_dAngle = NormalizeAngle(degrees);
    // The rebuild must come first: the commit would otherwise turn points of the old angle back by
    // the new one. The points it hands over are fresh, so no second rebuild is asked for.
    UpdateDisplayPoints();
    CommitDisplayPoints(0);
}

void CTxRectParts::RestoreAspectRatio()
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    DRect box;
    GetPointsBounds(box, c, 4);
    DPoint unturned[4];
    RectToRotatedPolygon(-PartDegreesToRadians(m_dAngle), box, unturned);
    GetPointsBounds(box, unturned, 4);
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    double sx = 1.0, sy = 1.0;
    // The longer side is shrunk to the shorter: an unturned 40 x 20 box gets a factor of 0.5
    // across and becomes 20 x 20 about its first corner. The test keeps an empty box from dividing
    // 0 by 0.
    if (w != 0.0 || h != 0.0) {
        if (w >= h)
            sx = h / w;
        else
            sy = w / h;
    }
    Scale(nullptr, sx, sy, c[0].x, c[0].y);
}

void CTxRectParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    // Only the flag changes; the points stay, and a second flip restores the flag.
    m_wFlags ^= horizontal ? kMirrorHorizontal : kMirrorVertical;
}

int CTxRectParts::AddPoint(double x, double y)
{
    // Each call starts over with a seed instead of adding to the points, and the angle is cleared
    // because IsSeed requires 0.
    m_points = {DPoint{x, y}, DPoint{x + 1.0, y - 1.0}};
    m_dAngle = 0.0;
    UpdateDisplayPoints();
    return GetPointCount();
}

int CTxRectParts::RemoveLastPoint(int)
{
    // Both points are needed to define the rectangle, so none is removed and the count is
    // unchanged.
    return GetPointCount();
}

// ---- Handles -------------------------------------------------------------------------------

int CTxRectParts::UsesShapeHandles(CTxEditSite* site)
{
    // An unturned part has shape handles whatever the site says; the four-handle form is left for
    // turned parts.
    return SiteUsesShapeHandles(site, this) || m_dAngle == 0.0 ? 1 : 0;
}

int CTxRectParts::GetHandleCount(CTxEditSite* site)
{
    return UsesShapeHandles(site) ? 8 : 4;
}

DPoint& CTxRectParts::GetHandlePoint(DPoint& out, CTxEditSite* site, int index)
{
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    // Four handles sit on the corners of the upright box around the turned outline. Doubling the
    // index skips the side positions: 0 to 3 become 0, 2, 4 and 6.
    if (!UsesShapeHandles(site)) {
        DRect box;
        GetPointsBounds(box, c, 4);
        RectToPolygon(box.left, box.top, box.right, box.bottom, c);
        index *= 2;
    }
    out = HandleOnCorners(c, index);
    return out;
}

// ---- Queries -------------------------------------------------------------------------------

int CTxRectParts::IsRotated()
{
    return m_dAngle != 0.0 ? 1 : 0;
}

int CTxRectParts::IsNonRectangular()
{
    // Quarter turns count as well, though their outline is still upright.
    return m_dAngle != 0.0 ? 1 : 0;
}

double CTxRectParts::GetAngle()
{
    return m_dAngle;
}

int CTxRectParts::GetFlags()
{
    return m_wFlags;
}

CTxParts* CTxRectParts::Clone(int)
{
    return new CTxRectParts(*this);
}

DRect CTxRectParts::GetRect() const
{
    if (m_points.size() < 2)
        return DRect{};
    // The points are returned unsorted, so a seed gives a bottom one less than its top.
    return DRect{m_points[0].x, m_points[0].y, m_points[1].x, m_points[1].y};
}

void CTxRectParts::SetRect(const DRect& rect)
{
    DRect r = rect;
    // No commit follows, so the corner order has to be established here. The angle is kept.
    r.Normalize();
    m_points = {DPoint{r.left, r.top}, DPoint{r.right, r.bottom}};
    UpdateDisplayPoints();
}

// ---- Feedback and drawing ------------------------------------------------------------------

bool CTxRectParts::ComputeHandleScale(const DPoint* c, double angle, int handle, double dx,
                                      double dy, DPoint& f, double& sx, double& sy)
{
    sx = sy = 1.0;
    // On refusal the factors are 1 and the fixed corner is left as the caller had it.
    if (handle < 0 || handle > 7)
        return false;
    static constexpr int kMoving[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr int kFixed[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    f = c[kFixed[handle]];
    const DPoint m = Turned(-angle, f, c[kMoving[handle]]);
    const DPoint moved =
        Turned(-angle, f, DPoint{c[kMoving[handle]].x + dx, c[kMoving[handle]].y + dy});
    if (f.x != m.x)
        sx = (f.x - moved.x) / (f.x - m.x);
    if (f.y != m.y)
        sy = (f.y - moved.y) / (f.y - m.y);
    if (handle == 1 || handle == 5)
        sx = 1.0;
    if (handle == 3 || handle == 7)
        sy = 1.0;
    return true;
}

namespace {

// The turned box of two points: the box of the copy gives a centre; the copy turned back by
// the angle about it gives the unturned box b, whose corners turned by the angle are drawn.
DRect DrawTurnedBox(CTxFeedbackDC& fb, DPoint* copy, int n, double angle)
{
    DRect box;
    GetPointsBounds(box, copy, n);
    // One centre serves both turns, taken before the copy is changed; the caller's array is left
    // turned back.
    const DPoint centre = box.Center();
    TurnPoints(-angle, centre, copy, n);
    DRect b;
    GetPointsBounds(b, copy, n);
    DPoint corners[4];
    RectToPolygon(b.left, b.top, b.right, b.bottom, corners);
    TurnPoints(angle, centre, corners, 4);
    fb.BoxOutline(corners);
    return b;
}

void DrawRoof(CDC* dc, const DPoint* c)
{
    dc->MoveTo(int(c[3].x), int(c[3].y));
    dc->LineTo(int((c[0].x + c[1].x) / 2.0), int((c[0].y + c[1].y) / 2.0));
    dc->LineTo(int(c[2].x), int(c[2].y));
}

} // namespace

void CTxRectParts::DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy)
{
    const int n = GetPointCount();
    if (n < 2)
        return;
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    DPoint f;
    double sx = 1.0, sy = 1.0;
    ComputeHandleScale(c, m_dAngle, handle, dx, dy, f, sx, sy);
    // The edit steps run on a copy, so the part is unchanged until the drag is applied.
    std::vector<DPoint> copy(GetDisplayPoints(), GetDisplayPoints() + n);
    TurnPoints(-m_dAngle, f, copy.data(), n);
    CTxParts::ScalePoints(f.x, f.y, copy.data(), sx, sy);
    TurnPoints(m_dAngle, f, copy.data(), n);
    CTxFeedbackDC fb(site);
    m_xorBox = DrawTurnedBox(fb, copy.data(), n, m_dAngle);
}

void CTxRectParts::DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    const int n = GetPointCount();
    if (n < 2)
        return;
    // Same steps as the uniform branch of ScaleReporting, with the smaller factor on both axes.
    const double s = std::min(sx, sy);
    const DPoint c{cx, cy};
    std::vector<DPoint> copy(GetDisplayPoints(), GetDisplayPoints() + n);
    TurnPoints(-m_dAngle, c, copy.data(), n);
    CTxParts::ScalePoints(cx, cy, copy.data(), s, s);
    TurnPoints(m_dAngle, c, copy.data(), n);
    CTxFeedbackDC fb(site);
    m_xorBox = DrawTurnedBox(fb, copy.data(), n, m_dAngle);
}

void CTxRectParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    const int n = GetPointCount();
    if (n < 2)
        return;
    std::vector<DPoint> copy(GetDisplayPoints(), GetDisplayPoints() + n);
    DRect box;
    GetPointsBounds(box, copy.data(), n);
    const DPoint centre = box.Center();
    TurnPoints(-m_dAngle, centre, copy.data(), n);
    // Both diagonal points are brought to the new angle; with that angle they are enough to work
    // out the other two corners.
    TurnPoints(m_dAngle + degrees, centre, copy.data(), n);
    DPoint corners[4];
    DiagonalToRotatedPolygon(PartDegreesToRadians(m_dAngle + degrees),
                             DRect{copy[0].x, copy[0].y, copy[1].x, copy[1].y}, corners, 1);
    CTxFeedbackDC fb(site);
    fb.BoxOutline(corners);
}

void CTxRectParts::Draw(CDC* dc, CTxEditSite*)
{
    if (!dc || GetPointCount() < 2)
        return;
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    POINT q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = POINT{LONG(c[i].x), LONG(c[i].y)};
    // The fill goes first, since it would cover the outline and roof drawn after it. Corner
    // coordinates lose their fraction towards zero.
    dc->Polygon(q, 4);
    DrawBoxOutline(dc, c);
    DrawRoof(dc, c);
}

int CTxRectParts::DrawCreationOutline(CDC* dc, const DPoint*)
{
    if (!dc || GetPointCount() < 2)
        return 0;
    DPoint c[4];
    GetBoundingPolygon(c, 0.0);
    DrawBoxOutline(dc, c);
    DrawRoof(dc, c);
    return 1;
}

void CTxRectParts::RotateMirrorAware(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    // Computed while the old angle and flags are still in place; the points are then turned back
    // by the old angle and on by this one.
    const double next = mirror::RotatedAngle(m_dAngle, m_wFlags, degrees);
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    if (m_dAngle != 0.0)
        RotatePoints(PartDegreesToRadians(-m_dAngle), c.x, c.y, pts, n);
    m_dAngle = next;
    if (m_dAngle != 0.0)
        RotatePoints(PartDegreesToRadians(m_dAngle), c.x, c.y, pts, n);
    CommitDisplayPoints(1);
    // Mirroring both ways equals a half turn, so together with 180 degrees it cancels out. The
    // unturned box is the same either way; only the display points need rebuilding, and other flag
    // bits survive.
    if (m_dAngle == 180.0 && (m_wFlags & 3) == 3) {
        m_dAngle = 0.0;
        m_wFlags &= ~3;
        UpdateDisplayPoints();
    }
}

void CTxRectParts::ToggleMirrorBit(int bit)
{
    // The helper updates an int, while the member is a WORD, hence the detour. The rebuild fits
    // the display points to the angle held afterwards.
    int flags = m_wFlags;
    mirror::ToggleMirror(flags, m_dAngle, bit);
    m_wFlags = WORD(flags);
    UpdateDisplayPoints();
}

void CTxRectParts::ResizeKeepingOutlineCorner(double w, double h)
{
    if (m_points.size() < 2)
        return;
    DPoint before[4];
    GetBoundingPolygon(before, 0.0);
    DRect oldBounds;
    GetPointsBounds(oldBounds, before, 4);
    m_points[1] = DPoint{m_points[0].x + w, m_points[0].y + h};
    UpdateDisplayPoints();
    DPoint after[4];
    GetBoundingPolygon(after, 0.0);
    DRect newBounds;
    GetPointsBounds(newBounds, after, 4);
    // Resizing moves the centre and with it a turned outline. A 100 x 50 box at (0, 0) turned by
    // 90 degrees has its outline's left-top at (25, -25); at 200 x 50 it is at (75, -75), so the
    // part is moved by (-50, 50).
    Offset(oldBounds.left - newBounds.left, oldBounds.top - newBounds.top);
}
