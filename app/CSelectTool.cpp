/*
 * Selects, moves, copies and reshapes parts with the mouse and nudges them with the arrow keys. A
 * press tries guides, then handles of selected parts, then parts, then the empty page, and the
 * first hit sets m_nState, which moves, release and Cancel switch on. During a drag only feedback
 * is drawn; the parts change in EndDrag, from m_last minus m_start. Feedback is erased by drawing
 * it again with the same values, so m_last, m_nHandle and m_bMapped must match what is on screen.
 * m_bJustPressed stays set until the first move.
 */
#include "CSelectTool.h"

#include "CCanvasToolManager.h"
#include "CQuorvi3View.h"
#include "CViewCanvasSite.h"

#include "model/CTxPage.h"
#include "model/CTxParts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

// Zero counts as positive, so a zero scale or offset still has a direction.
double SignOf(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

// The part's angle with its two flag bits applied in turn, each reversing the sense of rotation.
// With both bits set, 30 becomes 180 - 30 = 150 and then 360 - 150 = 210, before normalizing.
double MirroredAngle(CTxParts* part)
{
    double a = part->GetAngle();
    const int flags = part->GetFlags();
    if (flags & 1)
        a = NormalizeAngle(180.0 - a);
    if (flags & 2)
        a = NormalizeAngle(360.0 - a);
    return a;
}

} // namespace

// On a part with eight handles an odd handle gives way to the next even one: 1 to 2, 3 to 4, 7 to
// 0. Even handles, and those of other parts, come back unchanged with mapped false.
int CSelectTool::MapHandle(int handle, bool* mapped) const
{
    if (mapped)
        *mapped = false;
    if (m_pPart && m_pPart->GetHandleCount(m_pSite) == 8 && (handle & 1)) {
        if (mapped)
            *mapped = true;
        return (handle + 1) % 8;
    }
    return handle;
}

// True when dragging the handle scales the whole part about the opposite handle; false for shape
// handles, for the rounding handle 4 and when no part is held. Feedback and release both branch on
// it, so they agree on the kind of change.
bool CSelectTool::IsBoxHandle(int handle) const
{
    if (!m_pPart)
        return false;
    const int f = m_pPart->UsesShapeHandles(m_pSite);
    const int r = m_pPart->HasRoundingHandle();
    return !f && !(r && handle == 4);
}

// Serves both to draw and to erase, since a second call with unchanged state removes the first
// drawing. It works from the part's present geometry, so the erase has to come before the part is
// changed.
void CSelectTool::DrawHandleDragFeedback(const DPoint& last)
{
    if (!m_pPart)
        return;
    const DPoint d{last.x - m_start.x, last.y - m_start.y};
    if (IsBoxHandle(m_nHandle)) {
        DPoint p, o;
        m_pPart->GetHandlePoint(p, m_pSite, m_nHandle);
        m_pPart->GetOppositeHandle(o, m_pSite, m_nHandle);
        m_pPart->DrawScaleFeedback(m_pSite, HandleScale(p.x, d.x, o.x), HandleScale(p.y, d.y, o.y),
                                   o.x, o.y);
        return;
    }
    const int j = m_bMapped ? MapHandle(m_nHandle) : m_nHandle;
    m_pPart->DrawHandleFeedback(m_pSite, j, RoundDesign(d.x), RoundDesign(d.y));
}

