/*
 * Stands between the canvas tools and parts on one side and the view on the other. Tools ask it to
 * constrain points and moves, to scroll during a drag, to pick and drag guide lines and to choose
 * cursors; parts ask it for handle places, merged card texts and running numbers. Settings, guides
 * and draw counters are read from the view at each call, while the undo and redo snapshots, the
 * scroll timer and the guide being dragged are kept here. Screen distances are compared in device
 * pixels and results are given in design units. A change must be preceded by SaveUndo, which
 * stores the page as it stands.
 */
#include "CViewCanvasSite.h"

#include "CCanvasTool.h"
#include "CCanvasToolManager.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CardItemField.h"
#include "model/CPersonDataList.h"
#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxGroupParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/CTxPolyParts.h"
#include "model/CTxRectParts.h"
#include "model/CTxWmfParts.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/DecimalText.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"

#include <QCursor>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsPolyOrBezier(CTxParts* part)
{
    return dynamic_cast<CTxPolyParts*>(part) || dynamic_cast<CTxBezierParts*>(part);
}

// The part's angle mirrored by its flags (bit 0: 180 - a, bit 1: 360 - a), into [0, 360).
double MirroredAngle(CTxParts* part)
{
    double a = part->GetAngle();
    const int flags = part->GetFlags();
    if (flags & 1)
        a = NormalizeAngle(180.0 - a);
    // With both flags the second mirroring works on the result of the first: 30 becomes 150 and
    // then 210.
    if (flags & 2)
        a = NormalizeAngle(360.0 - a);
    return a;
}

