/*
 * Edits direction, spacing, alignment, line position and the character conversions of text frames.
 * The constructor builds the controls and registers a field for each, translating between the
 * stored number and what the control shows. User actions go through handlers that first settle
 * boxes depending on each other, then call ControlChanged, and for the name, full-width and kanji
 * boxes finally UpdateEnabling. UpdateEnabling derives what may be used from the sheet's item
 * group and field kind together with the current ticks, and it can itself move the alignment away
 * from a choice that is no longer allowed.
 */
#include "CTextFramePage.h"

#include "CTextSheet.h"
#include "TextPageSupport.h"

#include "carddata/CTxFrameParts.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace textpage;

namespace {

using IntMember = std::int32_t FrameTextStyle::*;

} // namespace

CTextFramePage::CTextFramePage(CTextSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("文字枠"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);

    // Numbers the buttons in the order of the texts. These ids are the values the radio fields
    // carry, and UpdateEnabling relies on alignment 3 being the justified one, so reordering the
    // texts changes what is stored.
    auto radios = [this](QGroupBox* box, QBoxLayout* l, QButtonGroup*& group, QRadioButton** out,
                         std::initializer_list<const char*> texts, const QString& name) {
        group = new QButtonGroup(this);
        int i = 0;
        for (const char* t : texts) {
            out[i] = new QRadioButton(QString::fromUtf8(t), box);
            out[i]->setObjectName(name + QString::number(i));
            group->addButton(out[i], i);
            l->addWidget(out[i]);
            ++i;
        }
    };

    auto* spacingBox = new QGroupBox(QStringLiteral("方向と間隔(point)"), this);
    auto* spacingLayout = new QVBoxLayout(spacingBox);
    radios(spacingBox, spacingLayout, m_directionGroup, m_direction, {"横書き(&Y)", "縦書き(&T)"},
           QStringLiteral("direction"));
    auto spacingRow = [&](const QString& label, QSpinBox*& box, const QString& name) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, spacingBox));
        box = MakeSpacing(name);
        row->addWidget(box);
        spacingLayout->addLayout(row);
    };
    spacingRow(QStringLiteral("文字間"), m_charSpacing, QStringLiteral("charSpacing"));
    spacingRow(QStringLiteral("行間"), m_lineSpacing, QStringLiteral("lineSpacing"));
    grid->addWidget(spacingBox, 0, 0);

    auto* alignBox = new QGroupBox(QStringLiteral("文字揃え"), this);
    radios(alignBox, new QVBoxLayout(alignBox), m_alignGroup, m_align,
           {"左寄せ", "中央合わせ", "右寄せ", "均等割付"}, QStringLiteral("align"));
    grid->addWidget(alignBox, 0, 1);
    auto* lineBox = new QGroupBox(QStringLiteral("行の位置"), this);
    radios(lineBox, new QHBoxLayout(lineBox), m_lineGroup, m_line,
           {"上詰め", "中央合わせ", "下詰め"}, QStringLiteral("linePosition"));
    grid->addWidget(lineBox, 1, 0, 1, 2);

    auto* optionBox = new QGroupBox(QStringLiteral("変換"), this);
    auto* options = new QGridLayout(optionBox);
    // The indent mirrors the dependencies in UpdateEnabling: the boxes at 16 need the full-width
    // box, and the one at 32 needs the kanji box as well.
    auto check = [&](QCheckBox*& box, const char* text, const QString& name, int row, int indent) {
        box = new QCheckBox(QString::fromUtf8(text), optionBox);
        box->setObjectName(name);
        auto* l = new QHBoxLayout;
        l->addSpacing(indent);
        l->addWidget(box);
        options->addLayout(l, row, 0);
    };
    check(m_nameAuto, "名前の文字を自動配置する", QStringLiteral("nameAuto"), 0, 0);
    check(m_fullWidth, "半角文字を全角文字にする", QStringLiteral("fullWidth"), 1, 0);
    check(m_kanji, "数字を漢数字にする", QStringLiteral("kanjiDigits"), 2, 16);
    check(m_verticalOnly, "縦書き時のみ", QStringLiteral("verticalOnly"), 3, 32);
    check(m_house, "地番数値を横書きにする", QStringLiteral("houseNumbers"), 4, 16);
    grid->addWidget(optionBox, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // ---- Fields ----
    // Radio fields hold the radio's number; map/unmap convert to and from the stored value.
    auto radioField = [this](QButtonGroup* group, IntMember member, int (*map)(int),
                             int (*unmap)(int), int def) {
        AddField({[member, map](CTxParts* p) -> QVariant {
                      const FrameTextStyle* s = CTextSheet::StyleOf(p);
                      return s ? QVariant(map(s->*member)) : QVariant();
                  },
                  [member, unmap](CTxParts* p, const QVariant& v) {
                      if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                          s->*member = unmap(v.toInt());
                  },
                  [group](const QVariant& v) { ShowRadio(group, v); },
                  [group]() { return TakeRadio(group); }, QVariant(def)});
    };
    // Radio 0 is horizontal and stores 1; any stored value other than 1 shows as vertical, and
    // radio 1 stores 0.
    radioField(
        m_directionGroup, &FrameTextStyle::horizontal, [](int v) { return v == 1 ? 0 : 1; },
        [](int r) { return r == 0 ? 1 : 0; }, 0);
    radioField(
        m_alignGroup, &FrameTextStyle::alignment, [](int v) { return v; }, [](int r) { return r; },
        0);
    // The stored order runs opposite to the radios: 2 is the top and shows as radio 0, 0 is the
    // bottom and shows as radio 2. The mapping is its own inverse, so both directions use 2 - x.
    radioField(
        m_lineGroup, &FrameTextStyle::linePosition, [](int v) { return 2 - v; },
        [](int r) { return 2 - r; }, 1);
    auto spacingField = [this](QSpinBox* box, std::int16_t FrameTextStyle::*member) {
        AddField({[member](CTxParts* p) -> QVariant {
                      const FrameTextStyle* s = CTextSheet::StyleOf(p);
                      return s ? QVariant(int(s->*member)) : QVariant();
                  },
                  [member](CTxParts* p, const QVariant& v) {
                      // The limits match the range of the spin boxes and keep the value well
                      // within 16 bits.
                      if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                          s->*member = std::int16_t(std::clamp(v.toInt(), -100, 100));
                  },
                  [box](const QVariant& v) { ShowSpin(box, v); }, [box]() { return TakeSpin(box); },
                  QVariant(10)});
    };
    spacingField(m_charSpacing, &FrameTextStyle::charSpacing);
    spacingField(m_lineSpacing, &FrameTextStyle::lineSpacing);
    // Only bit 0 of nameAuto belongs to this box and the other bits are kept: a stored 6 becomes 7
    // when ticked and returns to 6 when unticked.
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(s->nameAuto & 1) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->nameAuto =
                          std::int16_t(v.toInt() ? (s->nameAuto | 1) : (s->nameAuto & ~1));
              },
              [this](const QVariant& v) { ShowCheck(m_nameAuto, v); },
              [this]() { return TakeCheck(m_nameAuto); }, QVariant(0)});
    // Any non-zero stored value shows as ticked, while ticking stores exactly 1. With house set, a
    // frame with both blockNumbersUpright and kanjiDigits set shows the box unticked, in line with
    // the two excluding each other on the page.
    auto checkField = [this](QCheckBox* box, IntMember member, bool house) {
        AddField({[member, house](CTxParts* p) -> QVariant {
                      const FrameTextStyle* s = CTextSheet::StyleOf(p);
                      if (!s)
                          return {};
                      // House numbers show ticked only while kanji numerals are off.
                      return QVariant((s->*member && !(house && s->kanjiDigits)) ? 1 : 0);
                  },
                  [member](CTxParts* p, const QVariant& v) {
                      if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                          s->*member = v.toInt() ? 1 : 0;
                  },
                  [box](const QVariant& v) { ShowCheck(box, v); },
                  [box]() { return TakeCheck(box); }, QVariant(0)});
    };
    checkField(m_fullWidth, &FrameTextStyle::halfToFull, false);
    checkField(m_kanji, &FrameTextStyle::kanjiDigits, false);
    checkField(m_verticalOnly, &FrameTextStyle::kanjiVerticalOnly, false);
    checkField(m_house, &FrameTextStyle::blockNumbersUpright, true);

    // ---- Handlers: a radio applies only when its value changed ----
    for (QButtonGroup* g : {m_directionGroup, m_alignGroup, m_lineGroup})
        connect(g, &QButtonGroup::idToggled, this, [this, g](int, bool on) {
            // A change of radio toggles two buttons, the old one off and the new one on; only the
            // second is acted on, so the change is applied once.
            if (!on)
                return;
            // No separate apply is asked for here, because the ControlChanged below follows at
            // once and covers a fallback to left alignment too.
            if (g == m_alignGroup)
                UpdateEnabling(false);
            ControlChanged();
        });
    for (QSpinBox* box : {m_charSpacing, m_lineSpacing})
        connect(box, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    // clicked is not emitted when a box is set from code, so a handler that changes another box
    // does not set off that box's handler.
    connect(m_nameAuto, &QCheckBox::clicked, this, [this] { OnNameAuto(); });
    connect(m_fullWidth, &QCheckBox::clicked, this, [this] { OnFullWidth(); });
    connect(m_kanji, &QCheckBox::clicked, this, [this] { OnKanji(); });
    for (QCheckBox* box : {m_verticalOnly, m_house})
        connect(box, &QCheckBox::clicked, this, [this, box] {
            SettleCheck(box);
            ControlChanged();
        });
}

