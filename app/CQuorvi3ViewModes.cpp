// The view's smaller services around the drawing: label and sheet mode, front and back, the
// display layers, the guides kept in the settings, the status-bar pattern text, the start-up
// side panel and the thumbnail stored with a saved document.
#include "CQuorvi3View.h"
#include "CSheetRenderer.h"

#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "graphics/CDIB.h"
#include "model/CPersonDataList.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/CDC.h"
#include "platform/CWindowSaveSite.h"
#include "platform/DecimalText.h"
#include "platform/GlobalMem.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QImage>
#include <QStringList>

#include <cstring>

namespace {

// Entering sheet mode puts the paste point back to (30, -30), one step along x and one against y.
constexpr double kCascadeStep = 30.0;
// Limits the longer side of the drawn label only. The border is added outside it on each side, so
// a finished thumbnail can be 136 pixels long.
constexpr int kThumbnailMax = 128;
constexpr int kThumbnailBorder = 4;

// Gives null when the widget's top-level window is not the main frame, so each caller tests the
// result before using it.
CMainFrame* FrameOf(QWidget* widget)
{
    return widget ? dynamic_cast<CMainFrame*>(widget->window()) : nullptr;
}

// No document counts as one label too, which keeps sheet mode both refused in ToggleSheetMode and
// disabled in UpdateModeCommand.
bool HasOneLabel(const CQuorvi3Doc* doc)
{
    if (!doc)
        return true;
    const int kind = doc->GetPaper().m_nLayoutKind;
    return kind != kPaperLayoutFixed && kind != kPaperLayoutFree;
}

void AppendGuides(CDoubleList& list, const std::string& text)
{
    // Splitting an empty string still gives one empty piece, which would add a guide nobody had
    // set.
    if (text.empty())
        return;
    for (const QString& piece : QString::fromStdString(text).split(QLatin1Char(',')))
        list.push_back(AtofC(piece.toLatin1().constData()));
}

} // namespace

// ---- Label and sheet mode, front and back ---------------------------------------------------

void CQuorvi3View::ToggleSheetMode()
{
    // Cleared before the early return, so the next repaint is a full one even when the mode does
    // not change.
    m_bQuickRepaint = 0;
    if (HasOneLabel(m_pDoc))
        return;
    AbandonToolDrag();
    m_bSheetMode = m_bSheetMode ? 0 : 1;
    // Only entering the sheet drops the selection; on the way back there is nothing to restore,
    // and the label starts with nothing selected by this code.
    if (m_bSheetMode && m_pCurrentPage)
        m_pCurrentPage->Deselect(nullptr);
    // The undo lists do not carry over from one mode to the other.
    m_pSite->ClearUndo();
    m_dZoom = 100.0;
    m_nZoomMode = 3;
    UpdateScrollSizes(1, nullptr);
    if (m_bSheetMode) {
        m_bPasteAtPoint = 0;
        m_pastePoint = DPoint{kCascadeStep, -kCascadeStep};
        ShowPositionText(QPoint(), 0); // the sheet shows no position
    }
    if (CMainFrame* frame = FrameOf(this)) {
        if (m_bSheetMode)
            frame->ShowViewSheet();
        else
            frame->ShowViewText();
    }
    RepaintAll();
    emit ViewStateChanged();
}

void CQuorvi3View::ToggleSide()
{
    if (!m_pDoc)
        return;
    AbandonToolDrag();
    m_bFront = m_bFront ? 0 : 1;
    // A null answer leaves the page pointer as it is, so it never becomes null here.
    if (CTxPage* page = m_pDoc->SwitchSide(m_bFront, m_pCurrentPage))
        m_pCurrentPage = page;
    m_pSite->ClearUndo();
    // The side panel follows the selection of the face now shown: it edits no part of the other.
    RefreshSelection();
    if (CMainFrame* frame = FrameOf(this))
        frame->SetSideButtonImage(m_bFront);
    LoadDeskColour(m_bFront);
    RepaintAll();
    emit ViewStateChanged();
}

// Lighter than ToggleSide: it sets the side, the button and the desk colour, but leaves the
// current page pointer, the undo lists, the selection and the repaint to the caller.
void CQuorvi3View::ShowFrontSide()
{
    m_bFront = 1;
    if (m_pDoc)
        m_pDoc->SwitchSide(TRUE, nullptr);
    if (CMainFrame* frame = FrameOf(this))
        frame->SetSideButtonImage(TRUE);
    LoadDeskColour(1);
}

