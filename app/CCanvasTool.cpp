/*
 * Supplies the defaults that the concrete tools inherit: mouse events do nothing, ESC cancels and
 * the paging keys scroll. The helpers reach the view and its document through the manager and do
 * nothing when a link they need is missing. In this base m_pPart is a plain reference, so Cancel
 * and Abandon merely forget it; a tool that owns its part has to override both.
 */
#include "CCanvasTool.h"

#include "CCanvasToolManager.h"
#include "CQuorvi3View.h"
#include "CViewCanvasSite.h"

#include "CQuorvi3Doc.h"

#include "model/CTxBezierParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/CTxPolyParts.h"

#include <QScrollBar>

void CCanvasTool::OnLButtonDown(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::OnMouseMove(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::OnLButtonUp(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::OnLButtonDblClk(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::OnRButtonDown(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::OnUnused(CTxPage*, UINT, const DPoint&)
{ }

void CCanvasTool::Commit(CTxPage*)
{ }

int CCanvasTool::Cancel(int, CTxPage*, int)
{
    m_nState = kIdle;
    m_pPart = nullptr;
    m_nHandle = 0;
    return 0;
}

int CCanvasTool::IsHandleDragActive()
{
    return 0;
}

void CCanvasTool::DrawCurrentFeedback()
{ }

void CCanvasTool::Abandon()
{
    // The state is passed before it is reset, since ReleaseDrag uses it to decide whether a
    // capture has to be released.
    ReleaseDrag(m_nState);
    m_nState = kIdle;
    m_pPart = nullptr;
    m_nHandle = 0;
    m_bJustPressed = 0;
}

bool CCanvasTool::PartIsOnPage(CTxPage* page) const
{
    // Having no part counts as present. The search below compares addresses and never follows
    // m_pPart, so it may point to a part that has already been deleted.
    if (!m_pPart)
        return true;
    if (!page)
        return false;
    for (CTxParts* p : page->GetPartsList())
        if (p == m_pPart)
            return true;
    return false;
}

void CCanvasTool::NotifySelection()
{
    CQuorvi3View* view = m_pManager ? m_pManager->GetView() : nullptr;
    if (view && view->GetDocument())
        view->GetDocument()->UpdateAllViews(nullptr, 3);
}

void CCanvasTool::MarkModified()
{
    CQuorvi3View* view = m_pManager ? m_pManager->GetView() : nullptr;
    if (view && view->GetDocument())
        view->GetDocument()->SetModifiedFlag(TRUE);
}

int CCanvasTool::EndInPlaceEdit(CTxPage* page)
{
    return m_pManager ? m_pManager->EndInPlaceEdit(page) : 0;
}

int RotationHandleOf(CTxEditSite* site, CTxParts* part)
{
    if (!part)
        return -1;
    // The || binds tighter than the ?:, so either of the two types gives -1 and any other part
    // gives 2.
    if (site && site->UseShapeHandles(part))
        return dynamic_cast<CTxPolyParts*>(part) || dynamic_cast<CTxBezierParts*>(part) ? -1 : 2;
    const int n = part->GetHandleCount(site);
    if (n == 8 || n == 9)
        return 2;
    if (n == 4 || n == 5)
        return 1;
    return -1;
}

void CCanvasTool::ReleaseDrag(int wasState)
{
    if (!m_pSite)
        return;
    // Only a state other than idle releases the capture, whereas autoscroll is stopped in idle as
    // well.
    if (wasState != kIdle)
        m_pSite->ReleaseCapture();
    m_pSite->EnableAutoScroll(0);
}

bool CCanvasTool::ScrollForKey(UINT key, UINT flags)
{
    constexpr UINT kPageUp = 0x21, kPageDown = 0x22;
    if (key != kPageUp && key != kPageDown)
        return false;
    CQuorvi3View* view = m_pManager ? m_pManager->GetView() : nullptr;
    // The key was a paging key even though there is nothing to scroll, so the answer is still
    // true.
    if (!view)
        return true;
    // Scrolling repaints the back buffer with the feedback at its design place, so the last
    // point keeps its value.
    QScrollBar* bar =
        (flags & MK_CONTROL) ? view->horizontalScrollBar() : view->verticalScrollBar();
    bar->triggerAction(key == kPageUp ? QAbstractSlider::SliderSingleStepSub
                                      : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

void CCanvasTool::OnKeyDown(CTxPage*, UINT key, UINT, UINT flags)
{
    if (key == CCanvasToolManager::kKeyEscape) {
        Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1);
        return;
    }
    ScrollForKey(key, flags);
}
