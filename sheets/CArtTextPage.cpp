/*
 * Carries the text, font, size, style and character direction between the Qt controls and the
 * sheet's shared working record. LoadValues fills the controls with m_loading raised, so the
 * signals this sets off are not taken for edits by the user. An edit goes the other way: its
 * handler checks the input, writes the record and calls Commit, which has the sheet apply it;
 * text, font and size changes are measured first. Size input that cannot be used is dropped
 * silently while typing, and CanLeave checks the box again before the page is left.
 */
#include "CArtTextPage.h"

#include "CArtSheet.h"
#include "CFontNameComboBox.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/UnencodableNotice.h"
#include "res/StringTable.h"
#include "text/CArtShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

CArtTextPage::CArtTextPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("アートテキスト")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* form = new QFormLayout(this);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("artText"));
    form->addRow(QStringLiteral("文字(&T)"), m_edit);
    m_font = new CFontNameComboBox;
    m_font->setObjectName(QStringLiteral("artFont"));
    m_font->SetDroppedWidth(240);
    m_font->SetItemHeight(18);
    m_font->BuildFontList(GetScreenDC());
    m_font->FillList(CFontNameComboBox::kAllFaces, QString());
    form->addRow(QStringLiteral("フォント(&F)"), m_font);
    m_size = new QComboBox;
    m_size->setObjectName(QStringLiteral("artSize"));
    m_size->setEditable(true);
    for (int pt : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(pt));
    form->addRow(QStringLiteral("サイズ(pt)"), m_size);
    auto* style = new QGroupBox(QStringLiteral("スタイル"));
    auto* styleRow = new QHBoxLayout(style);
    m_bold = new QCheckBox(QStringLiteral("太字(&B)"));
    m_italic = new QCheckBox(QStringLiteral("斜体(&I)"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    form->addRow(style);
    m_direction = new QGroupBox(QStringLiteral("文字の向き(&D)"));
    auto* dirRow = new QHBoxLayout(m_direction);
    m_standard = new QRadioButton(QStringLiteral("標準"));
    m_upright = new QRadioButton(QStringLiteral("正立"));
    dirRow->addWidget(m_standard);
    dirRow->addWidget(m_upright);
    form->addRow(m_direction);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(m_font, &QComboBox::activated, this, [this](int i) { OnFontChosen(i); });
    connect(m_size, &QComboBox::textActivated, this, [this](const QString& t) { OnSizeText(t); });
    // Typing calls OnSizeText on each keystroke, but text changes on a hidden page are dropped.
    // Picking an item can raise this signal as well as textActivated; the later call then finds
    // the size already stored and returns.
    connect(m_size, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (isVisible())
            OnSizeText(t);
    });
    connect(m_bold, &QCheckBox::clicked, this, [this] { OnStyle(); });
    connect(m_italic, &QCheckBox::clicked, this, [this] { OnStyle(); });
    connect(m_standard, &QRadioButton::clicked, this, [this] { OnDirection(); });
    connect(m_upright, &QRadioButton::clicked, this, [this] { OnDirection(); });
}

// Gives the sheet's own record, not a copy, so a write through it is at once what the other pages
// read.
ArtTextSettings& CArtTextPage::S()
{
    return m_sheet->Settings();
}

void CArtTextPage::LoadValues()
{
    m_loading = true;
    const ArtTextSettings& s = S();
    const QString text = cp932::ToQString(s.Text());
    // Setting equal text again would move the cursor to the end and drop the undo history of the
    // box.
    if (m_edit->text() != text)
        m_edit->setText(text);
    // strnlen stops at the field's length, so a name that fills it without a terminating null is
    // still read correctly.
    const std::string face(s.faceName, strnlen(s.faceName, ArtTextSettings::kFaceBytes));
    m_font->setCurrentIndex(m_font->FindFace(face));
    // A face missing from the list is still shown by name, as plain edit text.
    if (m_font->currentIndex() < 0)
        m_font->setEditText(cp932::ToQString(face));
    const QString size = QString::asprintf("%.1f", s.size10pt * 0.1);
    int item = -1;
    // The item is found by whole points: 105 gives "10.5", which starts with "10." and picks item
    // 10. The added dot keeps item 7 from matching "72.0".
    for (int i = 0; i < m_size->count() && item < 0; ++i)
        if (size.startsWith(m_size->itemText(i) + QLatin1Char('.')))
            item = i;
    m_size->setCurrentIndex(item);
    // Has to follow setCurrentIndex, which puts the item's own text into the box: "10" instead of
    // "10.5".
    m_size->setEditText(size);
    m_bold->setChecked(s.styleBits & 1);
    m_italic->setChecked(s.styleBits & 2);
    (s.uprightChars ? m_upright : m_standard)->setChecked(true);
    m_size->setEnabled(s.engineMode != 1);
    m_direction->setVisible(s.engineMode != 1);
    m_loading = false;
}