QSpinBox* CTextFramePage::MakeSpacing(const QString& name)
{
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(-100, 100);
    // A typed value beyond the range becomes the nearest end when the box loses the focus.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setMinimumWidth(56);
    SwitchAcceleratorsWithFocus(this, box);
    return box;
}

// The full-width box takes over the state of the name box, ticked or unticked. UpdateEnabling
// comes last because it reads both boxes; if it then has to drop justified alignment, it applies
// that as a second change.
void CTextFramePage::OnNameAuto()
{
    SettleCheck(m_nameAuto);
    ShowCheck(m_fullWidth, TakeCheck(m_nameAuto));
    ControlChanged();
    UpdateEnabling();
}

// Turning full-width on starts with the house number box cleared. Turning it off leaves the
// dependent ticks as they are and only disables their boxes.
void CTextFramePage::OnFullWidth()
{
    SettleCheck(m_fullWidth);
    if (m_fullWidth->isChecked())
        ShowCheck(m_house, 0);
    ControlChanged();
    UpdateEnabling();
}

// Kanji digits and horizontal house numbers exclude each other, so ticking this clears the house
// box, including one in the partially checked state of differing frames.
void CTextFramePage::OnKanji()
{
    SettleCheck(m_kanji);
    if (m_kanji->isChecked() && m_house->checkState() != Qt::Unchecked)
        ShowCheck(m_house, 0);
    ControlChanged();
    UpdateEnabling();
}

