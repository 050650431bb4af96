/*
 * Edits the size, the Japanese and alphanumeric faces and the bold, italic and underline bits of a
 * frame's text style. The constructor registers one field for each value; the fields are written
 * in that order, and the last one copies the Japanese font over the alphanumeric one when the
 * same-face flag is set. The faces and that flag live in m_face1, m_face2 and m_same, not in the
 * combo boxes, so a face missing on this machine survives an edit. Handlers update these members
 * and the dependent controls before calling ControlChanged.
 */
#include "CTextStylePage.h"

#include "CFontNameComboBox.h"
#include "CTextSheet.h"
#include "TextPageSupport.h"

#include "carddata/FrameTextStyle.h"
#include "model/CFontList.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <cmath>
#include <cstring>

using namespace textpage;

namespace {

// Bit in the face style values, beside 1 for bold and 2 for italic as passed to AddBitField.
constexpr int kUnderline = 4;

// The length is bounded by the array, so a name filling all 32 bytes without a terminating zero is
// still read within it.
QByteArray FaceBytes(const char (&face)[32])
{
    return QByteArray(face, int(strnlen(face, sizeof face)));
}

// Clears the whole array first so that no rest of a longer old name remains, then copies at most
// 31 bytes; the last byte stays zero.
void SetFace(char (&face)[32], const QByteArray& value)
{
    std::memset(face, 0, sizeof face);
    std::memcpy(face, value.constData(), std::min<std::size_t>(value.size(), sizeof face - 1));
}

} // namespace