Qt::CursorShape ShapeOfCursor(int id)
{
    switch (id) {
    case CViewCanvasSite::kCursorCross:
    case CViewCanvasSite::kCursorCreate: return Qt::CrossCursor;
    case CViewCanvasSite::kCursorSizeWE: return Qt::SizeHorCursor;
    case CViewCanvasSite::kCursorSizeNS: return Qt::SizeVerCursor;
    case CViewCanvasSite::kCursorRounding: return Qt::PointingHandCursor;
    case CViewCanvasSite::kCursorRotate: return Qt::OpenHandCursor;
    case CViewCanvasSite::kCursorLabelCopy:
    case CViewCanvasSite::kCursorCopyMove: return Qt::DragCopyCursor;
    case CViewCanvasSite::kCursorLabelMove: return Qt::DragMoveCursor;
    case CViewCanvasSite::kCursorMove: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

CViewCanvasSite::CViewCanvasSite() = default;

CViewCanvasSite::~CViewCanvasSite()
{
    // Stops the timer first, so that it no longer posts drag moves to the view once the site is
    // gone.
    EnableAutoScroll(0);
    ClearUndo();
}

void CViewCanvasSite::AttachView(CQuorvi3View* view)
{
    m_pCanvas = view;
    SetView(view);
}

CTxPage* CViewCanvasSite::CurrentPage() const
{
    return m_pCanvas ? m_pCanvas->GetCurrentPage() : nullptr;
}

// ---- Handles ---------------------------------------------------------------------------------------

int CViewCanvasSite::UseShapeHandles(CTxParts* part)
{
    // While a part is drawn with the mouse in mode 1 or 2, the answer is 0 for all kinds of part,
    // ahead of the tests by kind below.
    if (m_pCanvas) {
        CCanvasToolManager* tools = m_pCanvas->GetToolManager();
        const int mode = tools ? tools->GetMode() : 0;
        if ((mode == 1 || mode == 2) && m_pCanvas->IsCapturing())
            return 0;
    }
    if (dynamic_cast<CTxWmfParts*>(part) || dynamic_cast<CTxGroupParts*>(part))
        return 0;
    // Polygon parts have shape handles only while the view is in point edit. Beziers have none
    // here, and kinds not named above or below fall through to 1.
    if (dynamic_cast<CTxPolyParts*>(part))
        return m_pCanvas && m_pCanvas->GetPointEdit() ? 1 : 0;
    if (dynamic_cast<CTxBezierParts*>(part))
        return 0;
    return 1;
}

DPoint& CViewCanvasSite::GetHandleSize(DPoint& out, CTxParts*)
{
    // Half the size of a handle, in design units: GetHandleRect goes this far to each side of the
    // centre, so a handle is 8 pixels wide on the screen at whatever zoom.
    out = DPoint{4, 4};
    DPtoLPSize(out);
    return out;
}

DRect& CViewCanvasSite::GetHandleRect(DRect& out, CTxParts* part, int index)
{
    // The result is an empty rectangle at the origin when there is no part.
    out = DRect{};
    if (!part)
        return out;
    DPoint p;
    part->GetHandlePoint(p, this, index);
    DPoint s;
    GetHandleSize(s, part);
    if (part->HasRoundingHandle()) {
        // The rounding handle follows the ordinary ones: its index is 8 after the shape handles
        // and 4 after the box handles. DrawHandles colours it by the same indices, so the two
        // places must change together.
        const int rounding = part->UsesShapeHandles(this) ? 8 : 4;
        DPoint* display = part->GetDisplayPoints();
        if (index == rounding && display) {
            // The handle lies off the first display point by two half sizes along the part's own
            // axes. The point is therefore turned back to the unrotated part, moved, and turned
            // forward again; moved directly, it would drift off a rotated part's corner. With s =
            // 4, a point at (100, 50) of an unrotated part gives (108, 58).
            p = display[0];
            const double a = MirroredAngle(part);
            const DPoint c = part->GetPointsBox().Center();
            if (part->GetAngle() != 0)
                RotatePoint(PartDegreesToRadians(-a), c.x, c.y, p);
            p.x += 2 * s.x;
            p.y += 2 * s.y;
            if (part->GetAngle() != 0)
                RotatePoint(PartDegreesToRadians(a), c.x, c.y, p);
        }
    }
    out = DRect{p.x - s.x, p.y - s.y, p.x + s.x, p.y + s.y};
    return out;
}

int CViewCanvasSite::RotationHandleIndex(CTxParts* part)
{
    return RotationHandleOf(this, part);
}

void CViewCanvasSite::DrawHandles(CDC* dc, CTxParts* part)
{
    if (!part || !m_pCanvas)
        return;
    if (!dc) {
        // Outside a paint the handles' places are painted again: the page then draws the
        // handles of the parts selected by now, in its own order (under the label's outline and
        // a grid in front). Inverting them on the screen in passing would invert whatever the
        // page draws over them, and leave it so once they are gone.
        InvalidateHandles(part);
        return;
    }
    COLORREF base = kHandlePlain;
    if (part->IsLocked())
        base = kHandleLocked;
    else if (dynamic_cast<CTxGroupParts*>(part))
        base = kHandleGroup;
    // -1 matches no handle index, so a locked part shows all its handles in the locked colour.
    int rotation = -1, rounding = -1;
    if (!part->IsLocked()) {
        rotation = RotationHandleIndex(part);
        if (auto* fig = dynamic_cast<CTxFigParts*>(part)) {
            if (part->UsesShapeHandles(this))
                rounding = fig->GetKind() == CTxFigParts::kRoundRect ? 8 : -1;
            else if (part->HasRoundingHandle())
                rounding = 4;
        }
    }
    const int count = part->GetHandleCount(this);
    for (int i = 0; i < count; ++i) {
        DRect r;
        GetHandleRect(r, part, i);
        RECT q{LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
        // The edges are put in order first, since the shrinking and the widths below count on left
        // <= right and top <= bottom.
        if (q.left > q.right)
            std::swap(q.left, q.right);
        if (q.top > q.bottom)
            std::swap(q.top, q.bottom);
        // The quotient is negative, so the subtraction moves left and top inwards and the addition
        // does the same for right and bottom. A handle from 100 to 116 has shrinkX = -4 and is
        // drawn from 104 to 112, half as wide as the rectangle GetHandleRect gives.
        const LONG shrinkX = (q.right - q.left) / -4;
        const LONG shrinkY = (q.bottom - q.top) / -4;
        q.left -= shrinkX;
        q.right += shrinkX;
        q.top -= shrinkY;
        q.bottom += shrinkY;
        const COLORREF colour = i == rotation ? kHandleRotate
            : i == rounding                   ? kHandleRounding
                                              : base;
        CBrush brush;
        brush.CreateSolidBrush(colour);
        CBrush* old = dc->SelectObject(&brush);
        // PATINVERT combines the brush with what is already there by exclusive or, so handles stay
        // visible on any ground, and a second drawing at the same place would remove them.
        dc->PatBlt(q.left, q.top, q.right - q.left, q.bottom - q.top, PATINVERT);
        if (old)
            dc->SelectObject(old);
    }
}

void CViewCanvasSite::InvalidateHandles(CTxParts* part)
{
    // Collects the full handle rectangles, which are larger than the squares drawn, into one
    // region and so causes a single repaint. The view must be attached; DrawHandles checks that
    // before it calls.
    QRegion places;
    const int count = part->GetHandleCount(this);
    for (int i = 0; i < count; ++i) {
        DRect r;
        GetHandleRect(r, part, i);
        LPtoDPRect(r);
        r.Normalize();
        // A pixel more on every side for the rounding of the corners to whole pixels.
        places += QRect(QPoint(int(std::floor(r.left)) - 1, int(std::floor(r.top)) - 1),
                        QPoint(int(std::ceil(r.right)) + 1, int(std::ceil(r.bottom)) + 1));
    }
    if (!places.isEmpty())
        m_pCanvas->InvalidateRegion(places, true);
}

// ---- Snapping ------------------------------------------------------------------------------------

bool CViewCanvasSite::SnapPointToGuides(DPoint& point)
{
    if (!m_pCanvas || !m_pCanvas->GetGuideUse())
        return false;
    const CDoubleList& horz = m_pCanvas->GetHorzGuides();
    const CDoubleList& vert = m_pCanvas->GetVertGuides();
    if (horz.empty() && vert.empty())
        return false;
    // Nearness is measured in device pixels, so the pull of a guide feels the same at any zoom,
    // while the point takes the guide's exact design value.
    DPoint d = point;
    LPtoDP(d);
    bool snapped = false;
    // The first guide within reach in list order is taken, even if a later one is closer.
    for (double g : horz) {
        DPoint q{point.x, g};
        LPtoDP(q);
        if (std::abs(q.y - d.y) < kGuideSnapPixels) {
            point.y = g;
            snapped = true;
            break;
        }
    }
    // Tested apart from the horizontal guides, so near a crossing the point can snap to both
    // lines.
    for (double g : vert) {
        DPoint q{g, point.y};
        LPtoDP(q);
        if (std::abs(q.x - d.x) < kGuideSnapPixels) {
            point.x = g;
            snapped = true;
            break;
        }
    }
    return snapped;
}

bool CViewCanvasSite::SnapMoveToGuides(DPoint& offset, const DRect& rect)
{
    if (!m_pCanvas || !m_pCanvas->GetGuideUse())
        return false;
    const CDoubleList& horz = m_pCanvas->GetHorzGuides();
    const CDoubleList& vert = m_pCanvas->GetVertGuides();
    if (horz.empty() && vert.empty())
        return false;
    // The rectangle as it would lie after the move. Its edges are compared with the guides, and
    // only the offset is corrected.
    DRect moved{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                rect.bottom + offset.y};
    DRect dev = moved;
    LPtoDPRect(dev);
    bool snapped = false;
    for (double g : horz) {
        DPoint q{0, g};
        LPtoDP(q);
        if (std::abs(q.y - dev.top) < kGuideSnapPixels) {
            // With a guide at 100 and the moved top at 98, the offset grows by 2 and the top lands
            // on the guide. The break keeps it to one correction in this direction, as moved is
            // not brought up to date.
            offset.y += g - moved.top;
            snapped = true;
            break;
        }
        if (std::abs(q.y - dev.bottom) < kGuideSnapPixels) {
            offset.y += g - moved.bottom;
            snapped = true;
            break;
        }
    }
    // For each guide the left edge is tried before the right one, as the top is before the bottom
    // above.
    for (double g : vert) {
        DPoint q{g, 0};
        LPtoDP(q);
        if (std::abs(q.x - dev.left) < kGuideSnapPixels) {
            offset.x += g - moved.left;
            snapped = true;
            break;
        }
        if (std::abs(q.x - dev.right) < kGuideSnapPixels) {
            offset.x += g - moved.right;
            snapped = true;
            break;
        }
    }
    return snapped;
}

bool CViewCanvasSite::GridSnaps() const
{
    // GridOrigin and SnapToGrid rely on this test: it rules out a missing document and a pitch of
    // 0, by which SnapToGrid would divide.
    return m_pCanvas && m_pCanvas->GetGridUse() && m_pCanvas->GetGridFit() &&
        m_pCanvas->GetGridPitch() > 0 && m_pCanvas->GetDocument();
}

double CViewCanvasSite::GridOrigin(int horizontal) const
{
    const DRect label = m_pCanvas->GetDocument()->GetCurrentLabelRect(m_pCanvas);
    // The grid starts at the label's edge cut to a whole unit, so -455.5 becomes -455.
    return horizontal ? double(int(label.left)) : double(int(label.top));
}

double CViewCanvasSite::SnapToGrid(double v, double origin) const
{
    const int pitch = m_pCanvas->GetGridPitch();
    // With pitch 50 and origin 0, v = 80 gives int(2.1) = 2 and so the line at 100.
    const int n = int((v - origin) / pitch + 0.5);
    return origin + double(pitch) * n;
}

void CViewCanvasSite::ConstrainPoint(DPoint& point)
{
    // The grid counts only when no guide was in reach. A point caught by a guide in one direction
    // keeps its other coordinate as it was, and is not put on the grid there. The base class then
    // has the last word on the result.
    if (!SnapPointToGuides(point) && GridSnaps()) {
        point.x = SnapToGrid(point.x, GridOrigin(1));
        point.y = SnapToGrid(point.y, GridOrigin(0));
    }
    CTxEditSite::ConstrainPoint(point);
}

void CViewCanvasSite::ConstrainMove(DPoint& offset, const DRect& rect)
{
    if (!SnapMoveToGuides(offset, rect) && GridSnaps()) {
        // Of the two edges the one that needs the smaller shift goes onto the grid; on a tie it is
        // the high one. With pitch 50, origin 0 and edges at 12 and 145 the shifts are -12 and +5,
        // so the move grows by 5 and the high edge lands on 150. The size of the rectangle is not
        // touched.
        auto correction = [&](double low, double high, double origin) {
            const double cLow = SnapToGrid(low, origin) - low;
            const double cHigh = SnapToGrid(high, origin) - high;
            return std::abs(cLow) < std::abs(cHigh) ? cLow : cHigh;
        };
        offset.x += correction(rect.left + offset.x, rect.right + offset.x, GridOrigin(1));
        offset.y += correction(rect.top + offset.y, rect.bottom + offset.y, GridOrigin(0));
    }
    CTxEditSite::ConstrainMove(offset, rect);
}

// ---- Scrolling while dragging -----------------------------------------------------------------

void CViewCanvasSite::AutoScroll(CCanvasToolManager*, CTxPage*, UINT, const DPoint& point)
{
    if (!m_pCanvas)
        return;
    const QSize client = m_pCanvas->viewport()->size();
    const int left = 1, top = 1, right = client.width() - 1, bottom = client.height() - 1;
    DPoint d = point;
    LPtoDP(d);
    // Back inside, the scrolling ends. In a client area 800 pixels wide, inside means x from 1 up
    // to but not including 799.
    if (d.x >= left && d.x < right && d.y >= top && d.y < bottom) {
        EnableAutoScroll(0);
        return;
    }
    // Scrolling repaints the back buffer together with the tool's feedback at its design
    // position, so the tool's last point stays as it is.
    QScrollBar* h = m_pCanvas->horizontalScrollBar();
    QScrollBar* v = m_pCanvas->verticalScrollBar();
    // The two directions are handled apart, so beyond a corner both bars move. A scroll bar keeps
    // its value within its range, so no check for the ends is needed.
    if (d.x <= left)
        h->setValue(h->value() - kAutoScrollStep);
    else if (d.x > right)
        h->setValue(h->value() + kAutoScrollStep);
    if (d.y < top)
        v->setValue(v->value() - kAutoScrollStep);
    else if (d.y > bottom)
        v->setValue(v->value() + kAutoScrollStep);
    // The timer has the view post drag moves, so the drag goes on while the mouse rests outside
    // the window.
    EnableAutoScroll(1);
}

void CViewCanvasSite::EnableAutoScroll(int on)
{
    if (on) {
        // A running timer is left as it is; starting it anew at each mouse move would keep putting
        // off its timeout.
        if (m_pTimer || !m_pCanvas)
            return;
        m_pTimer = new QTimer(m_pCanvas);
        m_pTimer->setInterval(kAutoScrollMs);
        CQuorvi3View* view = m_pCanvas;
        // The view is the context of the connection, so the call ends with the view even if the
        // site is still there.
        QObject::connect(m_pTimer, &QTimer::timeout, view, [view] { view->PostDragMouseMove(); });
        m_pTimer->start();
        return;
    }
    if (m_pTimer) {
        m_pTimer->stop();
        // The deletion waits for the event loop, so the timer can also be switched off from code
        // that its own signal has started.
        m_pTimer->deleteLater();
        m_pTimer = nullptr;
    }
}

// ---- Modes --------------------------------------------------------------------------------------

int CViewCanvasSite::GetModeAfterAction(const int*)
{
    return 0;
}

int CViewCanvasSite::GetModeAfterCreate(const int* currentMode, CTxPage*, CTxParts*)
{
    // Only the creating modes 1 and 2 can stay on, and only while the view is set to go on
    // creating; a null mode counts as 0, the select tool.
    const int mode = currentMode ? *currentMode : 0;
    const int keep = m_pCanvas && m_pCanvas->GetContinueParts();
    if (mode == 1 || mode == 2)
        return keep ? mode : 0;
    return 0;
}

void CViewCanvasSite::OnDoubleClick(CTxPage* page)
{
    if (!m_pCanvas || !page)
        return;
    // Any value but 0 sends the double click straight to the properties, whatever the selection
    // and without trying an in-place edit.
    if (CProfile::GetProfileInt("Config", "DClickType", 0) != 0) {
        m_pCanvas->OnCommand(ID_PROPERTIES);
        return;
    }
    if (page->GetSelectedCount() != 1)
        return;
    CTxParts* part = page->GetSelection().front();
    // Text parts (locked ones end here, the others are deselected first) come with the text
    // tools; every part here goes straight to its in-place edit.
    if (part->BeginInPlaceEdit(page, this))
        return;
    // Polygons and beziers that offer no in-place edit end here; other parts fall back to their
    // properties.
    if (IsPolyOrBezier(part))
        return;
    m_pCanvas->OnCommand(ID_PROPERTIES);
}

// ---- Guide lines ----------------------------------------------------------------------------------

DRect CViewCanvasSite::VisibleDesignRect()
{
    const QSize client = m_pCanvas->viewport()->size();
    DRect r{0, 0, double(client.width()), double(client.height())};
    DPtoLPRect(r);
    // Callers compare against top and bottom as lower and upper bound, so the edges are put in
    // order after the conversion.
    r.Normalize();
    return r;
}

bool CViewCanvasSite::HitTestGuide(double x, double y, CGuideDrag& out)
{
    if (!m_pCanvas)
        return false;
    DPoint d{x, y};
    LPtoDP(d);
    // Horizontal guides are tested first and so win where two guides cross. The output is written
    // only on a hit, with the value copied straight from the list, because MoveGuide finds the
    // guide again by that value.
    for (double g : m_pCanvas->GetHorzGuides()) {
        DPoint q{x, g};
        LPtoDP(q);
        if (std::abs(q.y - d.y) < kGuidePickPixels) {
            out = CGuideDrag{1, g, kCursorSizeNS};
            return true;
        }
    }
    for (double g : m_pCanvas->GetVertGuides()) {
        DPoint q{g, y};
        LPtoDP(q);
        if (std::abs(q.x - d.x) < kGuidePickPixels) {
            out = CGuideDrag{0, g, kCursorSizeWE};
            return true;
        }
    }
    return false;
}

void CViewCanvasSite::DrawGuideLine(const CGuideDrag& drag, double value)
{
    if (!m_pCanvas)
        return;
    std::unique_ptr<CDC> dc = m_pCanvas->GetClientDC(true);
    if (!dc)
        return;
    const DRect area = VisibleDesignRect();
    CPen pen(PS_DOT, 0, 0);
    // The saved state is put back at the end, so the DC has let go of the pen before the pen is
    // destroyed at the end of the function.
    const int saved = dc->SaveDC();
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    // With the XOR mode a second drawing at the same value removes the line. The drag methods
    // build on this, so each line they draw must be drawn again at the same value or be wiped by a
    // repaint.
    dc->SetROP2(R2_XORPEN);
    if (drag.horizontal) {
        dc->MoveTo(int(area.left), int(value));
        dc->LineTo(int(area.right), int(value));
    } else {
        dc->MoveTo(int(value), int(area.top));
        dc->LineTo(int(value), int(area.bottom));
    }
    dc->RestoreDC(saved);
}

void* CViewCanvasSite::BeginOverlayDrag(CCanvasToolManager* tools, CTxPage*, UINT, double x,
                                        double y)
{
    m_bGuideDrag = 0;
    // A miss returns null and leaves the drag flag at 0, so DragOverlay and EndOverlayDrag do
    // nothing until a guide is hit.
    if (!HitTestGuide(x, y, m_guideDrag))
        return nullptr;
    m_bGuideDrag = 1;
    SetCanvasCursor(m_guideDrag.cursor);
    CCanvasTool* tool = tools ? tools->GetActiveTool() : nullptr;
    // The first line is drawn at the tool's last point and not at x, y, since DragOverlay removes
    // the old line at that same point.
    const DPoint last = tool ? tool->GetLastPoint() : DPoint{x, y};
    DrawGuideLine(m_guideDrag, m_guideDrag.horizontal ? last.y : last.x);
    // The pointer leads to a member of the site: it must not be freed, and the next guide hit
    // overwrites what it points to.
    return &m_guideDrag;
}

void CViewCanvasSite::DragOverlay(CCanvasToolManager* tools, CTxPage*, UINT, double x, double y)
{
    if (!m_bGuideDrag)
        return;
    SetCanvasCursor(m_guideDrag.cursor);
    CCanvasTool* tool = tools ? tools->GetActiveTool() : nullptr;
    // Removes the line of the previous step. The tool must still hold the previous point while
    // this runs and take the new one afterwards, or old lines would stay on the screen.
    if (tool) {
        const DPoint last = tool->GetLastPoint();
        DrawGuideLine(m_guideDrag, m_guideDrag.horizontal ? last.y : last.x);
    }
    DrawGuideLine(m_guideDrag, m_guideDrag.horizontal ? y : x);
}

void CViewCanvasSite::EndOverlayDrag(CCanvasToolManager*, CTxPage*, UINT, double x, double y)
{
    if (!m_bGuideDrag)
        return;
    // The flag is cleared first and the whole view repainted last, which also wipes the last XOR
    // line, so it is not drawn a second time here.
    m_bGuideDrag = 0;
    MoveGuide(m_guideDrag, m_guideDrag.horizontal ? y : x);
    InvalidateRect(nullptr, 1);
}

void CViewCanvasSite::MoveGuide(const CGuideDrag& drag, double value)
{
    if (!m_pCanvas)
        return;
    CDoubleList& list = drag.horizontal ? m_pCanvas->GetHorzGuides() : m_pCanvas->GetVertGuides();
    // An exact comparison of doubles is enough, as the value was copied from this list at the
    // press. Of two guides at the same value the first in the list is moved.
    auto it = std::find(list.begin(), list.end(), drag.value);
    if (it == list.end())
        return;
    const DRect area = VisibleDesignRect();
    // Dropping a guide outside the visible area deletes it. With y visible from -300 to 300, a
    // release at 300 keeps the guide and one at 320 removes it.
    const bool inside = drag.horizontal ? value >= area.top && value <= area.bottom
                                        : value >= area.left && value <= area.right;
    if (inside)
        *it = value;
    else
        list.erase(it);
    m_pCanvas->SaveGuides();
}

// ---- Click modes ----------------------------------------------------------------------------------

int CViewCanvasSite::HandleClickMode(CCanvasToolManager* tools, CTxPage* page, UINT, double x,
                                     double y)
{
    // Acts only in tool mode 2 with a click mode set. The result is 0 on each path, whether the
    // click was used or not.
    if (!m_pCanvas || !tools || tools->GetMode() != 2 || m_pCanvas->GetClickMode() == 0)
        return 0;
    if (m_pCanvas->GetClickMode() == 3) {
        m_pCanvas->AlignToPoint(x, y);
    } else if (m_pCanvas->GetClickMode() == 4) {
        // No selected part under the click: the mode stays and the next click is awaited.
        if (!m_pCanvas->AlignToPart(x, y))
            return 0;
    }
    // One click uses up the click mode, also for values other than 3 and 4, and the select tool
    // takes over.
    m_pCanvas->SetClickMode(0);
    tools->SetToolMode(0, page, nullptr);
    return 0;
}

// ---- Cursors --------------------------------------------------------------------------------------

void CViewCanvasSite::SetCanvasCursor(int id)
{
    // The id is noted even without a view, when there is no viewport to show it on.
    m_nCursor = id;
    if (m_pCanvas)
        m_pCanvas->viewport()->setCursor(QCursor(ShapeOfCursor(id)));
}

void CViewCanvasSite::UpdateDragCursor(CCanvasToolManager* tools, CTxPage*, UINT flags,
                                       const DPoint&)
{
    if (!tools)
        return;
    CCanvasTool* tool = tools->GetActiveTool();
    CTxParts* part = tool ? tool->GetPart() : nullptr;
    const int state = tool ? tool->GetState() : 0;
    switch (tools->GetMode()) {
    case 0:
        if (part) {
            // State 1 is the drag of a handle and state 2 the move of the selection; in states not
            // listed the cursor stays as it was.
            if (state == 1) {
                const int h = tool->GetHandle();
                // For a group the rotation cursor appears only if the rotation handle is number 1
                // or 2.
                const bool rotation = h == RotationHandleIndex(part) &&
                    (!dynamic_cast<CTxGroupParts*>(part) || h == 2 || h == 1);
                SetCanvasCursor(rotation ? kCursorRotate : kCursorCross);
            } else if (state == 2) {
                // Ctrl is read from the flags of the current event, so the cursor follows when the
                // key is pressed or let go during the drag.
                SetCanvasCursor((flags & MK_CONTROL) && CanCopyOnCtrlDrag() ? kCursorCopyMove
                                                                            : kCursorMove);
            } else if (state == 4) {
                SetCanvasCursor(kCursorArrow);
            }
        } else if (state == 0 || state == 4) {
            SetCanvasCursor(kCursorArrow);
        }
        break;
    case 1: SetCanvasCursor(kCursorCreate); break;
    case 2:
        if (part)
            SetCanvasCursor(kCursorCreate);
        else if (m_pCanvas && m_pCanvas->GetClickMode() != 0)
            SetCanvasCursor(kCursorCross);
        break;
    case 3:
        if (part)
            SetCanvasCursor(kCursorRotate);
        break;
    default: break;
    }
}

void CViewCanvasSite::UpdateHoverCursor(CCanvasToolManager* tools, CTxPage* page, UINT,
                                        const DPoint& point)
{
    const int mode = tools ? tools->GetMode() : 0;
    if (!page) {
        SetCanvasCursor(kCursorArrow);
        return;
    }
    if (mode == 0) {
        // During an in-place edit the cursor is left alone.
        if (page->GetInPlaceParts())
            return;
        CGuideDrag guide;
        // The order is guide, then handle, then part, so over a guide that crosses a selected part
        // the guide's cursor is shown.
        if (HitTestGuide(point.x, point.y, guide)) {
            SetCanvasCursor(guide.cursor);
            return;
        }
        int handle = 0;
        if (CTxParts* part = page->HitTestSelectedHandle(point.x, point.y, handle, this)) {
            // The rotation handle is tested before index 8, which stands for rounding only on
            // rectangle parts; on other parts it is an ordinary handle with the cross.
            if (handle == RotationHandleIndex(part))
                SetCanvasCursor(kCursorRotate);
            else if (handle == 8 && dynamic_cast<CTxRectParts*>(part))
                SetCanvasCursor(kCursorRounding);
            else
                SetCanvasCursor(kCursorCross);
            return;
        }
        SetCanvasCursor(page->HitTest(point.x, point.y, this) ? kCursorMove : kCursorArrow);
        return;
    }
    if (mode == 3) {
        int handle = 0;
        // In the rotate mode any handle of a selected part will do, so the index is fetched but
        // not used.
        SetCanvasCursor(page->HitTestSelectedHandle(point.x, point.y, handle, this) ? kCursorRotate
                                                                                    : kCursorArrow);
        return;
    }
    SetCanvasCursor(kCursorArrow);
}

// ---- Undo and redo --------------------------------------------------------------------------------

void CViewCanvasSite::CopyPageContents(CTxPage* dest, CTxPage* source, int share)
{
    if (!dest || !source)
        return;
    // The old contents go first, and the in-place part is reset so that it cannot point to a part
    // just removed.
    dest->RemoveAll();
    dest->SetDocument(source->GetDocument());
    dest->SetInPlaceParts(nullptr);
    // Pairs of original and copy. The in-place part and the selection are pointers into the source
    // page and have to be translated to the copies.
    std::vector<std::pair<CTxParts*, CTxParts*>> clones;
    const auto& parts = source->GetPartsList();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        CTxParts* clone = (*it)->Clone(share);
        // A part that gives no copy is left out, and having no pair it drops out of the selection
        // too.
        if (!clone)
            continue;
        dest->AddParts(clone);
        clones.emplace_back(*it, clone);
        if (*it == source->GetInPlaceParts())
            dest->SetInPlaceParts(clone);
    }
    // The selection in its order, the most recent at its head.
    const auto& selection = source->GetSelection();
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        for (const auto& [from, to] : clones)
            if (from == *it)
                dest->Select(to, 0);
    // The background is cloned with 1 whatever the share argument says; that argument reaches only
    // the parts.
    if (CTxParts* background = source->GetBackGround())
        dest->SetBackGround(background->Clone(1));
}

void CViewCanvasSite::SaveSnapshot(std::deque<std::unique_ptr<CTxPage>>& list)
{
    CTxPage* page = CurrentPage();
    if (!page)
        return;
    const int depth = m_pCanvas ? m_pCanvas->GetUndoDepth() : 0;
    // A depth of 0 switches the history off and also drops what the list still holds.
    if (depth <= 0) {
        list.clear();
        return;
    }
    auto snapshot = std::make_unique<CTxPage>(page->GetDocument());
    CopyPageContents(snapshot.get(), page, 1);
    list.push_back(std::move(snapshot));
    // The newest snapshot is at the back and the oldest leaves at the front: with a depth of 10,
    // the eleventh save drops the first.
    while (int(list.size()) > depth)
        list.pop_front();
}

void CViewCanvasSite::SaveUndo()
{
    if (!m_pCanvas)
        return;
    // To be called before the change, since the page is stored as it is now. The document counts
    // as modified from here on, even if no change follows.
    if (CQuorvi3Doc* doc = m_pCanvas->GetDocument())
        doc->SetModifiedFlag(TRUE);
    SaveSnapshot(m_undo);
    // A new change: what was undone before it can no longer be redone on top of it.
    m_redo.clear();
}

void CViewCanvasSite::SaveRedo()
{
    SaveSnapshot(m_redo);
}

void CViewCanvasSite::RestoreSnapshot(CTxPage* page, std::deque<std::unique_ptr<CTxPage>>& list)
{
    if (!page || list.empty())
        return;
    // The snapshot is taken off the list before it is copied and is destroyed at the end of the
    // function, so each one serves a single step.
    std::unique_ptr<CTxPage> snapshot = std::move(list.back());
    list.pop_back();
    CopyPageContents(page, snapshot.get(), 0);
}

void CViewCanvasSite::Undo()
{
    CTxPage* page = CurrentPage();
    if (!page || m_undo.empty())
        return;
    // The present state goes to the redo list first, because restoring overwrites the page's
    // contents. The page object itself stays, so pointers to it remain valid, but pointers to its
    // former parts do not.
    SaveRedo();
    RestoreSnapshot(page, m_undo);
    // The page differs from what was saved: an undo is a change like any other.
    if (CQuorvi3Doc* doc = m_pCanvas->GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CViewCanvasSite::Redo()
{
    CTxPage* page = CurrentPage();
    if (!page || m_redo.empty())
        return;
    // SaveUndo would not do here: it clears the redo list, which is about to be read.
    SaveSnapshot(m_undo);
    RestoreSnapshot(page, m_redo);
    if (CQuorvi3Doc* doc = m_pCanvas->GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CViewCanvasSite::ClearUndo()
{
    m_undo.clear();
    m_redo.clear();
}

// ---- Printing options -----------------------------------------------------------------------------

int CViewCanvasSite::GetFrameLineKind(CDC* dc)
{
    // The view's frame style applies to paper only; other drawings get kind 1.
    if (m_pCanvas && dc && dc->IsPrinting())
        return m_pCanvas->GetFrameLineStyle();
    return 1;
}

int CViewCanvasSite::GetPrintGuideLines(CDC* dc)
{
    // The same split: the view's setting decides on a printer, elsewhere the guide lines are on.
    if (m_pCanvas && dc && dc->IsPrinting())
        return m_pCanvas->GetPrintAuxLines();
    return 1;
}

// ---- Card data ------------------------------------------------------------------------------------

int CViewCanvasSite::QueryCardData(int kind, int index)
{
    // Without a view or with a negative index the answer is 0, as it is for a negative index in
    // CSheetRecordSite.
    if (!m_pCanvas || index < 0)
        return 0;
    const CardItemField a = CardItemFieldOf(kind, index);
    return CPersonDataList::GetFieldKind(a.category, a.language, a.index);
}

std::string& CViewCanvasSite::GetMergeText(std::string& out, const CardDataRequest& request,
                                           int& kind, int itemGroup, int options)
{
    out.clear();
    if (!m_pCanvas)
        return out;
    const int printing = request.printing;
    // A printed label shows the persons of its job, the screen those of the store.
    const CPersonDataList* store =
        printing ? m_pCanvas->GetPrintedRecords() : m_pCanvas->GetRecordStore();
    CQuorvi3Doc* doc = m_pCanvas->GetDocument();
    if (!store || !doc)
        return out;
    // The page counter as it runs (both faces of a sheet counted), adjusted below.
    int sheet = 0, label = 0;
    // In label mode on the screen only the current label is drawn, so its own index is used in
    // place of the label counter. Sheets and printouts go by the counters, which have separate
    // sets for printing and screen.
    if (!printing && !m_pCanvas->IsSheetMode()) {
        sheet = m_pCanvas->GetDrawCounters(0).page;
        label = m_pCanvas->GetCurrentLabel();
    } else {
        sheet = m_pCanvas->GetDrawCounters(printing).page;
        label = m_pCanvas->GetDrawCounters(printing).label;
    }
    if (printing && doc->GetPrintSettings().GetPrintSides() == 2)
        sheet = CQuorvi3View::ComputeSheetNumber(
            sheet, 2, doc->GetPrintSettings().GetFrontsThenBacks(), m_pCanvas->GetPageCount(),
            m_pCanvas->GetCopies(), m_pCanvas->GetCopiesLeft());
    const int record = m_pCanvas->GetRecordIndexForLabel(sheet, label);
    const CardItemField a = CardItemFieldOf(itemGroup, request.field);
    // Without a record for the label the text is empty and the kind stays as it is.
    if (record < 0 || record >= store->GetCount())
        return out;
    out = store->GetFieldText(record, a.category, a.language, a.index, options);
    kind = a.category == -1 ? 1 : request.field == 15 ? 12 : 0;
    return out;
}

std::string CViewCanvasSite::AddDecimalIntegers(const std::string& a, const std::string& b)
{
    // Exact sum of two signed decimal integer texts, each split into its last 8 digits and the
    // digits before them.
    struct Split {
        bool negative = false;
        long long high = 0, low = 0;
    };
    auto split = [](const std::string& text) {
        Split s;
        std::size_t i = 0;
        // Leading blanks and plus signs are skipped and one minus is taken; reading stops at the
        // first character that is no digit. An empty text counts as 0.
        while (i < text.size() && (text[i] == ' ' || text[i] == '+'))
            ++i;
        if (i < text.size() && text[i] == '-') {
            s.negative = true;
            ++i;
        }
        std::string digits;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            digits += text[i];
        if (digits.size() > 8) {
            // The digits before the last 8 must fit into a long long: up to 18 of them do, and so
            // does the sum of two such parts.
            s.high = std::atoll(digits.substr(0, digits.size() - 8).c_str());
            s.low = std::atoll(digits.substr(digits.size() - 8).c_str());
        } else {
            s.low = std::atoll(digits.c_str());
        }
        return s;
    };
    constexpr long long kBase = 100000000;
    const Split x = split(a), y = split(b);
    long long hx = x.negative ? -x.high : x.high, lx = x.negative ? -x.low : x.low;
    long long hy = y.negative ? -y.high : y.high, ly = y.negative ? -y.low : y.low;
    // The parts are added separately and the carry follows: 99999999 + 1 gives a low part of
    // 100000000, which becomes high 1 and low 0.
    long long high = hx + hy, low = lx + ly;
    // Bring both parts to one sign with carry and borrow.
    high += low / kBase;
    low %= kBase;
    // Opposite signs are resolved by a borrow: 100000000 + -1 gives high 1 and low -1, which turns
    // into high 0 and low 99999999.
    if (high > 0 && low < 0) {
        low += kBase;
        --high;
    } else if (high < 0 && low > 0) {
        low -= kBase;
        ++high;
    }
    // By now the two parts do not differ in sign, so either one tells the sign of the sum; a sum
    // of zero gets no minus.
    const bool negative = high < 0 || low < 0;
    char buffer[64];
    // Behind a high part the low one is padded to 8 digits: high 1 and low 23 print as 100000023.
    // Without a high part there is no padding.
    if (high == 0)
        std::snprintf(buffer, sizeof buffer, "%s%lld", negative ? "-" : "", std::llabs(low));
    else
        std::snprintf(buffer, sizeof buffer, "%s%lld%08lld", negative ? "-" : "", std::llabs(high),
                      std::llabs(low));
    return buffer;
}

int CViewCanvasSite::GetNumberText(int printing, const std::string& start, const std::string& step,
                                   std::string& out)
{
    out.clear();
    if (!m_pCanvas)
        return 0;
    // The number is start plus step times the counter: start 100, step 5 and counter 3 give 115,
    // written with six decimals.
    const int k = m_pCanvas->GetDrawCounters(printing).number;
    const double product = AtofC(step.c_str()) * k;
    const double v = product + AtofC(start.c_str());
    out = FormatFixedC(v, 6);
    const bool plain = start.find('.') == std::string::npos && step.find('.') == std::string::npos;
    const std::size_t dot = out.find('.');
    const std::size_t digits = dot == std::string::npos ? out.size() : dot;
    // A double keeps about 15 decimal digits, so longer whole numbers are added again as text.
    // Start 1234567890123456 with step 1 and counter 2 adds the text 2 and gives exactly
    // 1234567890123458, here without decimals. A start or step with a decimal point keeps the
    // rounded value.
    if (plain && digits > 15) {
        std::string whole = FormatFixedC(product, 6);
        whole = whole.substr(0, whole.find('.'));
        out = AddDecimalIntegers(whole, start);
    }
    return 1;
}

int CViewCanvasSite::IsCardDataLinked()
{
    CQuorvi3Doc* doc = m_pCanvas ? m_pCanvas->GetDocument() : nullptr;
    // Without a view or a document the card data counts as not linked.
    return doc ? doc->GetPrintSettings().GetUseCardData() : 0;
}

WORD CViewCanvasSite::GetDocumentFlag(int arg)
{
    return arg ? 0 : m_nDocumentFlag;
}