void CSelectTool::OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    m_nState = kIdle;
    m_pGuideDrag = nullptr;
    if (!m_pSite || !page)
        return;
    // A press that ends an in-place edit does nothing else.
    if (EndInPlaceEdit(page))
        return;
    m_nHandle = 0;
    m_bMapped = 0;
    m_start = m_last = point;

    // Guides are tried first, so one that lies over a part or handle gets the press. The pointer
    // is only borrowed from the site and is never deleted here.
    m_pGuideDrag = m_pSite->BeginOverlayDrag(m_pManager, page, flags, point.x, point.y);
    if (m_pGuideDrag) {
        m_pSite->SetCapture();
        m_nState = kGuideDrag;
        m_bJustPressed = 1;
        return;
    }

    int handle = 0;
    if (CTxParts* part = page->HitTestSelectedHandle(point.x, point.y, handle, m_pSite)) {
        // The rotation handle passes the same press on to the rotate tool, which does its own hit
        // test and capture; this tool stays idle.
        if (handle == RotationHandleOf(m_pSite, part)) {
            m_pManager->SetToolMode(3, page, nullptr);
            m_pManager->GetRotateTool().OnLButtonDown(page, flags, point);
            return;
        }
        m_pPart = part;
        m_pSite->SetCapture();
        const int f = part->UsesShapeHandles(m_pSite);
        const int r = part->HasRoundingHandle();
        if (r && ((f && handle == 8) || (!f && handle == 4))) {
            // The rounding handle measures its drag from the pointer. Other handles measure from
            // the handle's own point, so a press 2 units beside it counts those 2 units into the
            // offset on the first move.
            m_start = m_last = point;
        } else {
            DPoint p;
            part->GetHandlePoint(p, m_pSite, handle);
            m_start = m_last = p;
        }
        m_pSite->ConstrainPoint(m_last);
        m_nHandle = handle;
        m_nState = kHandleDrag;
        m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
        // Unlike a move or rubber band, a handle drag shows feedback from the press on. That is
        // why its later erase steps don't test m_bJustPressed.
        DrawHandleDragFeedback(m_last);
        m_bJustPressed = 1;
        return;
    }

    if (CTxParts* part = page->HitTest(point.x, point.y, m_pSite)) {
        const bool shift = (flags & MK_SHIFT) != 0;
        // A press on a part that is already selected keeps the whole selection, so that several
        // parts can be dragged together.
        if (!shift && !page->IsSelected(part)) {
            // Deselect changes the page's selection, so the loop runs over a copy.
            const std::vector<CTxParts*> selected(page->GetSelection().begin(),
                                                  page->GetSelection().end());
            for (CTxParts* s : selected) {
                page->Deselect(s);
                m_pSite->DrawHandles(nullptr, s);
            }
            NotifySelection();
        }
        if (page->Select(part, shift ? 1 : 0)) {
            m_pSite->DrawHandles(nullptr, part);
            NotifySelection();
        }
        // Select with Shift need not leave the part selected; a drag starts only if it is.
        if (page->IsSelected(part)) {
            m_pPart = part;
            m_pSite->SetCapture();
            m_nState = kMoving;
            m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
        }
        m_bJustPressed = 1;
        return;
    }

    m_pSite->SetCapture();
    m_nState = kRubberBand;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    m_bJustPressed = 1;
}

