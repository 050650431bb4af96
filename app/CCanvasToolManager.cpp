/*
 * Forwards canvas events to one active tool and switches between the tools it holds as members.
 * RequestMode merely records a wish while a tool is handling an event; the manager carries it out
 * after the handler has returned, so the tool can finish with its template intact. SetToolMode
 * switches at once and discards a recorded request. Events are ignored until Attach has supplied a
 * site.
 */
#include "CCanvasToolManager.h"

#include "CQuorvi3View.h"
#include "CViewCanvasSite.h"

#include "model/CTxPage.h"
#include "model/CTxParts.h"

CCanvasToolManager::CCanvasToolManager() : m_pActive(&m_select)
{ }

CCanvasToolManager::~CCanvasToolManager() = default;

void CCanvasToolManager::Attach(CQuorvi3View* view, CViewCanvasSite* site)
{
    m_pView = view;
    m_pSite = site;
    if (site)
        site->AttachView(view);
    for (CCanvasTool* tool :
         {static_cast<CCanvasTool*>(&m_select), static_cast<CCanvasTool*>(&m_create),
          static_cast<CCanvasTool*>(&m_pick), static_cast<CCanvasTool*>(&m_rotate)})
        tool->Attach(site, this);
}

void CCanvasToolManager::OnLButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    if (!m_pSite)
        return;
    m_pActive->OnLButtonDown(page, flags, point);
    // The flag is cleared even when the requested mode is the current one and nothing was
    // switched.
    if (m_bRequest) {
        ApplyRequestedMode();
        m_bRequest = 0;
    }
}

void CCanvasToolManager::OnMouseMove(CTxPage* page, UINT flags, const DPoint& point)
{
    // A request recorded during a move is not applied here; it waits for the next button event or
    // ESC.
    if (m_pSite)
        m_pActive->OnMouseMove(page, flags, point);
}

void CCanvasToolManager::OnLButtonUp(CTxPage* page, UINT flags, const DPoint& point)
{
    if (!m_pSite)
        return;
    m_pActive->OnLButtonUp(page, flags, point);
    if (m_bRequest) {
        ApplyRequestedMode();
        m_bRequest = 0;
    }
}

void CCanvasToolManager::OnLButtonDblClk(CTxPage* page, UINT flags, const DPoint& point)
{
    if (!m_pSite)
        return;
    m_pActive->OnLButtonDblClk(page, flags, point);
    if (m_bRequest) {
        ApplyRequestedMode();
        m_bRequest = 0;
    }
}

void CCanvasToolManager::OnRButtonDown(CTxPage* page, UINT flags, const DPoint& point)
{
    if (!m_pSite)
        return;
    m_pActive->OnRButtonDown(page, flags, point);
    if (m_bRequest) {
        ApplyRequestedMode();
        m_bRequest = 0;
    }
}

void CCanvasToolManager::OnKeyDown(CTxPage* page, UINT key, UINT repeat, UINT flags)
{
    if (!m_pSite)
        return;
    m_pActive->OnKeyDown(page, key, repeat, flags);
    if (key == kKeyEscape && m_bRequest) {
        ApplyRequestedMode();
        m_bRequest = 0;
    }
}

void CCanvasToolManager::RequestMode(int mode)
{
    m_bRequest = 1;
    m_nRequested = mode;
}

void CCanvasToolManager::Activate(int mode)
{
    switch (mode) {
    case 1: m_pActive = &m_create; break;
    case 2: m_pActive = &m_pick; break;
    case 3: m_pActive = &m_rotate; break;
    default: m_pActive = &m_select; break;
    }
    m_nMode = mode;
}

void CCanvasToolManager::ApplyRequestedMode()
{
    // A request for the current mode leaves the tool and its template alone, so with mode 1
    // requested in mode 1 the next figure starts from the same template.
    if (m_nRequested == m_nMode)
        return;
    // The 1 makes a drawing tool delete its template; the 0 keeps it from recording a new request
    // during the switch.
    m_pActive->Cancel(1, nullptr, 0);
    Activate(m_nRequested);
}

int CCanvasToolManager::EndInPlaceEdit(CTxPage* page)
{
    CTxParts* part = page ? page->GetInPlaceParts() : nullptr;
    if (!part)
        return 0;
    part->EndInPlaceEdit(page);
    if (part->IsEmpty())
        page->RemoveParts(part, 1);
    else
        page->Select(part, 0);
    if (m_pView)
        m_pView->setFocus();
    return 1;
}

void CCanvasToolManager::SetToolMode(int mode, CTxPage* page, CTxParts* part)
{
    EndInPlaceEdit(page);
    m_pActive->Cancel(1, nullptr, 0);
    Activate(mode);
    // The template is set after Cancel, which would otherwise delete it when the same tool stays
    // active. For that reason part must not be the template the active tool already holds.
    if (mode == 1)
        m_create.SetTemplate(part);
    else if (mode == 2)
        m_pick.SetTemplate(part);
    else
        delete part; // only the drawing tools take a part
    // A request left over from before would otherwise override this explicit mode at the next
    // button event.
    m_bRequest = 0;
}

int CCanvasToolManager::QueryTool()
{
    return m_pSite ? m_pActive->IsHandleDragActive() : 0;
}

void CCanvasToolManager::AbandonDrag()
{
    m_pActive->Abandon();
}
