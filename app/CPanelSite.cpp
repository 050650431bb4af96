/*
 * Gives the side panels one access point to the open document, the canvas view and the
 * application's person list. The document is fetched from the frame on every call and never kept,
 * so a panel can go on using its site when the document is replaced or absent; each method then
 * falls back to a neutral result. Most calls pass straight through. The exceptions prepare a part
 * first: flow-in frames and stamps are measured on the screen context before the document receives
 * them, and updating a frame may resize it before or refit its text after the document's own
 * update.
 */
#include "CPanelSite.h"

#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CTxFrameParts.h"
#include "model/BlockEffectStyle.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "sheets/CViewText.h"
#include "text/CTxStampParts.h"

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
        // The box only grows, with its top left corner fixed. A box 100 wide with content 120.3
        // wide becomes 121, while content 80 wide leaves it at 100. Rounding up keeps the last
        // fraction of the text inside.
        box.right = box.left + std::max(box.Width(), std::ceil(content.x));
        box.bottom = box.top + std::max(box.Height(), std::ceil(content.y));
        frame->SetRect(box);
        frame->UpdateDisplayPoints();
    }
    CQuorvi3Doc* doc = m_frame->GetDocument();
    // The growth above must come first so that the document updates the part with its final box.
    // Without a document the frame is still adjusted, but the result is 0.
    const int done = doc ? doc->UpdateParts(part, mode) : 0;
    // Mode 2 after the size mode changed: the frame's text is fitted again and the text panel
    // shows the size it got.
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part); frame && mode == 2) {
        // No box is passed here, unlike the stamp layout in InsertStampParts. The panel is told
        // afterwards, so that it reads the new size, and only if the text panel is the one open.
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
    // The pointers are copied into a new list, so the caller can change the page's selection while
    // going through it. The parts themselves are not copied.
    const auto& selection = view->GetCurrentPage()->GetSelection();
    return std::vector<CTxParts*>(selection.begin(), selection.end());
}

void CPanelSite::SelectAccelTable(int typing)
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SelectAccelTable(typing);
}

int CPanelSite::IsPagePerBlock()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc)
        return 0;
    // Labels have pages of their own on grids without a page per block and on free layouts.
    const int kind = doc->GetPaper().m_nLayoutKind;
    // The flag matters for fixed grids only: a fixed grid with m_bPagePerBlock set gives 1 and
    // without it 0, a free layout gives 0 whatever the flag says, and other kinds give 1.
    const bool perLabel =
        (kind == kPaperLayoutFixed && !doc->m_bPagePerBlock) || kind == kPaperLayoutFree;
    return perLabel ? 0 : 1;
}

int CPanelSite::IsPersonPerLabel()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc && doc->GetPrintSettings().GetPersonPerLabel() ? 1 : 0;
}

int CPanelSite::CopyDesignToLabels(const std::vector<int>& marks)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->CopyDesignToLabels(marks) : 0;
}

int CPanelSite::CopyDesignToAllLabels()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->CopyDesignToAllLabels() : 0;
}

int CPanelSite::CopyDesignToRow()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->CopyDesignToRow() : 0;
}

int CPanelSite::CopyDesignToColumn()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->CopyDesignToColumn() : 0;
}

int CPanelSite::DeleteCurrentCard()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->DeleteCurrentCard() : 0;
}

int CPanelSite::DeleteCards(const std::vector<int>* marks)
{
    // The pointer is handed on untested, so what a null list means is decided by the document.
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->DeleteCards(marks) : 0;
}

int CPanelSite::GetLabelCount()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->GetPageCount() : 0;
}

int CPanelSite::GetCurrentLabelIndex()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    // Without a document this is -1, unlike the label count, which is 0.
    return doc ? doc->GetCurrentLabelIndex() : -1;
}

int CPanelSite::GetCurrentSide()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->GetCurrentSide() : 1;
}

COLORREF CPanelSite::GetDeskColor()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->GetDeskColor() : RGB(255, 255, 255);
}

