/*
 * Creates a part by dragging: the press adds a point to the template, moves show the trial shape,
 * and the release applies the drag to the template and puts a clone on the page. Figures built
 * from several clicks keep the drag state and the capture across releases, so the next press
 * continues them. m_last is the point the visible feedback was drawn for, and m_bJustPressed means
 * none has been drawn since the press; erasing relies on that pair. The tool owns the template and
 * reuses it until it is replaced or cancelled with the delete flag.
 */
#include "CCreateTool.h"

#include "CCanvasToolManager.h"
#include "CSelectTool.h"

#include "model/CTxFigParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"

#include <cmath>
#include <vector>

namespace {

constexpr UINT kKeySpace = 0x20;

double SignOf(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

} // namespace

CCreateTool::~CCreateTool()
{
    delete m_pPart;
}

void CCreateTool::SetTemplate(CTxParts* part)
{
    if (part != m_pPart)
        delete m_pPart;
    m_pPart = part;
}

int CCreateTool::WaitsForClick() const
{
    // The cast answers null for a missing template as well as for other kinds of part, and both
    // give 0.
    auto* fig = dynamic_cast<CTxFigParts*>(m_pPart);
    return fig && fig->GetCreationClicks() > 0 ? 1 : 0;
}

int CCreateTool::HandleForDirection(const DPoint& d) const
{
    // Chooses the handle in the corner the drag points to. y grows downwards, and a zero component
    // counts as right or down. With 8 handles (-30, 20) gives 0, (30, 20) gives 2, (30, -20) gives
    // 4 and (-30, -20) gives 6; with 4 handles the same drags give 0, 1, 2 and 3.
    const int n = m_pPart ? m_pPart->GetHandleCount(m_pSite) : 0;
    const bool left = d.x < 0, up = d.y < 0;
    switch (n) {
    case 2: return 1;
    case 4:
        if (left && !up)
            return 0;
        if (!left && !up)
            return 1;
        if (!left && up)
            return 2;
        return 3;
    case 8:
        if (left && !up)
            return 0;
        if (!left && !up)
            return 2;
        if (!left && up)
            return 4;
        return 6;
    default: return 0;
    }
}

// The feedback of the drag for the last point: the scaled box of a figure without shape
// handles, else the dragged handle (a negative handle: the rubber band to the absolute point).
void CCreateTool::DrawFeedback(const DPoint& last)
{
    if (!m_pPart || !m_pSite)
        return;
    const DPoint d{last.x - m_start.x, last.y - m_start.y};
    if (!m_pPart->UsesShapeHandles(m_pSite) && !WaitsForClick()) {
        DPoint p, o;
        m_pPart->GetHandlePoint(p, m_pSite, m_nHandle);
        // The scale is taken relative to the opposite handle, while the handle picked for the drag
        // direction follows the pointer.
        m_pPart->GetOppositeHandle(o, m_pSite, m_nHandle);
        m_pPart->DrawScaleFeedback(m_pSite, HandleScale(p.x, d.x, o.x), HandleScale(p.y, d.y, o.y),
                                   o.x, o.y);
    } else if (m_nHandle < 0) {
        m_pPart->DrawHandleFeedback(m_pSite, m_nHandle, last.x, last.y);
    } else {
        m_pPart->DrawHandleFeedback(m_pSite, m_nHandle, d.x, d.y);
    }
}

void CCreateTool::OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite || !page)
        return;
    EndInPlaceEdit(page);
    m_nHandle = 0;
    m_nState = kIdle;
    DPoint p = point;
    m_pSite->ConstrainPoint(p);
    m_start = p;
    m_bJustPressed = 1;
    m_pSite->HandleClickMode(m_pManager, page, flags, p.x, p.y);
    // The template is tested only after HandleClickMode, because a click mode can switch tools,
    // and cancelling this tool with the delete flag deletes the template.
    if (m_pPart) {
        const int c = WaitsForClick();
        if (c) {
            // The next click of a fan figure: the rubber band follows from the last point.
            m_bJustPressed = 0;
            m_nHandle = -1;
            // Erases the band that was left on screen at m_last; it has to go before AddPoint
            // changes the template.
            m_pPart->DrawHandleFeedback(m_pSite, -1, m_last.x, m_last.y);
        }
        m_pPart->AddPoint(p.x, p.y);
        if (c)
            m_pPart->DrawHandleFeedback(m_pSite, -1, p.x, p.y);
        m_nState = kHandleDrag;
        m_pSite->UpdateDragCursor(m_pManager, page, flags, p);
    }
    m_last = p;
    // The capture is taken only when a drag has begun, which matches ReleaseDrag, where idle
    // releases nothing.
    if (m_nState != kIdle)
        m_pSite->SetCapture();
}

