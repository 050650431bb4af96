// The main frame's panes and side panels: the canvas view and panel found, a panel shown for
// its command, the panel toolbar's pictures and the accelerator table an edit box needs, and
// the document state the update rules read.

#include "CMainFrameInternal.h"

#include "CPanelSite.h"
#include "CPrintPanelSite.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "FramePictures.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CDesignPanel.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CPhotoPanel.h"
#include "model/CTxPage.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewBackGround.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewFrame.h"
#include "sheets/CViewImage.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewQrCode.h"
#include "sheets/CViewSelectPerson.h"
#include "sheets/CViewSheet.h"
#include "sheets/CViewStamp.h"
#include "sheets/CViewText.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace fp = framepictures;
using namespace mainframedetail;

namespace {

constexpr int kSideOwnImage = 7;     // the side button's own picture
constexpr int kSideSwitchImage = 21; // the picture of ID_SIDE_SWITCH

} // namespace

// ---- Panes and panels ---------------------------------------------------------------------------

CQuorvi3View* CMainFrame::GetCanvasView() const
{
    // Null before the splitter exists, while it is empty, and when its first widget is not a
    // canvas view. Callers therefore test the result each time.
    return m_wndSplitter ? dynamic_cast<CQuorvi3View*>(m_wndSplitter->widget(0)) : nullptr;
}

CSidePanelView* CMainFrame::GetPanelView() const
{
    return m_wndSplitter && m_wndSplitter->count() > 1
        ? dynamic_cast<CSidePanelView*>(m_wndSplitter->widget(1))
        : nullptr;
}