CTextStylePage::CTextStylePage(CTextSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("文字"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);

    auto* sizeBox = new QGroupBox(QStringLiteral("文字サイズ(&S)"), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    m_modeGroup = new QButtonGroup(this);
    static const char* const kModes[3] = {"自動", "枠に合わせる", "指定"};
    for (int i = 0; i < 3; ++i) {
        m_mode[i] = new QRadioButton(QString::fromUtf8(kModes[i]), sizeBox);
        m_mode[i]->setObjectName(QStringLiteral("sizeMode%1").arg(i));
        m_modeGroup->addButton(m_mode[i], i);
        sizeGrid->addWidget(m_mode[i], i, 0);
    }
    m_sizeEdit = new QLineEdit(sizeBox);
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    m_sizeEdit->setMaximumWidth(56);
    SwitchAcceleratorsWithFocus(this, m_sizeEdit);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_sizeEdit);
    editRow->addWidget(new QLabel(QStringLiteral("pt"), sizeBox));
    sizeGrid->addLayout(editRow, 0, 1);
    m_sizeList = new QListWidget(sizeBox);
    m_sizeList->setObjectName(QStringLiteral("sizeList"));
    m_sizeList->setFixedSize(56, 64);
    FillFontSizeListBox(m_sizeList);
    sizeGrid->addWidget(m_sizeList, 1, 1, 2, 1);
    m_underline = new QCheckBox(QStringLiteral("下線(&U)"), sizeBox);
    m_underline->setObjectName(QStringLiteral("underline"));
    sizeGrid->addWidget(m_underline, 0, 2);
    grid->addWidget(sizeBox, 0, 0);

    // Builds one font group. The combo and check boxes are references to the member pointers, so
    // the lambda fills the members themselves; the name is a prefix, giving for example
    // japaneseFace and japaneseBold.
    auto faceRow = [&](const QString& title, CFontNameComboBox*& combo, QCheckBox*& bold,
                       QCheckBox*& italic, const QString& boldText, const QString& italicText,
                       const QString& name, int row) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QGridLayout(box);
        combo = new CFontNameComboBox(box);
        combo->setObjectName(name + QStringLiteral("Face"));
        combo->SetDroppedWidth(240);
        combo->SetItemHeight(18);
        bold = new QCheckBox(boldText, box);
        bold->setObjectName(name + QStringLiteral("Bold"));
        italic = new QCheckBox(italicText, box);
        italic->setObjectName(name + QStringLiteral("Italic"));
        l->addWidget(combo, 0, 0, 1, 2);
        l->addWidget(bold, 1, 0);
        l->addWidget(italic, 1, 1);
        grid->addWidget(box, row, 0);
    };
    faceRow(QStringLiteral("日本語用フォント(&J)"), m_face1Combo, m_bold1, m_italic1,
            QStringLiteral("太字(&T)"), QStringLiteral("斜体(&N)"), QStringLiteral("japanese"), 1);
    faceRow(QStringLiteral("英数字用フォント(&F)"), m_face2Combo, m_bold2, m_italic2,
            QStringLiteral("太字(&B)"), QStringLiteral("斜体(&I)"), QStringLiteral("alphanumeric"),
            2);

    // The face lists: Japanese faces; the alphanumeric list begins with the same-face entry.
    // Item 0 of the alphanumeric list always means "the same face as the Japanese font", also
    // on a machine without the default face (the entry is then a label alone).
    CDC* dc = GetScreenDC();
    m_face1Combo->BuildFontList(dc);
    m_face1Combo->FillList(CFontNameComboBox::kJapaneseFaces, QString());
    m_face2Combo->BuildFontList(dc);
    m_face2Combo->FillList(CFontNameComboBox::kOtherFaces, ResString(42110));
    // ShowFace2 and OnFace2Chosen depend on index 0 being the same-face entry. Without this
    // insertion the first real face would be taken for it.
    if (!m_face2Combo->HasDefault())
        m_face2Combo->insertItem(0, ResString(42110), -1);

    // ---- Fields, in the order they are written ----
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(int(s->sizeMode)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->sizeMode = std::int16_t(v.toInt());
              },
              [this](const QVariant& v) {
                  ShowRadio(m_modeGroup, v);
                  // The list selection and the enabled state both depend on the mode, so they
                  // follow after the radio is set.
                  FollowSizeText();
                  UpdateEnabling();
              },
              [this]() { return TakeRadio(m_modeGroup); }, QVariant(0)});
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(int(s->fontSize)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->fontSize = std::int16_t(v.toInt());
              },
              [this](const QVariant& v) {
                  const QSignalBlocker block(m_sizeEdit);
                  m_sizeEdit->setText(v.isValid() ? SizeText(v.toInt()) : QString());
                  FollowSizeText();
              },
              [this]() -> QVariant {
                  // Sizes are stored in tenths of a point, the starting value 140 being 14 pt.
                  // Text that is no usable size gives an invalid value rather than a number.
                  const int size = ParseSize(m_sizeEdit->text());
                  return size > 0 ? QVariant(size) : QVariant();
              },
              QVariant(140)});
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(FaceBytes(s->face1)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      SetFace(s->face1, v.toByteArray());
              },
              [this](const QVariant& v) {
                  // The face is kept here and handed back from here. Reading it from the combo box
                  // would lose a face that is not in the list.
                  m_face1 = v;
                  ShowFace1();
              },
              [this]() { return m_face1; },
              QVariant(QByteArray::fromStdString(CTextSheet::DefaultFace()))});
    AddBitField(m_bold1, 1, 1);
    AddBitField(m_italic1, 2, 1);
    AddBitField(m_underline, kUnderline, 3);
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(FaceBytes(s->face2)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      SetFace(s->face2, v.toByteArray());
              },
              [this](const QVariant& v) {
                  m_face2 = v;
                  ShowFace2();
              },
              [this]() { return m_face2; },
              QVariant(QByteArray::fromStdString(CTextSheet::DefaultFace()))});
    AddBitField(m_bold2, 1, 2);
    AddBitField(m_italic2, 2, 2);
    // Last: with the flag set the alphanumeric font is the Japanese one.
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(s->singleUsesFace1 & 1) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (!s)
                      return;
                  // Only bit 0 is the flag and the other bits are kept: 6 becomes 7 when it is set
                  // and 6 again when it is cleared.
                  s->singleUsesFace1 = std::int16_t(v.toInt() ? (s->singleUsesFace1 | 1)
                                                              : (s->singleUsesFace1 & ~1));
                  // Replaces what the earlier fields wrote to the alphanumeric font, including the
                  // underline bit. Run before the Japanese face and style fields, it would copy
                  // their old values. The copy uses the frame's own Japanese font, so frames with
                  // different fonts each keep theirs.
                  if (s->singleUsesFace1 & 1) {
                      std::memcpy(s->face2, s->face1, sizeof s->face2);
                      s->face2Style = s->face1Style;
                  }
              },
              [this](const QVariant& v) {
                  m_same = v;
                  ShowFace2();
                  UpdateEnabling();
              },
              [this]() { return m_same; }, QVariant(1)});

    // ---- Handlers ----
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this] { OnModeChosen(); });
    // textEdited reports typing but not setText, so showing a loaded size does not come back as an
    // edit.
    connect(m_sizeEdit, &QLineEdit::textEdited, this, [this] { OnSizeTyped(); });
    connect(m_sizeList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnSizeListChosen(m_sizeList->row(item)); });
    connect(m_underline, &QCheckBox::clicked, this, [this] {
        SettleCheck(m_underline);
        ControlChanged();
    });
    for (QCheckBox* box : {m_bold1, m_italic1}) {
        connect(box, &QCheckBox::clicked, this, [this, box] {
            SettleCheck(box);
            // While the alphanumeric font follows the Japanese one its check boxes are disabled,
            // so they have to be updated from here.
            if (SameFace()) {
                ShowCheck(m_bold2, TakeCheck(m_bold1));
                ShowCheck(m_italic2, TakeCheck(m_italic1));
            }
            ControlChanged();
        });
    }
    for (QCheckBox* box : {m_bold2, m_italic2}) {
        connect(box, &QCheckBox::clicked, this, [this, box] {
            SettleCheck(box);
            ControlChanged();
        });
    }
    connect(m_face1Combo, &QComboBox::activated, this, [this](int i) { OnFace1Chosen(i); });
    connect(m_face2Combo, &QComboBox::activated, this, [this](int i) { OnFace2Chosen(i); });
}

