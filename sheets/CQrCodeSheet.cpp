/*
 * Edits two kinds of frame through three pages: phone-book QR codes with the data and settings
 * pages, image frames with the effect page. OnSelectionChanged sorts the selected part, loads the
 * sheet's copies and picks the page. ApplyToSelection writes them back to the frame remembered in
 * m_frame, with m_imageFrame choosing which set is stored.
 */
#include "CQrCodeSheet.h"

#include "CBlockEffectPage.h"

#include "CQrDataDialog.h"
#include "CQrPropertyDialog.h"

#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxFrameParts.h"

#include <QTabWidget>

CQrCodeSheet::CQrCodeSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_data = new CQrDataDialog(this);
    m_settings = new CQrPropertyDialog(this);
    AddPage(m_data);
    AddPage(m_settings);
    // The image frame's page: transparency, edge blur and the cut as a circle.
    m_effectPage = new CBlockEffectPage;
    // The page reaches the circle flag through these two functions; -1 reports a part that is not
    // a frame.
    m_effectPage->SetCircleAccess(
        [](CTxParts* part) {
            auto* frame = dynamic_cast<CTxFrameParts*>(part);
            return frame ? int(frame->m_bDieCut) : -1;
        },
        [](CTxParts* part, int circle) {
            if (auto* frame = dynamic_cast<CTxFrameParts*>(part))
                frame->m_bDieCut = circle;
        });
    AddPage(m_effectPage);
    ResetDefaults();
}

CQrCodeSheet::~CQrCodeSheet() = default;

void CQrCodeSheet::ResetDefaults()
{
    for (std::string& s : m_strings)
        s.clear();
    m_qr.phoneBookForm = QrSettings::kMecard;
    m_qr.modelCode = 1;
    m_qr.reserved = 4;
    m_qr.marginCells = 4;
    m_qr.autoCorrect = 1;
    m_qr.whiteBackground = 0;
    CTxBarcodeParts::SetQrPreset(m_qr, 0, 1);
    m_effect = BlockEffectStyle{};
    m_effect.options = BlockEffectStyle::kAllSides;
    m_circle = 0;
}

// The settings page's working values count once it is initialised; until then the sheet's own copy
// stands in.
QrSettings CQrCodeSheet::ShownSettings() const
{
    return m_settings->IsInitialised() ? m_settings->Working() : m_qr;
}

bool CQrCodeSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxFrameParts*>(part) != nullptr;
}

void CQrCodeSheet::OnInitDialog()
{
    for (std::string& s : m_strings)
        s.clear();
    OnSelectionChanged(Site() ? Site()->GetSelectedParts() : nullptr);
}

// Both pages store their values first; only then are the head, strings and QR settings copied into
// the frame.
void CQrCodeSheet::StorePhoneBook(CTxFrameParts* frame)
{
    m_data->StoreValues();
    m_settings->StoreValues();
    frame->m_phoneBook.head = m_head;
    for (int i = 0; i < kStringCount; ++i)
        frame->m_phoneBook.strings[i] = m_strings[i];
    frame->m_barcode.m_qr = m_qr;
}

void CQrCodeSheet::StoreToParts(CTxParts* part)
{
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    if (!frame)
        return;
    if (m_imageFrame) {
        frame->SetBlockEffect(m_effect);
        frame->m_bDieCut = m_circle;
        CTxPropertySheet::StoreToParts(part); // the block-effect page's values
        return;
    }
    StorePhoneBook(frame);
}

// Goes to the phone-book data directly, whatever m_imageFrame says; a null frame is ignored.
void CQrCodeSheet::StoreForInsert(CTxFrameParts* frame)
{
    if (frame)
        StorePhoneBook(frame);
}

void CQrCodeSheet::LoadFromParts(CTxParts* part)
{
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    if (!frame)
        return;
    m_frame = frame;
    m_head = frame->m_phoneBook.head;
    for (int i = 0; i < kStringCount; ++i)
        m_strings[i] = frame->m_phoneBook.strings[i];
    m_qr = frame->m_barcode.m_qr;
    m_data->Refresh();
    m_settings->Refresh();
}

void CQrCodeSheet::LoadBlockEffect(CTxFrameParts* frame)
{
    m_frame = frame;
    m_effect = frame->GetBlockEffect();
    m_circle = frame->m_bDieCut;
    LoadWorking({frame});
    m_effectPage->OfferCircle();
}

// The flags are cleared first, so nothing of the previous selection remains. No selection brings
// back the defaults; an unsuitable part just clears m_frame, which turns ApplyToSelection into a
// no-op. A bound phone book opens on the settings page, an unbound one on the data page.
void CQrCodeSheet::OnSelectionChanged(CTxParts* part)
{
    m_pageToShow = -1;
    m_boundPhoneBook = m_imageFrame = false;
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    if (!part) {
        m_frame = nullptr;
        ResetToDefaults();
        ResetDefaults();
    } else if (!frame) {
        m_frame = nullptr;
    } else if (frame->IsPhoneBookQr()) {
        m_boundPhoneBook = frame->IsBound();
        LoadFromParts(frame);
        m_pageToShow = m_boundPhoneBook ? kSettingsPage : kDataPage;
    } else if (frame->IsImageKind()) {
        m_imageFrame = true;
        LoadBlockEffect(frame);
        m_pageToShow = kEffectPage;
    } else {
        m_frame = nullptr;
    }
    emit selectionHandled();
    m_data->Refresh();
    m_settings->Refresh();
    // A page of -1 leaves the current tab alone.
    if (m_pageToShow >= 0 && m_pageToShow < TabControl()->count() &&
        m_pageToShow != TabControl()->currentIndex())
        TabControl()->setCurrentIndex(m_pageToShow);
}

void CQrCodeSheet::ApplyToSelection(int)
{
    if (!m_frame || !Site())
        return;
    // Undo is saved before the frame changes, so that it holds the old state.
    Site()->SaveUndo();
    StoreToParts(m_frame);
    Site()->UpdateParts(m_frame, 0);
}

int CQrCodeSheet::GetStateCode()
{
    if (!m_frame)
        return -1;
    if (m_frame->IsPhoneBookQr())
        return 1;
    if (m_frame->IsImageKind())
        return 2;
    return 0;
}