QAction* CMainFrame::FindAction(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

int CMainFrame::GetShownPanel() const
{
    // Until the panes are ready the answer is -1, even if ShowPanel has already noted a panel.
    return m_bPanelsReady ? m_nShownPanel : -1;
}

// Makes a new panel on each call, even when that kind is already shown; OnCardRecords relies on
// this to renew its lists. The order is: build the panel, swap it into the splitter, restore the
// widths, give it its site, initialise it, show it, and queue its filling.
void CMainFrame::ShowPanel(EPanel kind)
{
    if (!m_wndSplitter)
        return;
    CSidePanelView* panel = nullptr;
    // Stays 0 for panels that need no later filling. The design, background and image panels set a
    // message that is delivered once the panel is up.
    UINT message = 0;
    switch (kind) {
    case EPanel::Design:
        panel = new CDesignPanel(PhotoTargetOf(m_pDoc, GetCanvasView()));
        message = WM_PANEL_FILL_DESIGNS;
        break;
    case EPanel::Photo: panel = new CPhotoPanel(PhotoTargetOf(m_pDoc, GetCanvasView())); break;
    case EPanel::BackGround:
        panel = new CBackGroundCataloguePanel(CatalogueTargetOf(m_pDoc, GetCanvasView()));
        message = WM_PANEL_FILL_CATALOGUE;
        break;
    case EPanel::Text: {
        auto* text = new CViewText;
        // The handler looks at m_pDoc when the user inserts, not when the panel is made, and
        // answers 0 without a document.
        text->SetInsertHandler(
            [this](CTxParts* p) { return m_pDoc ? m_pDoc->InsertFrameParts(p) : 0; });
        panel = text;
        break;
    }
    case EPanel::ArtText: panel = new CViewArtText; break;
    case EPanel::Image: {
        auto* image = new CImageCataloguePanel(CatalogueTargetOf(m_pDoc, GetCanvasView()));
        // Goes through OnCommand rather than straight to the document, so the command's enable
        // rule is checked and the buttons are updated afterwards.
        image->SetTwainHandler([this] { OnCommand(ID_PANEL_TWAIN); });
        panel = image;
        message = WM_PANEL_FILL_CATALOGUE;
        break;
    }
    case EPanel::Figure: {
        auto* figure = new CViewFigure;
        // Choosing a tool starts the drawing in the document, then gives the canvas the focus,
        // because the figure is drawn there.
        figure->SetToolHandler([this](int tool) {
            if (m_pDoc)
                m_pDoc->BeginDrawFigure(tool);
            if (CQuorvi3View* view = GetCanvasView())
                view->setFocus();
        });
        panel = figure;
        break;
    }
    case EPanel::Stamp: panel = new CViewStamp; break;
    case EPanel::QrCode: panel = new CViewQrCode; break;
    case EPanel::Frame: panel = new CViewFrame; break;
    case EPanel::Sheet: panel = new CViewSheet; break;
    case EPanel::Print: {
        auto* print = new CViewPrint;
        print->AdoptPrintSite(std::make_unique<CPrintPanelSite>(m_pDoc));
        panel = print;
        break;
    }
    case EPanel::SelectPerson: {
        auto* persons = new CViewSelectPerson;
        persons->AdoptPrintSite(std::make_unique<CPrintPanelSite>(m_pDoc));
        panel = persons;
        break;
    }
    }
    // Set before the panel enters the splitter, so that the layout respects the needed width from
    // the start.
    panel->setMinimumWidth(PanelWidthNeeded());
    // Remembered before the swap and put back after it, so changing panels does not move the
    // divider. For the very first panel the list has one entry, and the restore below is skipped.
    const QList<int> sizes = m_wndSplitter->sizes();
    QWidget* old = m_wndSplitter->count() > 1 ? m_wndSplitter->replaceWidget(1, panel) : nullptr;
    if (!old)
        m_wndSplitter->addWidget(panel);
    // QSplitter hands the replaced widget back without a parent, so it must be deleted here. It is
    // deleted later because this call may come from a handler of that same panel, which is still
    // running.
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (sizes.size() == 2)
        m_wndSplitter->setSizes(sizes);
    m_nShownPanel = int(kind);
    // One site serves all panels in turn. The frame makes it with the first panel and owns it; the
    // panels get a plain pointer.
    if (!m_pPanelSite)
        m_pPanelSite = std::make_unique<CPanelSite>(this);
    // The site must be set before OnInitialUpdate, so that the panel can reach it while it
    // initialises.
    panel->SetSite(m_pPanelSite.get());
    panel->OnInitialUpdate();
    panel->show();
    // Queued, so the panel appears before its list is filled. The panel is the context object, so
    // if it is destroyed first, Qt drops the call and the captured pointer is not used.
    if (message)
        QMetaObject::invokeMethod(
            panel, [panel, message] { panel->OnPanelMessage(message); }, Qt::QueuedConnection);
    UpdateCommandUI();
}

CMainFrame::EPanel CMainFrame::PanelOfCommand(UINT id, BOOL photo, bool* ok)
{
    *ok = true;
    switch (id) {
    case ID_PANEL_DESIGN: return photo ? EPanel::Photo : EPanel::Design;
    case ID_PANEL_BACKGROUND: return EPanel::BackGround;
    case ID_PANEL_TEXT: return EPanel::Text;
    case ID_PANEL_ARTTEXT: return EPanel::ArtText;
    case ID_PANEL_IMAGE: return EPanel::Image;
    case ID_PANEL_FIGURE: return EPanel::Figure;
    case ID_PANEL_STAMP: return EPanel::Stamp;
    case ID_PANEL_QRCODE: return EPanel::QrCode;
    case ID_PANEL_FRAME: return EPanel::Frame;
    case ID_SHEET_MODE: return EPanel::Sheet;
    case ID_PANEL_PRINT: return EPanel::Print;
    case ID_PANEL_SELECT_PERSON: return EPanel::SelectPerson;
    // The returned Design is a mere filler. Callers must test ok before using the result.
    default: *ok = false; return EPanel::Design;
    }
}

// Looks at the widget in the right pane, not at m_nShownPanel. The casts also accept derived
// classes, which matters because ShowPanel creates CDesignPanel, CPhotoPanel and the catalogue
// panels while the tests name CViewDesign, CViewPhoto, CViewBackGround and CViewImage. A
// replacement panel must keep to those bases or its button will not look pressed.
int CMainFrame::IsPanelShown(UINT id, BOOL photo) const
{
    if (!m_bPanelsReady)
        return 0;
    CSidePanelView* p = GetPanelView();
    if (!p)
        return 0;
    switch (id) {
    case ID_PANEL_DESIGN:
        return photo ? dynamic_cast<CViewPhoto*>(p) != nullptr
                     : dynamic_cast<CViewDesign*>(p) != nullptr;
    case ID_PANEL_BACKGROUND: return dynamic_cast<CViewBackGround*>(p) != nullptr;
    case ID_PANEL_TEXT: return dynamic_cast<CViewText*>(p) != nullptr;
    case ID_PANEL_ARTTEXT: return dynamic_cast<CViewArtText*>(p) != nullptr;
    case ID_PANEL_IMAGE: return dynamic_cast<CViewImage*>(p) != nullptr;
    case ID_PANEL_FIGURE: return dynamic_cast<CViewFigure*>(p) != nullptr;
    case ID_PANEL_STAMP: return dynamic_cast<CViewStamp*>(p) != nullptr;
    case ID_PANEL_QRCODE: return dynamic_cast<CViewQrCode*>(p) != nullptr;
    case ID_PANEL_FRAME: return dynamic_cast<CViewFrame*>(p) != nullptr;
    case ID_SHEET_MODE: return dynamic_cast<CViewSheet*>(p) != nullptr;
    case ID_PANEL_PRINT: return dynamic_cast<CViewPrint*>(p) != nullptr;
    case ID_PANEL_SELECT_PERSON: return dynamic_cast<CViewSelectPerson*>(p) != nullptr;
    default: return 0;
    }
}

void CMainFrame::UpdateToolButtonImage(CCmdUI& ui)
{
    const PanelButtonDef* def = FindPanelButton(ui.m_nID);
    if (!def)
        return;
    const bool photo = IsPhotoCard();
    // On a photo card, the design button counts as pressed only while the photo panel is shown; a
    // design panel left open does not press it.
    const bool pressed = IsPanelShown(ui.m_nID, photo) != 0;
    ui.SetCheck(pressed ? 1 : 0);
    const bool photoButton = ui.m_nID == ID_PANEL_DESIGN && photo;
    // Disabled wins over pressed. An enabled design button on a photo card gets picture 371 with
    // the photo panel shown and 370 otherwise; disabled it gets 372, whatever is shown.
    fp::EState state = !ui.m_bEnabled ? fp::EState::Disabled
        : pressed                     ? fp::EState::On
                                      : fp::EState::Normal;
    int image = state == fp::EState::Disabled ? def->disabled
        : state == fp::EState::On             ? def->on
                                              : def->normal;
    if (photoButton)
        image = state == fp::EState::Disabled ? 372 : state == fp::EState::On ? 371 : 370;
    // The rules run often, so the icon is rebuilt only when the picture changes. The first lookup
    // creates an entry of 0, which differs from any real picture number and lets the first icon
    // through.
    if (m_buttonImage[ui.m_nID] == image)
        return;
    m_buttonImage[ui.m_nID] = image;
    if (QAction* a = FindAction(ui.m_nID)) {
        QIcon icon(fp::PanelButton(ui.m_nID, state, photoButton));
        // Without a picture of its own for the disabled mode, QIcon would make a greyed copy of
        // the first one.
        icon.addPixmap(fp::PanelButton(ui.m_nID, fp::EState::Disabled, photoButton),
                       QIcon::Disabled);
        a->setIcon(icon);
    }
}

int CMainFrame::GetButtonImage(UINT id) const
{
    auto it = m_buttonImage.find(id);
    // 0 also for a panel button whose picture has not been set yet.
    return it == m_buttonImage.end() ? 0 : it->second;
}

void CMainFrame::SetSheetButtonImage()
{
    const PanelButtonDef* def = FindPanelButton(ID_SHEET_MODE);
    QAction* a = FindAction(ID_SHEET_MODE);
    if (!a)
        return;
    int image = def->normal;
    fp::EState state = fp::EState::Normal;
    // As with the other buttons, being disabled outranks the sheet state. The state itself is kept
    // and shows again when a later call finds the action enabled.
    if (!a->isEnabled()) {
        image = def->disabled;
        state = fp::EState::Disabled;
    } else if (m_nSheetButtonState == 1) {
        image = 377;
        state = fp::EState::On;
    } else if (m_nSheetButtonState == 2) {
        image = 355;
        state = fp::EState::On;
    }
    // States 1 and 2 have different numbers, 377 and 355, so a change between them gets past this
    // test although both are drawn as on.
    if (m_buttonImage[ID_SHEET_MODE] == image)
        return;
    m_buttonImage[ID_SHEET_MODE] = image;
    QIcon icon(fp::PanelButton(ID_SHEET_MODE, state, false, m_nSheetButtonState));
    icon.addPixmap(fp::PanelButton(ID_SHEET_MODE, fp::EState::Disabled), QIcon::Disabled);
    a->setIcon(icon);
}
int CMainFrame::IsPanelEditFocused() const
{
    CQuorvi3View* view = GetCanvasView();
    QWidget* focus = QApplication::focusWidget();
    // The canvas is checked first: while it or a child of it has the focus, the answer is 0
    // whatever the panel holds.
    if (view && focus && (focus == view || view->isAncestorOf(focus)))
        return 0;
    CSidePanelView* p = GetPanelView();
    if (!p)
        return 0;
    // The panels whose edit boxes count: text, background, photo, art text, image, figure,
    // stamp, QR code and print.
    if (dynamic_cast<CViewText*>(p) || dynamic_cast<CViewBackGround*>(p) ||
        dynamic_cast<CViewPhoto*>(p) || dynamic_cast<CViewArtText*>(p) ||
        dynamic_cast<CViewImage*>(p) || dynamic_cast<CViewFigure*>(p) ||
        dynamic_cast<CViewStamp*>(p) || dynamic_cast<CViewQrCode*>(p) ||
        dynamic_cast<CViewPrint*>(p))
        return p->IsEditFocused();
    // Reached for the panels not named above, such as design, frame and sheet: typing there does
    // not count as panel editing.
    return 0;
}

void CMainFrame::EndPendingCreation()
{
    if (CQuorvi3View* view = GetCanvasView())
        view->EndCreation();
}

void CMainFrame::SetSideButtonImage(BOOL flag)
{
    // Recorded even when the action does not exist yet. A set flag gives 7, a cleared one 21, and
    // the icon below follows the same choice.
    m_nSideButtonImage = flag ? kSideOwnImage : kSideSwitchImage;
    if (QAction* a = FindAction(ID_SIDE_TOGGLE))
        a->setIcon(QIcon(fp::EditButton(flag ? ID_SIDE_TOGGLE : ID_SIDE_SWITCH)));
}

// ---- Document state read by the rules ------------------------------------------------------------

bool CMainFrame::IsPhotoCard() const
{
    // Without a document this is false, so the design button then stands for the design panel.
    return m_pDoc && m_pDoc->GetPrintSettings().GetPhotoCard();
}

bool CMainFrame::UsesCardData() const
{
    return m_pDoc && m_pDoc->GetPrintSettings().GetUseCardData();
}

bool CMainFrame::IsSheetMode() const
{
    CQuorvi3View* view = GetCanvasView();
    return view && view->IsSheetMode();
}

int CMainFrame::CurrentPagePartCount() const
{
    CQuorvi3View* view = GetCanvasView();
    CTxPage* page = view ? view->GetCurrentPage() : nullptr;
    // No view and no page both count as 0 parts, so a caller cannot tell them from an empty page.
    return page ? page->GetPartsCount() : 0;
}
