/*
 * Connects the selected text frames with the pages and the panel's text box. A selection loads the
 * frame's style, field and text and refreshes the pages; an edit goes through ApplyToSelection,
 * which stores into each edited frame and then tells the site what to redo. The flag m_textValid
 * decides whether the working text may be written, so a style change on frames with different
 * texts leaves those texts alone.
 */
#include "CTextSheet.h"

#include "CBlockEffectPage.h"

#include "CTextDecoPage.h"
#include "CTextFramePage.h"
#include "CTextShadowPage.h"
#include "CTextStylePage.h"
#include "CViewText.h"

#include "carddata/CTxFrameParts.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "res/StringTable.h"

namespace {

// Frame text keeps CR LF line ends; the text box uses LF.
std::string ToFrameText(const QString& text)
{
    QString t = text;
    // Reducing to LF first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\nc" ends as
    // "a\r\nb\r\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return cp932::FromQString(t);
}

QString FromFrameText(const std::string& text)
{
    QString t = cp932::ToQString(text);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

// The text a frame shows in the text box: its own text, or its field's merged value.
QString ShownText(const CTxFrameParts* f)
{
    return FromFrameText(f->m_nGroup == 0 ? f->m_strOwnText : f->m_strMerged);
}

} // namespace

CTextSheet::CTextSheet(CViewText* panel, QWidget* parent) : CTxPropertySheet(parent), m_panel(panel)
{
    m_style = new CTextStylePage(this);
    m_frame = new CTextFramePage(this);
    m_deco = new CTextDecoPage(this);
    m_shadow = new CTextShadowPage(this);
    AddPage(m_style);
    AddPage(m_frame);
    AddPage(m_deco);
    AddPage(m_shadow);
    AddPage(new CBlockEffectPage);
    // Needs the pages created above, since it sets and refreshes them through their pointers.
    SetDefaults();
}

CTxFrameParts* CTextSheet::FrameOf(CTxParts* part)
{
    auto* f = dynamic_cast<CTxFrameParts*>(part);
    return f && !f->IsImageKind() ? f : nullptr;
}

FrameTextStyle* CTextSheet::StyleOf(CTxParts* part)
{
    CTxFrameParts* f = FrameOf(part);
    return f ? &f->m_style : nullptr;
}

std::string CTextSheet::DefaultFace()
{
    std::string face = CProfile::GetProfileString(
        QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"), LoadResString(42047));
    // The style's face arrays hold 32 bytes, so 31 remain beside the terminating zero.
    if (face.size() > 31)
        face.resize(31);
    return face;
}

// Translates group and field into the arguments of GetFieldKind; even groups from 2 to 6 set the
// english flag. Group 2 with field 2 asks for (-1, 1, 0), group 4 with field 3 for (0, 1, 3).
int CTextSheet::GetFieldKindCode(int group, int fieldIndex)
{
    int category = -2;
    int index = fieldIndex;
    if ((group == 1 || group == 2) && fieldIndex == 2) {
        category = -1;
        index = 0;
    } else if (group == 3 || group == 4) {
        category = 0;
    } else if (group == 5 || group == 6) {
        category = 1;
    }
    const int english = (group == 2 || group == 4 || group == 6) ? 1 : 0;
    return CPersonDataList::GetFieldKind(category, english, index);
}

// With a set size, a change from 140 to 160 gives 1, as does entering that mode. In the other
// modes only a mode change counts and gives 2; a different size alone gives 0.
int CTextSheet::ChangeCode(int mode0, int size0, int mode1, int size1)
{
    if (mode1 == FrameTextStyle::kSetSize)
        return (mode0 != FrameTextStyle::kSetSize || size1 != size0) ? 1 : 0;
    return mode1 != mode0 ? 2 : 0;
}

CTxFrameParts* CTextSheet::EditedFrame() const
{
    return EditedParts().empty() ? nullptr : FrameOf(EditedParts().front());
}

void CTextSheet::SetDefaults()
{
    m_group = 0;
    m_fieldKind = 0;
    m_text.clear();
    m_textValid = true;
    ResetToDefaults();
    // The style page took its starting face when it was built; this reads the setting again.
    m_style->SetFaces(QByteArray::fromStdString(DefaultFace()));
    RefreshPages();
    if (m_panel)
        m_panel->SetPanelText(m_text);
}

void CTextSheet::RefreshPages()
{
    m_style->UpdateEnabling();
    // False keeps a mere refresh from altering the alignment and applying it to the frames.
    m_frame->UpdateEnabling(false);
    m_deco->ReloadGradient();
    m_deco->ShowKindControls();
    m_shadow->UpdateEnabling();
}

void CTextSheet::OnSelectionChanged(CTxParts* part)
{
    if (!part)
        SetDefaults();
    else
        CTxPropertySheet::OnSelectionChanged(part);
}

void CTextSheet::LoadFromParts(CTxParts* part)
{
    CTxFrameParts* frame = FrameOf(part);
    if (!frame)
        return;
    m_group = frame->m_nGroup;
    m_fieldKind = GetFieldKindCode(frame->m_nGroup, frame->m_nField);
    CTxPropertySheet::LoadFromParts(part);
    // The text: the edited frames' common text; none while they differ.
    m_text = ShownText(frame);
    m_textValid = true;
    // One differing frame is enough to empty the working text and bar it from being stored.
    for (CTxParts* p : EditedParts())
        if (CTxFrameParts* f = FrameOf(p); f && ShownText(f) != m_text) {
            m_text.clear();
            m_textValid = false;
            break;
        }
    RefreshPages();
    if (m_panel)
        m_panel->SetPanelText(m_text);
}

void CTextSheet::StoreToParts(CTxParts* part)
{
    CTxFrameParts* frame = FrameOf(part);
    if (!frame)
        return;
    if (m_panel)
        m_text = m_panel->GetPanelText();
    CTxPropertySheet::StoreToParts(part);
    // Only a frame with its own text takes the text; a bound frame shows its field.
    if (frame->m_nGroup == 0 && m_textValid)
        frame->m_strOwnText = ToFrameText(m_text);
}

void CTextSheet::ApplyToSelection(int)
{
    if (EditedParts().empty() || !Site())
        return;
    // Undo must be saved before the first frame is changed.
    Site()->SaveUndo();
    std::vector<std::pair<CTxParts*, int>> updates;
    for (CTxParts* part : EditedParts()) {
        CTxFrameParts* frame = FrameOf(part);
        if (!frame)
            continue;
        // Taken before StoreToParts overwrites them, as ChangeCode compares old with new.
        const int mode0 = frame->m_style.sizeMode, size0 = frame->m_style.fontSize;
        StoreToParts(part);
        updates.emplace_back(
            part, ChangeCode(mode0, size0, frame->m_style.sizeMode, frame->m_style.fontSize));
    }
    // Updates start only after all the frames have been stored.
    for (const auto& [part, code] : updates)
        Site()->UpdateParts(part, code);
}

// Typing makes the text valid again, so frames that differed before all receive it if they have
// their own text.
void CTextSheet::OnTextTyped(const QString& text)
{
    m_text = text;
    m_textValid = true;
    ApplyToSelection(0);
}