void CSelectTool::OnMouseMove(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    // Becomes m_last at the end. Each case that limits the pointer stores the limited point here,
    // so the next erase and the release work out the same offset.
    DPoint adjusted = point;
    switch (m_nState) {
    case kIdle: m_pSite->UpdateHoverCursor(m_pManager, page, flags, point); break;

    case kHandleDrag: {
        if (!m_pPart)
            break;
        CTxParts* part = m_pPart;
        m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
        const int s = m_pSite->UseShapeHandles(part);
        // Must run before m_bMapped is cleared below, because the drawing on screen used its old
        // value, and before AutoScroll moves the view.
        DrawHandleDragFeedback(m_last); // erase
        m_pSite->AutoScroll(m_pManager, page, flags, point);
        m_pSite->ConstrainPoint(adjusted);
        // The mapped handle is worked out on each move but used only while Shift sets m_bMapped,
        // so letting go of Shift in mid-drag returns to the handle that was pressed.
        const int m = MapHandle(m_nHandle);
        m_bMapped = 0;
        DPoint d{adjusted.x - m_start.x, adjusted.y - m_start.y};
        const int f = part->UsesShapeHandles(m_pSite);
        const int r = part->HasRoundingHandle();
        const int pointShape = part->IsPointShape();
        const int line = part->IsLine();
        const bool rounding = r && ((f && m_nHandle == 8) || (!f && m_nHandle == 4));
        if ((flags & MK_SHIFT) && !(s == 1 && pointShape == 1)) {
            if (!IsBoxHandle(m_nHandle) || pointShape || (!f && r && m_nHandle == 4)) {
                DPoint pm, om;
                part->GetHandlePoint(pm, m_pSite, m);
                part->GetOppositeHandle(om, m_pSite, m);
                const bool turned = part->GetAngle() != 0 && !line;
                const double a = turned ? MirroredAngle(part) : 0.0;
                if (turned) {
                    // Turns the handle point about the opposite handle, and the offset about the
                    // origin, back into the part's upright axes. The limits below work on x and y
                    // there, and the offset is turned forward again at the end.
                    RotatePoint(PartDegreesToRadians(-a), om.x, om.y, pm);
                    RotatePoint(PartDegreesToRadians(-a), 0, 0, d);
                }
                DPoint n{pm.x + d.x, pm.y + d.y};
                if (line) {
                    // Shift holds a line level or upright against its other end: with that end at
                    // (0, 0), a pointer at (40, 10) gives (40, 0).
                    if (std::abs(n.y - om.y) <= std::abs(n.x - om.x))
                        n.y = om.y;
                    else
                        n.x = om.x;
                } else {
                    const double sx = HandleScale(pm.x, n.x - pm.x, om.x);
                    const double sy = HandleScale(pm.y, n.y - pm.y, om.y);
                    // The larger scale goes to both axes, each with its own sign, which keeps the
                    // proportions. With om at (0, 0), pm at (10, 20) and scales 1.5 and 1.2, n
                    // becomes (15, 30).
                    const double k = std::abs(sy) <= std::abs(sx) ? std::abs(sx) : std::abs(sy);
                    n = DPoint{om.x + SignOf(sx) * k * (pm.x - om.x),
                               om.y + SignOf(sy) * k * (pm.y - om.y)};
                }
                if (rounding) {
                    DPoint t = part->GetDisplayPoints() ? part->GetDisplayPoints()[0] : pm;
                    if (turned)
                        RotatePoint(PartDegreesToRadians(-a), om.x, om.y, t);
                    const DPoint e{n.x - t.x, n.y - t.y};
                    // The radius is the smaller distance from the reference point, zero unless
                    // both are positive, and at most half the shorter box side. Distances 12 and 8
                    // in a box of 100 by 10 give 8, cut to 5.
                    double radius = e.x > 0 && e.y > 0 ? std::min(e.x, e.y) : 0.0;
                    const DRect box = part->GetPointsBox();
                    radius = std::min(radius,
                                      std::min(std::abs(box.Width()), std::abs(box.Height())) / 2);
                    n = DPoint{t.x + radius, t.y + radius};
                }
                d = DPoint{n.x - pm.x, n.y - pm.y};
                if (turned)
                    RotatePoint(PartDegreesToRadians(a), 0, 0, d);
            } else {
                // For a box handle the longer offset is cut to the length of the shorter and keeps
                // its sign: (30, -10) becomes (10, -10).
                if (std::abs(d.x) > std::abs(d.y))
                    d.x = SignOf(d.x) * std::abs(d.y);
                else
                    d.y = SignOf(d.y) * std::abs(d.x);
            }
            m_bMapped = 1;
        }
        // The part gets the offset after Shift has limited it and before any scale is taken from
        // it.
        part->OnHandleDragKeys(m_pSite, flags, m_nHandle, d, m_start);
        if (IsBoxHandle(m_nHandle)) {
            DPoint p, o;
            part->GetHandlePoint(p, m_pSite, m_nHandle);
            part->GetOppositeHandle(o, m_pSite, m_nHandle);
            const double sx = HandleScale(p.x, d.x, o.x), sy = HandleScale(p.y, d.y, o.y);
            if (sx == 0 || sy == 0) {
                DrawHandleDragFeedback(m_last); // a zero size is refused: the old feedback stays
                m_bJustPressed = 0;
                // Returning skips the update of m_last, which still names the point of the
                // feedback just redrawn.
                return;
            }
            part->DrawScaleFeedback(m_pSite, sx, sy, o.x, o.y);
            adjusted = DPoint{m_start.x + d.x, m_start.y + d.y};
        } else {
            DPoint p, o;
            part->GetHandlePoint(p, m_pSite, m);
            part->GetOppositeHandle(o, m_pSite, m);
            // Lines are let through, since a level or upright line has no extent on one axis.
            if ((HandleScale(p.x, d.x, o.x) == 0 || HandleScale(p.y, d.y, o.y) == 0) && !line) {
                DrawHandleDragFeedback(m_last);
                m_bJustPressed = 0;
                return;
            }
            // Rounded before it goes into adjusted, so that DrawHandleDragFeedback and the release
            // get the same whole step back.
            d = DPoint{RoundDesign(d.x), RoundDesign(d.y)};
            part->DrawHandleFeedback(m_pSite, m_bMapped ? m : m_nHandle, d.x, d.y);
            adjusted = DPoint{m_start.x + d.x, m_start.y + d.y};
        }
        break;
    }

    case kMoving: {
        if (!m_pPart)
            break;
        m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
        if (!m_pSite->CanDragSelection()) {
            // Keeps m_last where it was, so a selection that can't be dragged gathers no offset.
            adjusted = m_last;
            break;
        }
        const DPoint oldD{m_last.x - m_start.x, m_last.y - m_start.y};
        DPoint d{point.x - m_start.x, point.y - m_start.y};
        if (flags & MK_SHIFT) {
            // Shift keeps only the larger offset: (12, 5) becomes (12, 0), and a tie stays
            // horizontal.
            if (std::abs(d.y) <= std::abs(d.x))
                d.y = 0;
            else
                d.x = 0;
        }
        DRect bounds;
        // The limit is taken from the bounds of the whole selection, so one offset serves all
        // parts and their distances to each other stay.
        page->GetSelectionBounds(bounds);
        m_pSite->ConstrainMove(d, bounds);
        // Nothing was drawn at the press: the first move only draws.
        if (!m_bJustPressed)
            m_pSite->DrawMoveFeedback(page, oldD.x, oldD.y);
        // Scrolling falls between erase and redraw, so no feedback is on screen while the view
        // moves.
        m_pSite->AutoScroll(m_pManager, page, flags, DPoint{m_start.x + d.x, m_start.y + d.y});
        m_pSite->DrawMoveFeedback(page, d.x, d.y);
        adjusted = DPoint{m_start.x + d.x, m_start.y + d.y};
        break;
    }

    case kGuideDrag:
        if (m_pGuideDrag)
            m_pSite->DragOverlay(m_pManager, page, flags, point.x, point.y);
        break;

    case kRubberBand:
        m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
        if (!m_bJustPressed)
            m_pSite->DrawRubberBand(m_start, m_last);
        m_pSite->AutoScroll(m_pManager, page, flags, point);
        m_pSite->DrawRubberBand(m_start, point);
        break;

    default: break;
    }
    m_bJustPressed = 0;
    m_last = adjusted;
}