// Adds a field for a single style bit. The value which works as a mask, so 3 writes both records.
// Other bits are preserved: a style of 5 with italic (2) switched on becomes 7, and with underline
// (4) then switched off becomes 3. The lambdas capture by value because they outlive this call.
void CTextStylePage::AddBitField(QCheckBox* box, int bit, int which)
{
    // which: 1 the Japanese record, 2 the alphanumeric one, 3 both (read from the Japanese).
    AddField({[bit, which](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (!s)
                      return {};
                  const int bits = which == 2 ? s->face2Style : s->face1Style;
                  return QVariant((bits & bit) ? 1 : 0);
              },
              [bit, which](CTxParts* p, const QVariant& v) {
                  FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (!s)
                      return;
                  auto set = [&](std::int16_t& bits) {
                      bits = std::int16_t(v.toInt() ? (bits | bit) : (bits & ~bit));
                  };
                  if (which & 1)
                      set(s->face1Style);
                  if (which & 2)
                      set(s->face2Style);
              },
              [box](const QVariant& v) { ShowCheck(box, v); }, [box]() { return TakeCheck(box); },
              QVariant(0)});
}

// Writes tenths of a point without a needless decimal: 140 gives "14" and 105 gives "10.5". The
// whole form is also what FollowSizeText can find in the list.
QString CTextStylePage::SizeText(int size)
{
    if (size % 10 == 0)
        return QString::number(size / 10);
    return QString::asprintf("%-.1f", size * 0.1);
}

// Returns tenths of a point, or -1 for text that is no number or lies outside 1.0 to 999.0.
// Further decimals are cut, not rounded: "10.59" gives 105. The small addend keeps a product just
// below a whole number from losing a tenth. The negated range test also turns away NaN, which
// fails both comparisons.
int CTextStylePage::ParseSize(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v >= 1.0 && v <= 999.0))
        return -1;
    return int(std::trunc(v * 10.0 + 1e-9));
}

// Gives -1 when no radio is checked, which callers treat like any mode other than a set size.
int CTextStylePage::Mode() const
{
    return m_modeGroup->checkedId();
}

// Sets both fonts to one face without reporting a change, so nothing is applied to frames. Before
// the page is created only the members are set.
void CTextStylePage::SetFaces(const QByteArray& face)
{
    m_face1 = face;
    m_face2 = face;
    if (IsCreated()) {
        ShowFace1();
        ShowFace2();
    }
}

// Selects the face in the list, or no entry when it is not found or there is no valid face. Only
// the first case sets a placeholder, which the combo box displays while no entry is current.
void CTextStylePage::ShowFace1()
{
    const QSignalBlocker block(m_face1Combo);
    const int i =
        m_face1.isValid() ? m_face1Combo->FindFace(m_face1.toByteArray().toStdString()) : -1;
    m_face1Combo->setCurrentIndex(i);
    // A face the machine does not have stays the frame's face: its name is shown greyed.
    m_face1Combo->setPlaceholderText(i < 0 && m_face1.isValid()
                                         ? cp932::ToQString(m_face1.toByteArray().toStdString())
                                         : QString());
}

