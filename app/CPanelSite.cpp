#include "CPanelSite.h"

#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "text/CTxStampParts.h"

void CPanelSite::SaveUndo()
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SaveUndo();
}

int CPanelSite::UpdateParts(CTxParts* part, int mode)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    // A stamp's record changed: its characters are laid out again in its box.
    if (auto* stamp = dynamic_cast<CTxStampParts*>(part); doc && stamp)
        stamp->Relayout(GetScreenDC(), nullptr, 0);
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

int CPanelSite::InsertFrameParts(CTxParts* frame)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc)
        return 0;
    // A new frame takes the size of what it shows.
    if (auto* f = dynamic_cast<CTxFrameParts*>(frame)) {
        const DRect box = f->GetPointsBox();
        if (box.right - box.left <= 0 || box.bottom - box.top <= 0) {
            const DPoint size = f->GetContentSize(GetScreenDC());
            if (size.x > 0 && size.y > 0)
                f->SetRect(DRect{0, 0, size.x, size.y});
        }
    }
    return doc->InsertFrameParts(frame);
}

int CPanelSite::InsertStampParts(CTxParts* stamp)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc)
        return 0;
    // Laid out in its text box, the font fitted to the box.
    if (auto* s = dynamic_cast<CTxStampParts*>(stamp)) {
        const DPoint box = s->GetTextBoxSize();
        s->Relayout(GetScreenDC(), &box, 1);
    }
    return doc->InsertStampParts(stamp);
}

CPersonDataList* CPanelSite::GetPersonDataList()
{
    CQuorvi3App* app = QuorviApp();
    return app ? &app->m_persons : nullptr;
}