void CSelectTool::OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    EndDrag(page, flags, point);
}

// Applies the drag and then, whatever the state was, runs the common reset at the end. Cases
// therefore leave with break, not return, or the capture would stay held.
void CSelectTool::EndDrag(CTxPage* page, UINT flags, const DPoint& point)
{
    switch (m_nState) {
    case kRubberBand: {
        if (!m_bJustPressed)
            m_pSite->DrawRubberBand(m_start, m_last);
        if (!page)
            break;
        // Uses m_last, the corner of the last band drawn, not the release point. After a plain
        // click both corners are the press point, and SelectInRect still runs.
        const DRect rect{m_start.x, m_start.y, m_last.x, m_last.y};
        const std::vector<CTxParts*> changed =
            page->SelectInRect(rect, (flags & MK_SHIFT) ? 1 : 0, m_pSite);
        for (CTxParts* part : changed)
            m_pSite->DrawHandles(nullptr, part);
        if (!changed.empty())
            NotifySelection();
        break;
    }
    case kGuideDrag:
        if (m_pGuideDrag)
            m_pSite->EndOverlayDrag(m_pManager, page, flags, point.x, point.y);
        break;
    case kMoving: {
        // A click without a move ends here, leaving the selection as the press made it.
        if (!m_pPart || m_bJustPressed || !page)
            break;
        const DPoint d{m_last.x - m_start.x, m_last.y - m_start.y};
        m_pSite->DrawMoveFeedback(page, d.x, d.y); // erase
        // The undo state has to be saved before anything is added or offset.
        if (d.x != 0 || d.y != 0)
            m_pSite->SaveUndo();
        // A copy again, because the clone loop deselects parts as it goes.
        const std::vector<CTxParts*> selected(page->GetSelection().begin(),
                                              page->GetSelection().end());
        // Ctrl counts at the release, not at the press. The originals then stay in place and the
        // clones take the offset.
        if ((flags & MK_CONTROL) && m_pSite->CanCopyOnCtrlDrag()) {
            std::vector<CTxParts*> clones;
            for (CTxParts* part : selected) {
                CTxParts* clone = part->Clone(0);
                if (!clone)
                    continue;
                clone->SetPage(page);
                // The page takes over a clone only if it accepts it; a refused one is deleted here
                // and its original stays selected.
                if (!page->AddParts(clone)) {
                    delete clone;
                    continue;
                }
                clone->Offset(d.x, d.y);
                page->Deselect(part);
                part->Invalidate(m_pSite, 1);
                clones.push_back(clone);
            }
            // Clones are selected only after the loop, when each original that was copied has been
            // deselected.
            for (CTxParts* clone : clones) {
                page->Select(clone, 0);
                clone->Invalidate(m_pSite, 1);
            }
            NotifySelection();
            MarkModified();
        } else {
            for (CTxParts* part : selected) {
                // Invalidating before and after the offset covers both the old and the new place
                // of the part.
                part->Invalidate(m_pSite, 1);
                part->Offset(d.x, d.y);
                part->Invalidate(m_pSite, 1);
            }
            MarkModified();
        }
        break;
    }
    case kHandleDrag: {
        if (!m_pPart)
            break;
        CTxParts* part = m_pPart;
        DrawHandleDragFeedback(m_last); // erase
        if (m_bJustPressed)
            break;
        const DPoint d{m_last.x - m_start.x, m_last.y - m_start.y};
        m_pSite->SaveUndo();
        part->Invalidate(m_pSite, 1);
        // Repeats the calculation of DrawHandleDragFeedback, so the part ends up as last
        // previewed. The handle points are read before Scale, which changes them.
        if (IsBoxHandle(m_nHandle)) {
            DPoint p, o;
            part->GetHandlePoint(p, m_pSite, m_nHandle);
            part->GetOppositeHandle(o, m_pSite, m_nHandle);
            part->Scale(m_pSite, HandleScale(p.x, d.x, o.x), HandleScale(p.y, d.y, o.y), o.x, o.y);
        } else {
            const int j = m_bMapped ? MapHandle(m_nHandle) : m_nHandle;
            part->DragHandle(m_pSite, j, RoundDesign(d.x), RoundDesign(d.y));
        }
        part->Invalidate(m_pSite, 1);
        MarkModified();
        break;
    }
    default: break;
    }
    const int was = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    // Each state but kIdle took the capture at the press, so it is released here before the state
    // is reset.
    if (was != kIdle)
        m_pSite->ReleaseCapture();
    m_nState = kIdle;
    m_pGuideDrag = nullptr;
    m_bJustPressed = 0;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    m_pSite->EnableAutoScroll(0);
}

