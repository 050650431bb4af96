/*
 * Links the item page to the frame selected in the document. A selected frame is loaded into the
 * page through LoadFromParts, and a choice on the page comes back through ApplyToSelection, which
 * stores it with StoreToParts and has the site update the frame. m_frame is the frame being edited
 * and is null while no frame is selected.
 */
#include "CFrameSheet.h"

#include "CFrameInsertDialog.h"

#include "carddata/CTxFrameParts.h"

CFrameSheet::CFrameSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_page = new CFrameInsertDialog(this);
    AddPage(m_page);
    ResetDefaults();
    m_page->SetGroup(m_group);
}

CFrameSheet::~CFrameSheet() = default;

void CFrameSheet::ResetDefaults()
{
    m_group = 1;
    m_sample.clear();
    m_field = 0;
}

bool CFrameSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxFrameParts*>(part) != nullptr;
}

void CFrameSheet::OnInitDialog()
{
    if (!Site())
        return;
    if (auto* frame = dynamic_cast<CTxFrameParts*>(Site()->GetSelectedParts()))
        LoadFromParts(frame);
}

// The frame stays untouched while the page has no item chosen, since GetSelection then answers 0.
void CFrameSheet::StoreToParts(CTxParts* part)
{
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    int group = 0, field = 0, phoneKind = -1;
    std::string sample;
    if (!frame || !m_page->GetSelection(group, sample, field, phoneKind))
        return;
    m_group = group;
    m_sample = sample;
    m_field = field;
    frame->m_nGroup = group;
    frame->m_strMerged = sample;
    frame->m_nField = field;
    if (group == 2 || group == 4 || group == 6) {
        // English texts have no name alignment and none of the Japanese conversions.
        FrameTextStyle& s = frame->m_style;
        // Only the lowest bit is cleared; the other bits of nameAuto keep their values.
        s.nameAuto = std::int16_t(s.nameAuto & ~1);
        s.halfToFull = s.kanjiDigits = s.kanjiDigits2 = s.kanjiVerticalOnly = 0;
        s.useSeparatorWord = s.blockNumbersUpright = 0;
    }
    if (field == CTxFrameParts::kPhoneBookField && phoneKind >= 0)
        frame->m_barcode.m_qr.phoneBookForm = phoneKind;
}

void CFrameSheet::LoadFromParts(CTxParts* part)
{
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    if (!frame)
        return;
    m_frame = frame;
    m_group = frame->m_nGroup;
    m_sample = frame->m_strMerged;
    m_field = frame->m_nField;
    m_page->SetGroup(m_group);
    m_page->Refresh();
}

// m_frame is dropped when another part or nothing is selected, so that later choices are not
// stored in the old frame. Only an empty selection also resets the page.
void CFrameSheet::OnSelectionChanged(CTxParts* part)
{
    if (dynamic_cast<CTxFrameParts*>(part)) {
        LoadFromParts(part);
    } else if (part) {
        m_frame = nullptr;
    } else {
        m_frame = nullptr;
        ResetDefaults();
        m_page->SetGroup(1);
        m_page->Refresh();
    }
}

void CFrameSheet::ApplyToSelection(int)
{
    if (!m_frame || !Site())
        return;
    StoreToParts(m_frame);
    Site()->UpdateParts(m_frame, 0);
}

CTxParts* CFrameSheet::GetEditedParts()
{
    return m_frame;
}