// ---- Layers -----------------------------------------------------------------------------------

void CQuorvi3View::ToggleLayer(int layer)
{
    // Hiding a layer drops its parts from the selection (the side panel follows); the snapshots
    // then no longer match what can be edited, so the undo lists go.
    auto deselect = [this](bool frames) {
        if (!m_pCurrentPage)
            return;
        // Walks a copy, because Deselect changes the page's own list during the loop.
        const std::list<CTxParts*> selection = m_pCurrentPage->GetSelection();
        for (CTxParts* part : selection) {
            auto* image = dynamic_cast<CTxImageParts*>(part);
            const bool isFrame = image && image->IsDecorativeFrame();
            // With frames true only decorative frame images are deselected; with false everything
            // else is, including ordinary pictures and parts that are not images.
            if (isFrame == frames)
                m_pCurrentPage->Deselect(part);
        }
        ClearUndo();
        RefreshSelection();
    };
    switch (layer) {
    case 0:
        m_bPartsLayer = m_bPartsLayer ? 0 : 1;
        if (!m_bPartsLayer)
            deselect(false);
        break;
    // Only the display changes here: the selection and the undo lists stay as they are.
    case 1: m_bBackgroundLayer = m_bBackgroundLayer ? 0 : 1; break;
    case 2:
        m_bFramesLayer = m_bFramesLayer ? 0 : 1;
        if (!m_bFramesLayer)
            deselect(true);
        break;
    // An unknown layer number returns before the repaint and the signal, as nothing has changed.
    default: return;
    }
    RepaintAll();
    emit ViewStateChanged();
}

// ---- Commands ---------------------------------------------------------------------------------

bool CQuorvi3View::OnModeCommand(UINT id)
{
    switch (id) {
    case ID_SHEET_MODE: ToggleSheetMode(); return true;
    case ID_SIDE_TOGGLE: ToggleSide(); return true;
    case ID_LAYER_PARTS: ToggleLayer(0); return true;
    case ID_LAYER_BACKGROUND: ToggleLayer(1); return true;
    case ID_LAYER_FRAMES: ToggleLayer(2); return true;
    default: return false;
    }
}

// Either pointer may be null when the caller wants only one answer. For an id not handled here the
// result is false and neither value is written.
bool CQuorvi3View::UpdateModeCommand(UINT id, bool* enabled, bool* checked) const
{
    bool on = true, check = false;
    switch (id) {
    case ID_SHEET_MODE:
        on = !HasOneLabel(m_pDoc);
        check = m_bSheetMode != 0;
        break;
    case ID_SIDE_TOGGLE: break;
    case ID_LAYER_PARTS: check = m_bPartsLayer != 0; break;
    case ID_LAYER_BACKGROUND: check = m_bBackgroundLayer != 0; break;
    case ID_LAYER_FRAMES: check = m_bFramesLayer != 0; break;
    default: return false;
    }
    if (enabled)
        *enabled = on;
    if (checked)
        *checked = check;
    return true;
}

// ---- Guides -----------------------------------------------------------------------------------

void CQuorvi3View::LoadGuides()
{
    // A new or opened document reads the guides again: they replace the ones shown.
    m_HorzGuides.clear();
    m_VertGuides.clear();
    const QString c = QStringLiteral("Config");
    AppendGuides(m_HorzGuides,
                 CProfile::GetProfileString(c, QStringLiteral("GuidelineHorzPos"), ""));
    AppendGuides(m_VertGuides,
                 CProfile::GetProfileString(c, QStringLiteral("GuidelineVertPos"), ""));
}

// ---- Selection, side panel, pattern text ---------------------------------------------------------

void CQuorvi3View::RefreshSelection()
{
    // Point editing ends once no part is selected. In sheet mode the flag is left untouched.
    if (!m_bSheetMode && (!m_pCurrentPage || m_pCurrentPage->GetSelectedCount() == 0))
        m_bPointEdit = 0;
    SyncSidePanel();
    emit ViewStateChanged();
}