void CSelectTool::OnLButtonDblClk(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    if (m_pSite)
        m_pSite->OnDoubleClick(page);
}

void CSelectTool::OnRButtonDown(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    // When the click ended a drag, the context menu flag is cleared too.
    if (Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, page, 1) && m_pSite)
        m_pSite->SetContextMenuFlag(0);
}

// Repeats the feedback of the current state under the same tests as the erase steps, so that a
// call never draws something a later erase would not expect.
void CSelectTool::DrawCurrentFeedback()
{
    if (!m_pSite)
        return;
    switch (m_nState) {
    case kHandleDrag: DrawHandleDragFeedback(m_last); break;
    case kMoving:
        if (m_pPart && !m_bJustPressed && m_pPage)
            m_pSite->DrawMoveFeedback(m_pPage, m_last.x - m_start.x, m_last.y - m_start.y);
        break;
    case kGuideDrag:
        if (auto* site = dynamic_cast<CViewCanvasSite*>(m_pSite))
            if (const CGuideDrag* drag = site->GetGuideDrag())
                site->DrawGuideLine(*drag, drag->horizontal ? m_last.y : m_last.x);
        break;
    case kRubberBand:
        if (!m_bJustPressed)
            m_pSite->DrawRubberBand(m_start, m_last);
        break;
    default: break;
    }
}