const CPaperInfo* CPanelSite::GetPaper()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    // This is the address of the document's own object and not a copy. Ask again after the
    // document changes instead of keeping it.
    return doc ? &doc->GetPaper() : nullptr;
}

std::vector<int> CPanelSite::GetPrintLabels()
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    return doc ? doc->GetPrintLabels() : std::vector<int>();
}

void CPanelSite::SetPrintLabels(const std::vector<int>& marks)
{
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SetPrintLabels(marks);
}

int CPanelSite::RunDialog(QDialog& dialog)
{
    // Needs no document. The result is the dialog's code, to be compared with IDOK as the stamp
    // prompt does.
    return CQuorvi3View::RunDialog(dialog);
}

int CPanelSite::InsertFrameParts(CTxParts* frame)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc)
        return 0;
    // A new frame takes the size of what it shows.
    if (auto* f = dynamic_cast<CTxFrameParts*>(frame)) {
        // A box empty in either direction counts as having no size. A 0 by 0 frame whose content
        // measures 60 by 20 gets the box 0, 0, 60, 20; a frame that already has a size keeps it,
        // and so does one whose content measures nothing.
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
    // A result of 0 here leaves the stamp untouched and still owned by the caller, who has to
    // delete it, as InsertStampFromPrompt does when the document refuses one.
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc)
        return 0;
    // Laid out in its text box, the font fitted to the box.
    if (auto* s = dynamic_cast<CTxStampParts*>(stamp)) {
        // The text box size must be set before the call, because the layout is fitted to it.
        const DPoint box = s->GetTextBoxSize();
        s->Relayout(GetScreenDC(), &box, 1);
    }
    return doc->InsertStampParts(stamp);
}

CPersonDataList* CPanelSite::GetPersonDataList()
{
    CQuorvi3App* app = QuorviApp();
    // Points into the application object, so the caller must not delete it.
    return app ? &app->m_persons : nullptr;
}

void CPanelSite::SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow,
                                    const PaintStyle& paint, const FigureShape& shape,
                                    const BlockEffectStyle& effect)
{
    // Only three values of the effect are stored, as separate numbers. GetDrawingDefaults puts
    // them back in the same order, so the two methods have to change together.
    if (CQuorvi3Doc* doc = m_frame->GetDocument())
        doc->SetDrawingDefaults(line, arrow, paint, shape, effect.transparency, effect.blur,
                                effect.options);
}

bool CPanelSite::GetDrawingDefaults(LineStyle& line, ArrowStyle& arrow, PaintStyle& paint,
                                    FigureShape& shape, BlockEffectStyle& effect)
{
    const CQuorvi3Doc* doc = m_frame->GetDocument();
    // Until defaults have been set, the caller's styles stay exactly as they were passed in.
    if (!doc || !doc->m_bDrawingDefaultsSet)
        return false;
    line = doc->m_defLineStyle;
    arrow = doc->m_defArrowStyle;
    paint = doc->m_defPaintStyle;
    shape = doc->m_defFigureShape;
    // Only these three fields are overwritten; whatever else the caller's effect holds is kept.
    effect.transparency = doc->m_nDefValue1;
    effect.blur = doc->m_nDefValue2;
    // The cast keeps the low 16 bits, the width of the option flags.
    effect.options = std::uint16_t(doc->m_nDefValue3);
    return true;
}

int CPanelSite::InsertParts(CTxParts* part)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc || !part)
        return 0;
    return doc->InsertParts(part); // the view's insert takes the undo snapshot
}

int CPanelSite::InsertArtTextParts(CTxParts* artText)
{
    CQuorvi3Doc* doc = m_frame->GetDocument();
    if (!doc || !artText)
        return 0;
    return doc->InsertArtTextParts(artText);
}

void CPanelSite::DeleteSelection()
{
    // Deletion goes through the view, which is also where GetSelection finds the page with the
    // selected parts.
    if (CQuorvi3View* view = m_frame->GetCanvasView())
        view->DeleteSelection();
}
