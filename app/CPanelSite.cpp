#include "CPanelSite.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "model/BlockEffectStyle.h"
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

void CPanelSite::SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow,
                                    const PaintStyle& paint, const FigureShape& shape,
                                    const BlockEffectStyle& effect)
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SetDrawingDefaults(line, arrow, paint, shape, effect.transparency, effect.blur,
                                effect.options);
}

int CPanelSite::InsertParts(CTxParts* part)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc || !part)
        return 0;
    doc->SaveUndo(); // an inserted part is one undo step
    return doc->InsertParts(part);
}
