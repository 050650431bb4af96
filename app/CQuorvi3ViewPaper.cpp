// The paper command of the canvas view: another label sheet for the open document.
#include "CQuorvi3View.h"

#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "platform/MessageBox.h"
#include "print/CPaperSelectDialog.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace {

// Gives null for a null widget or when the top-level window is not a CMainFrame, so callers test
// the result before using it.
CMainFrame* FrameOfView(QWidget* widget)
{
    return widget ? dynamic_cast<CMainFrame*>(widget->window()) : nullptr;
}

} // namespace

void CQuorvi3View::PaperSetup()
{
    if (!m_pDoc)
        return;
    EndCreation();
    CPaperSelectDialog dlg(this);
    CPaperSelectDialog::OpenCard card;
    card.portrait = m_pDoc->m_bAsDefined;
    card.pagePerBlock = m_pDoc->m_bPagePerBlock;
    card.personsMode = m_pDoc->GetPrintSettings().GetPersonPerLabel();
    dlg.SetOpenCard(m_pDoc->GetPaper(), card);
    // Locked when the document uses no card data; the dialog's persons value is then ignored below
    // and the document's own is kept.
    dlg.m_bPersonsLocked = m_pDoc->GetPrintSettings().GetUseCardData() ? 0 : 1;
    dlg.m_bPhotoCard = m_pDoc->GetPrintSettings().GetPhotoCard();
    if (CMainFrame* frame = FrameOfView(this))
        dlg.SetStatusHandler(frame->DialogStatusHandler());
    // QUORVI3.VLI is required (message 42037); the update and user files are optional.
    if (!dlg.LoadStandardFiles())
        return;
    if (RunDialog(dlg) != QDialog::Accepted)
        return;
    // Every return up to here comes before ChangePaper, so cancelling or answering No keeps the
    // paper as it was.
    if (AfxMessageBox(42084u, MB_YESNO) != IDYES)
        return;
    const CPaperSelectDialog::NewCardChoice choice = dlg.GetNewCardChoice();
    const int personPerLabel = m_pDoc->GetPrintSettings().GetUseCardData()
        ? choice.personPerLabel
        : m_pDoc->GetPrintSettings().GetPersonPerLabel();
    // The per-label choice goes in inverted: perLabel set passes 0, clear passes 1.
    m_pDoc->ChangePaper(choice.paper, choice.portrait, choice.perLabel ? 0 : 1, personPerLabel);
    AfterPaperChange();
}

// Runs after ChangePaper, since the current page, label numbers and layout kind are all taken
// afresh from the document.
void CQuorvi3View::AfterPaperChange()
{
    if (!m_pDoc)
        return;
    AbandonToolDrag();
    // Falls back to the first front page when label 0 has none; with no front pages it stays null,
    // and DoPrint then refuses to print.
    m_pCurrentPage = m_pDoc->GetPageOfLabel(0);
    if (!m_pCurrentPage && !m_pDoc->GetFrontPages().empty())
        m_pCurrentPage = m_pDoc->GetFrontPages().front();
    m_nCurrentLabel = 0;
    m_nPreviousLabel = 0;
    const int kind = m_pDoc->GetPaper().m_nLayoutKind;
    // Sheet mode survives only on fixed and free layouts. This comes before the panel choice
    // below, which reads the flag.
    if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)
        m_bSheetMode = 0;
    UpdateScrollSizes(1, nullptr);
    ShowFrontSide();
    CMainFrame* frame = FrameOfView(this);
    if (CQuorvi3App* app = QuorviApp()) {
        app->SetupPrinterUtility();
        if (frame)
            app->SetMediaType();
    }
    if (frame) {
        // The first match wins, so at most one of these panels is shown again.
        if (m_bSheetMode && frame->IsPanelShown(ID_SHEET_MODE, FALSE))
            frame->ShowViewSheet();
        else if (frame->IsPanelShown(ID_PANEL_PRINT, FALSE))
            frame->ShowViewPrint();
        else if (frame->IsPanelShown(ID_PANEL_BACKGROUND, FALSE))
            frame->ShowViewBackGround();
    }
    ClearUndo();
    RefreshSelection();
    m_pDoc->UpdateAllViews(nullptr, 0);
    RepaintAll();
    emit ViewStateChanged();
}