void CCreateTool::OnMouseMove(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    if (m_nState != kHandleDrag || !m_pPart) {
        m_pSite->UpdateHoverCursor(m_pManager, page, flags, point);
        return;
    }
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    // Right after a press nothing is on screen yet, and an XOR meant to erase would leave a stray
    // outline.
    if (!m_bJustPressed)
        DrawFeedback(m_last); // erase
    DPoint p = point;
    m_pSite->ConstrainPoint(p);
    m_pSite->AutoScroll(m_pManager, page, flags, p);
    DPoint d{p.x - m_start.x, p.y - m_start.y};
    if (!WaitsForClick()) {
        // Shift keeps a line on its longer axis and gives other figures equal sides of the smaller
        // extent: (50, -30) becomes (50, 0) for a line and (30, -30) otherwise.
        if (flags & MK_SHIFT) {
            if (m_pPart->IsLine()) {
                if (std::abs(d.y) <= std::abs(d.x))
                    d.y = 0;
                else
                    d.x = 0;
            } else if (std::abs(d.x) > std::abs(d.y)) {
                d.x = SignOf(d.x) * std::abs(d.y);
            } else {
                d.y = SignOf(d.y) * std::abs(d.x);
            }
        }
        // The handle may change here only because the old feedback has already been erased with
        // the previous handle.
        m_nHandle = HandleForDirection(d);
    }
    const DPoint adjusted{m_start.x + d.x, m_start.y + d.y};
    DrawFeedback(adjusted);
    m_bJustPressed = 0;
    // The adjusted point is kept instead of the pointer, so the release builds what was last shown
    // and the next erase hits the same place.
    m_last = adjusted;
}

void CCreateTool::OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    // A plain press and release without a move creates nothing. A continuing click has cleared
    // m_bJustPressed in the press handler, so it counts even without a move.
    if (m_nState == kHandleDrag && m_pPart && !m_bJustPressed && page) {
        const int c1 = WaitsForClick();
        // Zero means this release finishes the part; otherwise it completes one step and the same
        // template goes on.
        const int c0 = m_pPart->NeedsCreationClick();
        const int f = m_pPart->UsesShapeHandles(m_pSite);
        if (!c0) {
            // The erase must come before Scale or DragHandle, because the feedback is computed
            // from the template as it stands.
            DrawFeedback(m_last); // erase
            m_pSite->SaveUndo();
            DPoint d{m_last.x - m_start.x, m_last.y - m_start.y};
            m_nHandle = HandleForDirection(d);
            if (c1) {
                // A click figure takes the absolute point with handle -1, the same convention
                // DrawFeedback uses; other figures take the distance from the press.
                d = m_last;
                m_nHandle = -1;
            }
            // This is the calculation DrawFeedback makes, so the finished part matches its
            // outline.
            if (!f && !c1) {
                DPoint p, o;
                m_pPart->GetHandlePoint(p, m_pSite, m_nHandle);
                m_pPart->GetOppositeHandle(o, m_pSite, m_nHandle);
                m_pPart->Scale(m_pSite, HandleScale(p.x, d.x, o.x), HandleScale(p.y, d.y, o.y), o.x,
                               o.y);
            } else {
                m_pPart->DragHandle(m_pSite, m_nHandle, d.x, d.y);
            }
            // Deselect changes the page's selection, so the loop runs over a copy.
            const std::vector<CTxParts*> selected(page->GetSelection().begin(),
                                                  page->GetSelection().end());
            for (CTxParts* s : selected) {
                page->Deselect(s);
                s->Invalidate(m_pSite, 1);
            }
            CTxParts* clone = m_pPart->Clone(0);
            if (clone) {
                clone->SetPage(page);
                // If the page refuses the clone it is deleted here, and the null pointer is what
                // the mode query below receives.
                if (page->AddParts(clone)) {
                    if (clone->SelectAfterCreate())
                        page->Select(clone, 0);
                } else {
                    delete clone;
                    clone = nullptr;
                }
            }
            // The template is reset only after the clone has been taken from it, ready for the
            // next figure.
            m_pPart->AbortCreationStep();
            if (clone)
                clone->Invalidate(m_pSite, 1);
            NotifySelection();
            MarkModified();
            const int mode = m_pManager ? m_pManager->GetMode() : 1;
            // The manager switches after this handler returns, so the template still exists for
            // the test of m_pPart below.
            if (m_pManager)
                m_pManager->RequestMode(m_pSite->GetModeAfterCreate(&mode, page, clone));
        } else {
            const DPoint d{m_last.x - m_start.x, m_last.y - m_start.y};
            m_nHandle = HandleForDirection(d);
            if (!f && !c1) {
                DrawFeedback(m_last); // erase
                DPoint p, o;
                m_pPart->GetHandlePoint(p, m_pSite, m_nHandle);
                m_pPart->GetOppositeHandle(o, m_pSite, m_nHandle);
                m_pPart->Scale(m_pSite, HandleScale(p.x, d.x, o.x), HandleScale(p.y, d.y, o.y), o.x,
                               o.y);
            } else {
                DrawFeedback(m_last);
                m_pPart->DragHandle(m_pSite, m_nHandle, d.x, d.y);
            }
            m_nHandle = -1;
            DPoint p = point;
            m_pSite->ConstrainPoint(p);
            m_last = p;
            // Starts the band for the next click at the constrained pointer. With m_last set to
            // the same point, the next move or press can erase it.
            m_pPart->DrawHandleFeedback(m_pSite, -1, p.x, p.y);
        }
    }
    if (m_nState != kIdle) {
        if (m_pPart && WaitsForClick()) {
            // The next press continues the same part.
        } else {
            m_pSite->ReleaseCapture();
            m_nState = kIdle;
            m_nHandle = 0;
        }
    }
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    m_pSite->EnableAutoScroll(0);
}