void CQuorvi3View::ShowStartPanel()
{
    CMainFrame* frame = FrameOf(this);
    if (!frame || !m_pDoc)
        return;
    // Photo cards and other documents ask about the design panel with a different second argument,
    // and a panel that is already shown is not opened again.
    if (m_pDoc->GetPrintSettings().GetPhotoCard()) {
        if (!frame->IsPanelShown(ID_PANEL_DESIGN, TRUE))
            frame->ShowViewPhoto();
    } else if (!frame->IsPanelShown(ID_PANEL_DESIGN, FALSE)) {
        frame->ShowViewDesign();
    }
}

void CQuorvi3View::UpdatePatternStatus()
{
    if (m_pDoc) {
        // Two yes/no settings choose among four texts when card data is used: with persons per
        // label and a page per block the id is 42237, with neither it is 42236. Without card data
        // only the photo card setting counts.
        UINT id = 0;
        if (m_pDoc->GetPrintSettings().GetUseCardData()) {
            if (m_pDoc->GetPrintSettings().GetPersonPerLabel())
                id = m_pDoc->m_bPagePerBlock ? 42237 : 42238;
            else
                id = m_pDoc->m_bPagePerBlock ? 42235 : 42236;
        } else {
            id = m_pDoc->GetPrintSettings().GetPhotoCard() ? 42243 : 42239;
        }
        if (CMainFrame* frame = FrameOf(this))
            frame->SetPaneText(1, ResString(id));
    }
    emit ViewStateChanged();
}

// ---- Choice of persons after opening a file --------------------------------------------------

void CQuorvi3View::PostChoosePersons()
{
    // Offered once the opening has finished and the window shows the document, and only while
    // that document is still the one open (another card may have been opened or made since, as
    // when several files are dropped at once) and merges card records.
    const int card = m_pDoc ? m_pDoc->GetCardSerial() : 0;
    // The queued call runs from the event loop after the present work returns. Having the view as
    // its context, it is dropped if the view is destroyed first. The serial is captured by value,
    // so it can be compared with the document open by then.
    QMetaObject::invokeMethod(
        this,
        [this, card] {
            if (!m_pDoc || m_pDoc->GetCardSerial() != card ||
                !m_pDoc->GetPrintSettings().GetUseCardData())
                return;
            CQuorvi3App* app = QuorviApp();
            CPersonDataList* store = GetRecordStore();
            if (store) {
                CWindowSaveSite site(this);
                store->ReadAgain(site);
            }
            // The choice is for the persons mode of the document opened.
            const int multi = m_pDoc->GetPrintSettings().GetPersonPerLabel();
            // The tests run left to right, so the chooser is not opened for an empty record store,
            // and the repaint follows only when it reports a choice.
            if (app && store && store->GetCount() >= 1 && app->ChooseCardRecords(multi))
                RepaintAll();
        },
        Qt::QueuedConnection);
}

// ---- Thumbnail --------------------------------------------------------------------------------

QSize CQuorvi3View::ComputeThumbnailSize(int W, int H)
{
    if (W <= 0 || H <= 0)
        return QSize();
    if (W <= kThumbnailMax && H <= kThumbnailMax)
        return QSize(W, H);
    // The side that needs the stronger reduction becomes 128 and the other is cut to a whole
    // number. 1000 x 500 gives e = 7.8125 against 3.90625, hence 128 x 64. A very thin label can
    // reach 0: 20000 x 100 gives 128 x 0, which CreateThumbnail treats as empty.
    const double e = double(W) / kThumbnailMax;
    if (e > double(H) / kThumbnailMax)
        return QSize(kThumbnailMax, int(H / e));
    return QSize(int(W / (double(H) / kThumbnailMax)), kThumbnailMax);
}

