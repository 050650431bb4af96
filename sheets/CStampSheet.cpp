/*
 * Keeps working copies of a stamp's record, text box size and block effect, and carries them to
 * and from the selected CTxStampParts. Loading also stores the stamp in m_editedStamp, and a
 * change is applied through that pointer, so it reaches the stamp loaded last. A selected part of
 * another type clears the pointer but leaves the values; an empty selection brings back the
 * defaults as well.
 */
#include "CStampSheet.h"

#include "CBlockEffectPage.h"

#include "CStampDialog.h"

#include "res/StringTable.h"
#include "text/CTxStampParts.h"

CStampSheet::CStampSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_page = new CStampDialog(this);
    AddPage(m_page);
    AddPage(new CBlockEffectPage);
    ResetDefaults();
}

CStampSheet::~CStampSheet() = default;

void CStampSheet::ResetDefaults()
{
    m_record = StampRecord{};
    m_record.SetText(cp932::FromUtf8("印鑑"));
    m_record.SetFace(LoadResString(42047));
    m_record.size = 140;
    // Red sits in the low byte, so 255 is pure red; the size above counts tenths of a point, 140
    // being 14 pt.
    m_record.color = 255;
    m_record.direction = StampRecord::kVertical;
    m_record.shape = StampRecord::kRoundSeal;
    m_effect = BlockEffectStyle{};
    m_effect.options = BlockEffectStyle::kAllSides;
}

bool CStampSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxStampParts*>(part) != nullptr;
}

void CStampSheet::OnInitDialog()
{
    if (!Site())
        return;
    if (auto* stamp = dynamic_cast<CTxStampParts*>(Site()->GetSelectedParts())) {
        m_page->SetExisting(true);
        LoadFromParts(stamp);
    }
}

void CStampSheet::StoreToParts(CTxParts* part)
{
    auto* stamp = dynamic_cast<CTxStampParts*>(part);
    if (!stamp)
        return;
    // Must come before the copies below, so that what the page stores in the working record still
    // reaches the stamp.
    m_page->StoreValues();
    stamp->Record() = m_record;
    stamp->SetTextBoxSize(m_boxSize);
    stamp->SetBlockEffect(m_effect);
    // The block-effect page's values (transparency, edge blur) where it has them.
    CTxPropertySheet::StoreToParts(part);
}

void CStampSheet::LoadFromParts(CTxParts* part)
{
    auto* stamp = dynamic_cast<CTxStampParts*>(part);
    if (!stamp)
        return;
    m_editedStamp = stamp;
    m_record = stamp->GetRecord();
    m_boxSize = stamp->GetTextBoxSize();
    m_effect = stamp->GetBlockEffect();
    LoadWorking({stamp});
    m_page->Refresh();
}

void CStampSheet::OnSelectionChanged(CTxParts* part)
{
    if (auto* stamp = dynamic_cast<CTxStampParts*>(part)) {
        m_page->SetExisting(true);
        LoadFromParts(stamp);
    } else if (part) {
        // The page keeps its values; the next change reaches no part.
        m_editedStamp = nullptr;
        m_page->SetExisting(false);
    } else {
        m_editedStamp = nullptr;
        ResetToDefaults();
        ResetDefaults();
        m_page->SetExisting(false);
        m_page->Refresh();
    }
}

void CStampSheet::ApplyToSelection(int)
{
    if (!m_editedStamp || !Site())
        return;
    // The undo state is taken before StoreToParts alters the stamp.
    Site()->SaveUndo();
    StoreToParts(m_editedStamp);
    Site()->UpdateParts(m_editedStamp, 0);
}