void CCreateTool::OnRButtonDown(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1);
    if (m_pSite)
        m_pSite->SetContextMenuFlag(0);
}

void CCreateTool::OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags)
{
    m_pPage = page;
    if (key == CCanvasToolManager::kKeyEscape) {
        Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1);
        return;
    }
    if (key == kKeySpace) {
        if (!m_pPart)
            return;
        // Feedback is on screen only during a drag that has moved; toggling outside that state
        // must not draw.
        const bool shown = m_nState == kHandleDrag && !m_bJustPressed;
        if (shown)
            DrawFeedback(m_last);
        m_pPart->CycleVariant();
        if (shown)
            DrawFeedback(m_last);
        return;
    }
    ScrollForKey(key, flags);
}

void CCreateTool::DrawCurrentFeedback()
{
    if (m_nState == kHandleDrag && m_pPart && !m_bJustPressed)
        DrawFeedback(m_last);
}

int CCreateTool::Cancel(int deleteTemplate, CTxPage*, int restoreMode)
{
    int answer = 0;
    if (m_nState == kHandleDrag && m_pPart) {
        // The erase needs the template unchanged, so it precedes AbortCreationStep.
        if (!m_bJustPressed)
            DrawFeedback(m_last);
        answer = 1;
    }
    if (m_pPart)
        m_pPart->AbortCreationStep();
    const int was = m_nState;
    ReleaseDrag(was);
    // Only a cancel from idle asks for another mode: ESC during a drag answers 1 and stays in the
    // tool, and a second ESC finds it idle and requests the switch.
    if (restoreMode && was == kIdle && m_pManager && m_pSite)
        m_pManager->RequestMode(m_pSite->GetModeAfterAction(nullptr));
    if (deleteTemplate)
        SetTemplate(nullptr);
    m_nHandle = 0;
    m_nState = kIdle;
    m_bJustPressed = 0;
    return answer;
}

void CCreateTool::Abandon()
{
    // m_pPart is kept, unlike in the base method, because the template belongs to this tool and
    // does not go away with the page's parts.
    if (m_pPart)
        m_pPart->AbortCreationStep();
    ReleaseDrag(m_nState);
    m_nState = kIdle;
    m_nHandle = 0;
    m_bJustPressed = 0;
}