// Equal names select item 0 even if the flag is off; otherwise the face is looked up in the list.
// If that finds nothing and the flag is on, item 0 is used as well, so a placeholder appears only
// for a separate face that is not listed.
void CTextStylePage::ShowFace2()
{
    const QSignalBlocker block(m_face2Combo);
    int i = -1;
    if (m_face2.isValid()) {
        if (m_face1.isValid() && m_face1 == m_face2)
            i = 0; // the same face as the Japanese font
        else
            i = m_face2Combo->FindFace(m_face2.toByteArray().toStdString());
    }
    if (i < 0 && SameFace())
        i = 0;
    m_face2Combo->setCurrentIndex(i);
    m_face2Combo->setPlaceholderText(i < 0 && m_face2.isValid()
                                         ? cp932::ToQString(m_face2.toByteArray().toStdString())
                                         : QString());
}

// Selects the list entry matching the edit text. Only whole numbers can match: "014" is read as 14
// and finds "14", while "10.5" clears the selection. Signals are blocked during the selection
// change.
void CTextStylePage::FollowSizeText()
{
    const QString text = m_sizeEdit->text().trimmed();
    bool whole = false;
    const int value = text.toInt(&whole);
    int found = -1;
    if (whole) {
        const auto items = m_sizeList->findItems(QString::number(value), Qt::MatchExactly);
        if (!items.isEmpty()) {
            found = m_sizeList->row(items.first());
            m_sizeList->scrollToItem(items.first(), QAbstractItemView::PositionAtTop);
        }
    }
    const QSignalBlocker block(m_sizeList);
    // An edited frame in another mode does not take its size from the list, so no entry is marked.
    // With no frame edited the match stays visible.
    if (Mode() != FrameTextStyle::kSetSize && m_sheet && m_sheet->EditedFrame())
        found = -1;
    m_sizeList->setCurrentRow(found);
    if (found < 0)
        m_sizeList->clearSelection();
}

// The size controls are usable with a set size, and also when no frame is edited, whatever the
// mode. The alphanumeric bold and italic boxes are locked while that font follows the Japanese
// one.
void CTextStylePage::UpdateEnabling()
{
    const bool sizeOn = !m_sheet || !m_sheet->EditedFrame() || Mode() == FrameTextStyle::kSetSize;
    m_sizeEdit->setEnabled(sizeOn);
    m_sizeList->setEnabled(sizeOn);
    m_bold2->setEnabled(!SameFace());
    m_italic2->setEnabled(!SameFace());
}

void CTextStylePage::OnModeChosen()
{
    FollowSizeText();
    UpdateEnabling();
    ControlChanged();
}

// Runs on each keystroke, so a usable intermediate text is applied at once: typing "12" applies 1
// pt and then 12 pt. Empty or unusable text leaves the last applied size in place.
void CTextStylePage::OnSizeTyped()
{
    if (m_sizeEdit->text().trimmed().isEmpty() || ParseSize(m_sizeEdit->text()) < 0)
        return;
    FollowSizeText();
    ControlChanged();
}

// Takes the same path as typing. OnSizeTyped is called directly because setText does not emit
// textEdited.
void CTextStylePage::OnSizeListChosen(int row)
{
    if (row < 0 || row >= m_sizeList->count())
        return;
    m_sizeEdit->setText(m_sizeList->item(row)->text());
    OnSizeTyped();
}

// An entry without a face name changes nothing. The alphanumeric face follows when it is tied to
// the Japanese one, and its combo box is refreshed to match.
void CTextStylePage::OnFace1Chosen(int index)
{
    const char* face = m_face1Combo->GetFaceName(index);
    if (!face)
        return;
    m_face1 = QByteArray(face);
    m_face1Combo->setPlaceholderText(QString());
    if (SameFace()) {
        m_face2 = m_face1;
        ShowFace2();
    }
    UpdateEnabling();
    ControlChanged();
}

// Item 0 ties the alphanumeric font to the Japanese one and copies face, bold and italic to the
// page. Another item stores its own face and clears the flag, which unlocks bold and italic.
void CTextStylePage::OnFace2Chosen(int index)
{
    if (index == 0) {
        m_same = 1;
        m_face2 = m_face1;
        ShowCheck(m_bold2, TakeCheck(m_bold1));
        ShowCheck(m_italic2, TakeCheck(m_italic1));
    } else {
        const char* face = m_face2Combo->GetFaceName(index);
        // Leaves before the flag or the face is touched, so an entry without a face name keeps the
        // present choice.
        if (!face)
            return;
        m_face2 = QByteArray(face);
        m_same = 0;
    }
    m_face2Combo->setPlaceholderText(QString());
    UpdateEnabling();
    ControlChanged();
}
