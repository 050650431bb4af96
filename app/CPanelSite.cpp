#include "CPanelSite.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "model/CTxPage.h"

void CPanelSite::SaveUndo()
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SaveUndo();
}

int CPanelSite::UpdateParts(CTxParts* part, int mode)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->UpdateParts(part, mode) : 0;
}

CTxParts* CPanelSite::GetSelectedParts()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->GetSelectedParts() : nullptr;
}

std::vector<CTxParts*> CPanelSite::GetSelection()
{
    CQuorvi3View* view = m_frame->GetCanvasView();
    if (!view || view->IsSheetMode() || !view->GetCurrentPage())
        return {};
    const auto& selection = view->GetCurrentPage()->GetSelection();
    return std::vector<CTxParts*>(selection.begin(), selection.end());
}