// Borrows the view's own state to draw the front sheet into an image, restores it, then packs the
// pixels into a bitmap. Between the saving and the restoring there must be no early return, or the
// view would stay in sheet mode on the wrong side.
std::unique_ptr<CDIB> CQuorvi3View::CreateThumbnail()
{
    if (!m_pDoc || !m_pCurrentPage)
        return nullptr;
    const DPoint size = m_pDoc->GetLabelSize();
    const DRect rect = m_pDoc->GetLabelRect();
    const int W = int(size.x), H = int(size.y);
    const QSize target = ComputeThumbnailSize(W, H);
    if (target.isEmpty())
        return nullptr;
    const int w = target.width(), h = target.height();
    const int fullW = w + 2 * kThumbnailBorder, fullH = h + 2 * kThumbnailBorder;

    // The front sheet is drawn whatever the view shows; the view is put back afterwards.
    const int sheetMode = m_bSheetMode, front = m_bFront, quick = m_bQuickRepaint;
    CTxPage* const page = m_pCurrentPage;
    const CDrawCounters counters = m_screen;
    m_bSheetMode = 1;
    m_bQuickRepaint = 0;
    if (!front) {
        if (CTxPage* p = m_pDoc->SwitchSide(TRUE, m_pCurrentPage))
            m_pCurrentPage = p;
        m_bFront = 1;
    }
    m_screen.label = 0;
    // Numbering continues from the sheets before: a label count of 10 on page 2 starts at 20.
    m_screen.number = GetNumberingLabelCount() * m_screen.page;

    QImage image(fullW, fullH, QImage::Format_RGB32);
    image.fill(QColor(GetRValue(m_crDesk), GetGValue(m_crDesk), GetBValue(m_crDesk)));
    bool drawn = true;
    {
        CDC dc;
        dc.AttachImage(&image, ScreenDpiX());
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetViewportExt(w, h);
        // The window origin below is the middle of the label rectangle, and it lands on the middle
        // of the image. The label fills w x h pixels there, leaving the 4-pixel border in the desk
        // colour.
        dc.SetViewportOrg(fullW / 2, fullH / 2);
        dc.SetWindowExt(W, H);
        dc.SetWindowOrg((int(rect.left) + int(rect.right)) / 2,
                        (int(rect.top) + int(rect.bottom)) / 2);
        m_pSite->SetThumbnailFlag(1);
        // Exceptions stop here so that the thumbnail flag and the view's state are still put back;
        // the failure is reported as null only after that.
        try {
            DrawPaper(&dc, 1);
            CSheetRenderer(*m_pDoc, GetSheetRenderOptions(&dc)).DrawSheet(&dc);
        } catch (...) {
            drawn = false;
        }
        m_pSite->SetThumbnailFlag(0);
        dc.SetMapMode(MM_TEXT);
    }

    // The document must be turned back while m_pCurrentPage still holds the front page, which is
    // why the saved pointer is restored afterwards.
    if (!front)
        m_pDoc->SwitchSide(FALSE, m_pCurrentPage);
    m_pCurrentPage = page;
    m_bFront = front;
    m_bSheetMode = sheetMode;
    m_bQuickRepaint = quick;
    m_screen = counters;
    if (!drawn)
        return nullptr;

    // A packed 24-bit bitmap, rows bottom-up.
    const int stride = ((24 * fullW + 31) / 32) * 4;
    // Rows are padded to a multiple of 4 bytes: 135 pixels need 405 bytes and take 408.
    const std::size_t imageSize = std::size_t(stride) * std::size_t(fullH);
    CGlobalMem block = CGlobalMem::Alloc(40 + imageSize);
    if (!block)
        return nullptr;
    BYTE* data = block.Data();
    // Clears the header fields not written below and the padding at the end of each row.
    std::memset(data, 0, block.Size());
    auto put32 = [&](int offset, std::uint32_t v) { std::memcpy(data + offset, &v, 4); };
    auto put16 = [&](int offset, std::uint16_t v) { std::memcpy(data + offset, &v, 2); };
    put32(0, 40);
    put32(4, std::uint32_t(fullW));
    // A positive height marks the rows as bottom-up, which the copying loop has to match.
    put32(8, std::uint32_t(fullH));
    put16(12, 1);
    put16(14, 24);
    put32(16, 0); // BI_RGB
    put32(20, std::uint32_t(imageSize));
    for (int y = 0; y < fullH; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Image row 0 is the top one and goes to the last row of the block.
        BYTE* row = data + 40 + std::size_t(fullH - 1 - y) * std::size_t(stride);
        for (int x = 0; x < fullW; ++x) {
            row[3 * x] = BYTE(qBlue(src[x]));
            row[3 * x + 1] = BYTE(qGreen(src[x]));
            row[3 * x + 2] = BYTE(qRed(src[x]));
        }
    }
    auto dib = std::make_unique<CDIB>();
    if (dib->SetBits(block) != 0)
        return nullptr;
    return dib;
}