void CArtTextPage::Measure()
{
    ArtTextSettings& s = S();
    CArtShared shared(CArtSheet::kLayoutScale);
    if (CDC* dc = GetScreenDC())
        shared.GetGlyphMetrics(*dc, s);
}

void CArtTextPage::Commit()
{
    m_sheet->ApplyToSelection(0);
}

void CArtTextPage::OnTextChanged()
{
    // The record keeps the text in CP932: what the user types is told about before it goes in.
    const QString typed = m_edit->text();
    if (!m_loading)
        TellUnencodable(QStringLiteral("文字"), m_typedText, typed);
    // Also updated while loading, so that loaded text counts as seen and is not reported at the
    // next keystroke.
    m_typedText = typed;
    if (m_loading)
        return;
    std::string bytes = cp932::FromQString(m_edit->text());
    ArtTextSettings& s = S();
    s.SetText(bytes); // cut to 64 bytes on a character boundary
    if (bytes.size() > size_t(ArtTextSettings::kMaxTextBytes)) {
        // The box takes no more than the record holds.
        m_loading = true;
        // setText puts the cursor at the end, so its position is read first and then restored
        // within the shortened text. Forty double-byte characters, 80 bytes, come back as 32. The
        // nested call of this handler stops at m_loading.
        const int pos = m_edit->cursorPosition();
        m_edit->setText(cp932::ToQString(s.Text()));
        m_edit->setCursorPosition(std::min(pos, int(m_edit->text().size())));
        m_loading = false;
    }
    Measure();
    // Emptying the box deletes the art text being edited; with none edited, only the working
    // record becomes empty.
    if (s.textBytes == 0 && m_sheet->EditedArtText())
        m_sheet->OnTextErased();
    Commit();
}

void CArtTextPage::OnFontChosen(int index)
{
    if (m_loading)
        return;
    const char* face = m_font->GetFaceName(index);
    if (!face || !*face)
        return;
    ArtTextSettings& s = S();
    // Choosing the present face again stops here, so it adds no undo step.
    if (std::strncmp(face, s.faceName, ArtTextSettings::kFaceBytes) == 0)
        return;
    std::memset(s.faceName, 0, sizeof s.faceName);
    // Copies at most kFaceBytes - 1 bytes into the cleared field, which leaves the terminating
    // null in place.
    std::strncpy(s.faceName, face, ArtTextSettings::kFaceBytes - 1);
    Measure();
    Commit();
}

void CArtTextPage::OnSizeText(const QString& text)
{
    if (m_loading)
        return;
    bool ok = false;
    const double pt = text.trimmed().toDouble(&ok);
    if (!ok)
        return;
    // Tenths of a point, with further digits cut off: "10.55" gives 105. Typing "12" passes
    // through 10 and then 120, and both are applied.
    const int value = int(std::int16_t(int(pt * 10.0)));
    if (value < 10 || value > 9990 || value == S().size10pt)
        return;
    S().size10pt = WORD(value);
    Measure();
    Commit();
}

void CArtTextPage::OnStyle()
{
    if (m_loading)
        return;
    // Bit 1 is bold and bit 2 italic; the other bits of the byte are kept.
    BYTE& bits = S().styleBits;
    bits = BYTE(m_bold->isChecked() ? bits | 1 : bits & ~1);
    bits = BYTE(m_italic->isChecked() ? bits | 2 : bits & ~2);
    Commit();
}

void CArtTextPage::OnDirection()
{
    if (m_loading || !isVisible())
        return;
    S().uprightChars = m_upright->isChecked() ? 1 : 0;
    Commit();
}

int CArtTextPage::IsEditFocused() const
{
    return m_edit->hasFocus() || m_size->hasFocus() ||
            (m_size->lineEdit() && m_size->lineEdit()->hasFocus())
        ? 1
        : 0;
}

bool CArtTextPage::CanLeave()
{
    const QString text = m_size->currentText().trimmed();
    if (text.isEmpty()) {
        AfxMessageBox(42008u, MB_OK);
        m_size->setFocus();
        return false;
    }
    // Text that is not a number converts to 0 and is refused by the range check below.
    const int value = int(text.toDouble() * 10.0);
    if (value < 10 || value > 9990) {
        AfxMessageBox(QString::asprintf(ResStringUtf8(42009), 1, 999), MB_OK);
        m_size->setFocus();
        return false;
    }
    return true;
}
