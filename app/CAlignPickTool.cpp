/*
 * Collects clicked points in a template part that the tool owns, and on a double click puts a
 * clone of it on the page as the new selection. While there are points, m_last is the free end of
 * the rubber band on screen. Drawing the band again with the same points and the same m_last
 * erases it, so code that changes either has to erase first. Cancel erases the band and drops the
 * points; Abandon drops them without drawing.
 */
#include "CAlignPickTool.h"

#include "CCanvasToolManager.h"

#include "model/CTxPage.h"
#include "model/CTxParts.h"

#include <vector>

namespace {

constexpr UINT kKeySpace = 0x20;

} // namespace

CAlignPickTool::~CAlignPickTool()
{
    delete m_pPart;
}

void CAlignPickTool::SetTemplate(CTxParts* part)
{
    // Handing in the template already held must not delete it.
    if (part != m_pPart)
        delete m_pPart;
    m_pPart = part;
}

bool CAlignPickTool::HasPoints() const
{
    return m_pPart && m_pPart->GetPointCount() > 0;
}

void CAlignPickTool::DrawRubberBand()
{
    if (m_pSite && HasPoints())
        m_pSite->DrawCreationFeedback(m_pPart, &m_last);
}

void CAlignPickTool::OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite || !page)
        return;
    EndInPlaceEdit(page);
    m_nHandle = 0;
    m_pSite->HandleClickMode(m_pManager, page, flags, point.x, point.y);
    // The click mode may have activated another tool, which then holds nothing of this one.
    if (m_pManager && m_pManager->GetActiveTool() != this)
        return;
    if (!m_pPart) {
        m_start = m_last = point;
        return;
    }
    // This has to come before AddPoint, because the band is drawn from the template's points. On
    // the first press there are none and nothing is drawn.
    DrawRubberBand(); // erase
    DPoint p = point;
    m_pSite->ConstrainPoint(p);
    m_pPart->AddPoint(p.x, p.y);
    m_last = p;
    DrawRubberBand();
    m_bJustPressed = 1;
    m_start = p;
}

void CAlignPickTool::OnMouseMove(CTxPage* page, UINT flags, const DPoint& point)
{
    m_pPage = page;
    if (!m_pSite)
        return;
    m_pSite->UpdateDragCursor(m_pManager, page, flags, point);
    DPoint p = point;
    // Without points no band is shown, and the pointer position is recorded unconstrained.
    if (HasPoints()) {
        DrawRubberBand(); // erase
        m_pSite->ConstrainPoint(p);
        m_last = p;
        DrawRubberBand();
    }
    m_bJustPressed = 0;
    m_last = p;
}

void CAlignPickTool::OnLButtonUp(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    if (m_pSite)
        m_pSite->EnableAutoScroll(0);
}

void CAlignPickTool::OnLButtonDblClk(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    if (m_pPart)
        Commit(page);
}

void CAlignPickTool::Commit(CTxPage* page)
{
    if (!m_pPart || !page || !m_pSite) {
        m_nState = kIdle;
        return;
    }
    // The rubber band to the pointer goes before the polygon is made.
    DrawRubberBand();
    // Fewer than two points end the attempt with no undo step and no change to the page.
    if (m_pPart->GetPointCount() < 2) {
        m_pPart->RemoveLastPoint(1);
        m_nState = kIdle;
        return;
    }
    m_pSite->SaveUndo();
    // The loop works on a copy because Deselect changes the page's own selection.
    const std::vector<CTxParts*> selected(page->GetSelection().begin(), page->GetSelection().end());
    for (CTxParts* s : selected) {
        page->Deselect(s);
        s->Invalidate(m_pSite, 1);
    }
    // The page receives a clone, so the template stays with the tool. If AddParts refuses the
    // clone, it still belongs to this method and is deleted here.
    CTxParts* clone = m_pPart->Clone(0);
    if (clone) {
        clone->SetPage(page);
        if (page->AddParts(clone)) {
            page->Select(clone, 0);
        } else {
            delete clone;
            clone = nullptr;
        }
    }
    m_pPart->RemoveLastPoint(1);
    if (clone)
        clone->Invalidate(m_pSite, 1);
    NotifySelection();
    MarkModified();
    const int mode = m_pManager ? m_pManager->GetMode() : 2;
    if (m_pManager)
        m_pManager->RequestMode(m_pSite->GetModeAfterCreate(&mode, page, clone));
    m_nState = kIdle;
}

void CAlignPickTool::OnRButtonDown(CTxPage* page, UINT, const DPoint&)
{
    m_pPage = page;
    // A mode request already pending doubles as the flag that deletes the template.
    Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1);
    if (m_pSite)
        m_pSite->SetContextMenuFlag(0);
}

void CAlignPickTool::OnKeyDown(CTxPage* page, UINT key, UINT, UINT flags)
{
    m_pPage = page;
    if (key == CCanvasToolManager::kKeyEscape) {
        if (Cancel(m_pManager ? m_pManager->IsRequestPending() : 0, nullptr, 1) && m_pSite)
            m_pSite->SetContextMenuFlag(0);
        return;
    }
    if (key == kKeySpace) {
        if (!m_pPart)
            return;
        const bool shown = HasPoints();
        // The variant changes what the band looks like, so it is erased in the old variant and
        // drawn in the new one.
        if (shown)
            DrawRubberBand();
        m_pPart->CycleVariant();
        if (shown)
            DrawRubberBand();
        return;
    }
    ScrollForKey(key, flags);
}

void CAlignPickTool::DrawCurrentFeedback()
{
    DrawRubberBand();
}

int CAlignPickTool::Cancel(int deleteTemplate, CTxPage*, int restoreMode)
{
    int answer = 0;
    if (!HasPoints()) {
        // This only records the request; the manager applies it once the right-button or ESC
        // handler has returned.
        if (restoreMode && m_pManager && m_pSite)
            m_pManager->RequestMode(m_pSite->GetModeAfterAction(nullptr));
    } else {
        // With the delete flag the whole view is repainted by the switch of tools; erase here
        // in every case so that no rubber band stays behind.
        DrawRubberBand();
        answer = 1;
    }
    if (m_pPart) {
        m_pPart->AbortCreationStep();
        m_pPart->RemoveLastPoint(1);
    }
    if (deleteTemplate)
        SetTemplate(nullptr);
    m_nState = kIdle;
    m_bJustPressed = 0;
    return answer;
}

void CAlignPickTool::Abandon()
{
    // The template belongs to the tool and not to the page, so it can still be used here. Unlike
    // the base method this one keeps m_pPart; clearing it would leak the template.
    if (m_pPart) {
        m_pPart->AbortCreationStep();
        m_pPart->RemoveLastPoint(1);
    }
    m_nState = kIdle;
    m_bJustPressed = 0;
}