// Works out every enabled state afresh from the sheet and the ticks, so it can be called at any
// time. In group 1 with field code 3, full-width ticked and kanji not, the full-width, kanji and
// house boxes are enabled and the vertical-only box is not. fallBack tells whether a forced change
// of alignment is applied here or left to the caller.
void CTextFramePage::UpdateEnabling(bool fallBack)
{
    // Without a sheet both numbers are 0, which disables all the conversion boxes and leaves line
    // spacing enabled.
    const int group = m_sheet ? m_sheet->ItemGroup() : 0;
    const int code = m_sheet ? m_sheet->FieldKindCode() : 0;
    const bool japanese = group == 1 || group == 3 || group == 5;
    const bool name = code == 2;
    const bool address = code == 3 || code == 4;
    // Codes outside 0 to 9 fall into none of the three classes, so their conversion boxes stay
    // disabled.
    const bool other = code == 0 || code == 1 || (code >= 5 && code <= 9);
    // A partially checked box counts as not ticked here and in the next two tests.
    const bool autoName = m_nameAuto->checkState() == Qt::Checked;
    const bool full = m_fullWidth->checkState() == Qt::Checked;
    const bool kanji = m_kanji->checkState() == Qt::Checked;

    // Automatic placement of a name rules out justified alignment, and through the same flag
    // character spacing.
    const bool justify = !(japanese && name && autoName);
    m_align[3]->setEnabled(justify);
    const CTxFrameParts* frame = m_sheet ? m_sheet->EditedFrame() : nullptr;
    // Character spacing also needs an alignment other than justified and, when a single frame is
    // being edited, a character width of exactly 100 percent.
    m_charSpacing->setEnabled(justify && m_alignGroup->checkedId() != 3 &&
                              (!frame || frame->m_style.widthPercent == 100.0));
    m_lineSpacing->setEnabled(group == 0);
    m_nameAuto->setEnabled(japanese && name);
    // For a name field, automatic placement locks this box in the state that OnNameAuto gave it.
    m_fullWidth->setEnabled(japanese && (other || address || (name && !autoName)));
    m_kanji->setEnabled(japanese && (other || address) && full);
    m_house->setEnabled(japanese && address && full && !kanji);
    m_verticalOnly->setEnabled(japanese && (other || address) && full && kanji);

    // The justified radio has just been disabled, so it cannot remain the choice; left alignment,
    // id 0, takes its place.
    if (japanese && name && autoName && m_alignGroup->checkedId() == 3) {
        ShowRadio(m_alignGroup, 0);
        if (fallBack)
            ControlChanged();
    }
}
