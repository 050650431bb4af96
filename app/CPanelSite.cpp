#include "CPanelSite.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "sheets/CViewText.h"

#include <algorithm>
#include <cmath>

void CPanelSite::SaveUndo()
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SaveUndo();
}

int CPanelSite::UpdateParts(CTxParts* part, int mode)
{
    // Mode 1 after a given text size changed: the flow-in frame grows to hold its text.
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part); frame && mode == 1) {
        const DPoint content = frame->GetContentSize(GetScreenDC());
        DRect box = frame->GetPointsBox();
        box.right = box.left + std::max(box.Width(), std::ceil(content.x));
        box.bottom = box.top + std::max(box.Height(), std::ceil(content.y));
        frame->SetRect(box);
        frame->UpdateDisplayPoints();
    }
    CQuorvi3Doc* doc = m_frame->GetDocument();
    const int done = doc ? doc->UpdateParts(part, mode) : 0;
    // Mode 2 after the size mode changed: the frame's text is fitted again and the text panel
    // shows the size it got.
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part); frame && mode == 2) {
        frame->LayoutText(GetScreenDC(), nullptr);
        if (auto* text = dynamic_cast<CViewText*>(m_frame->GetPanelView()))
            text->OnSelectionChanged(part);
    }
    return done;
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