// Drops the current drag without changing any part, and answers 1 if there was something to drop.
// A move or rubber band counts only once it has been drawn, a handle drag or guide drag from the
// press on. Without a page argument the page of the last event is used.
int CSelectTool::Cancel(int, CTxPage* page, int restoreMode)
{
    if (!page)
        page = m_pPage;
    int answer = 0;
    if (m_pSite) {
        switch (m_nState) {
        case kHandleDrag:
            if (m_pPart) {
                DrawHandleDragFeedback(m_last);
                m_pPart->Invalidate(m_pSite, 1);
                answer = 1;
            }
            break;
        case kMoving:
            if (m_pPart && !m_bJustPressed && page) {
                m_pSite->DrawMoveFeedback(page, m_last.x - m_start.x, m_last.y - m_start.y);
                m_pPart->Invalidate(m_pSite, 1);
                answer = 1;
            }
            break;
        case kGuideDrag:
            if (m_pGuideDrag) {
                if (auto* site = dynamic_cast<CViewCanvasSite*>(m_pSite))
                    site->AbandonGuideDrag();
                // The guide line is not erased by a second drawing here; the whole view is
                // repainted instead.
                m_pSite->InvalidateRect(nullptr, 1);
                answer = 1;
            }
            break;
        case kRubberBand:
            if (!m_bJustPressed) {
                m_pSite->DrawRubberBand(m_start, m_last);
                answer = 1;
            }
            break;
        default: break;
        }
    }
    const int was = m_nState;
    m_pPart = nullptr;
    m_nHandle = 0;
    ReleaseDrag(was);
    m_nState = kIdle;
    m_pGuideDrag = nullptr;
    m_bJustPressed = 0;
    // Asked for after the reset, so the manager finds the tool idle, and also when a drag has just
    // been dropped.
    if (restoreMode && m_pManager && m_pSite)
        m_pManager->RequestMode(m_pSite->GetModeAfterAction(nullptr));
    return answer;
}

// The site's guide drag is given up and the borrowed pointer cleared before the base class does
// its part.
void CSelectTool::Abandon()
{
    if (auto* site = dynamic_cast<CViewCanvasSite*>(m_pSite))
        site->AbandonGuideDrag();
    m_pGuideDrag = nullptr;
    CCanvasTool::Abandon();
}

int CSelectTool::IsHandleDragActive()
{
    return m_nState == kHandleDrag && m_pPart ? 1 : 0;
}

// Escape cancels, an arrow key moves the selection one unit, and other keys go to the base class.
void CSelectTool::OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags)
{
    m_pPage = page;
    if (key == CCanvasToolManager::kKeyEscape) {
        Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, page, 1);
        return;
    }
    DPoint d;
    switch (key) {
    case kKeyLeft: d.x = -1; break;
    case kKeyUp: d.y = -1; break;
    case kKeyRight: d.x = 1; break;
    case kKeyDown: d.y = 1; break;
    default: CCanvasTool::OnKeyDown(page, key, repeat, flags); return;
    }
    // A nudge during a drag would move the parts under their feedback.
    if (!page || !m_pSite || m_nState != kIdle)
        return;
    const std::vector<CTxParts*> selected(page->GetSelection().begin(), page->GetSelection().end());
    const bool anyUnlocked =
        std::any_of(selected.begin(), selected.end(), [](CTxParts* p) { return !p->IsLocked(); });
    // An empty selection, or one with only locked parts, leaves before an undo state is saved.
    if (!anyUnlocked)
        return;
    m_pSite->SaveUndo();
    DRect bounds;
    page->GetSelectionBounds(bounds);
    // The step passes through the same limit as a drag, with the bounds of the whole selection.
    m_pSite->ConstrainMove(d, bounds);
    for (CTxParts* part : selected) {
        part->Invalidate(m_pSite, 1);
        part->Offset(d.x, d.y);
        part->Invalidate(m_pSite, 1);
    }
}
