/*
 * Edits the stamp record that the sheet owns. A user's change goes from the control's handler into
 * the record, then to the preview and through NotifyOwner to the sheet. Refresh goes the other way
 * and fills the controls from the record. Both directions share m_loading and m_initialised:
 * handlers ask Acting first, so that filling the controls is not taken for the user's input.
 * Nothing is loaded or stored until the first showEvent.
 */
#include "CStampDialog.h"

#include "CColorButton.h"
#include "CStampPreview.h"
#include "CStampSheet.h"

#include "graphics/SjisString.h"
#include "model/CFontList.h"
#include "platform/CImeHelper.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/Profile.h"
#include "platform/UnencodableNotice.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>

namespace {

// The installed faces that hold Japanese characters, listed once.
const std::vector<std::string>& JapaneseFaces()
{
    static std::vector<std::string> faces;
    static std::once_flag once;
    // The list stays for the life of the program, so a font installed meanwhile does not appear in
    // it.
    std::call_once(once, [] {
        CFontList list;
        list.Enumerate(nullptr);
        list.Sort(TRUE);
        for (int i = 0; i < list.GetCount(); ++i) {
            const ENUMLOGFONT* f = list.GetAt(i);
            if (f && f->elfLogFont.lfCharSet == SHIFTJIS_CHARSET)
                faces.push_back(CFontList::FaceName(*f));
        }
    });
    return faces;
}

QString Sj(const std::string& s)
{
    return cp932::ToQString(s);
}

} // namespace

// Builds the controls and connects them, but loads no values; that waits for the first showEvent.
// The sheet must not be null, since the handlers use it unchecked.
CStampDialog::CStampDialog(CStampSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("印鑑の設定"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);

    grid->addWidget(new QLabel(QStringLiteral("氏名／会社名(&N)"), this), 0, 0, 1, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("stampText"));
    // Tab moves to the next control instead of going into the name.
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(44);
    m_text->installEventFilter(this);
    if (CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("Ime"), 1) != 0)
        m_ime = std::make_unique<CImeHelper>(m_text, 0, 1);
    grid->addWidget(m_text, 1, 0, 1, 2);

    auto* fontRow = new QHBoxLayout;
    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("stampFace"));
    // The item data keeps the face name in the record's own bytes, so LoadControls can find it and
    // OnFaceChanged can store it without converting back.
    for (const std::string& face : JapaneseFaces())
        m_face->addItem(Sj(face), QByteArray::fromStdString(face));
    m_face->setMinimumContentsLength(8);
    m_face->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("stampSize"));
    // Sizes missing from the list can be typed; OnSizeText judges them.
    m_size->setEditable(true);
    FillFontSizeCombo(m_size);
    m_size->setFixedWidth(56);
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("stampColor"));
    m_color->setFixedSize(m_color->sizeHint());
    fontRow->addWidget(m_face, 1);
    fontRow->addWidget(m_size);
    fontRow->addWidget(m_color);
    grid->addLayout(fontRow, 2, 0, 1, 2);

    auto* left = new QVBoxLayout;
    auto* dirBox = new QGroupBox(QStringLiteral("方向"), this);
    auto* dirLayout = new QHBoxLayout(dirBox);
    auto* shapeBox = new QGroupBox(QStringLiteral("形"), this);
    auto* shapeLayout = new QHBoxLayout(shapeBox);
    const char* const dirNames[2] = {"縦書き", "横書き"};
    const char* const shapeNames[2] = {"円印", "角印"};
    auto* dirGroup = new QButtonGroup(this);
    auto* shapeGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_direction[i] = new QRadioButton(QString::fromUtf8(dirNames[i]), dirBox);
        m_direction[i]->setObjectName(QStringLiteral("stampDirection%1").arg(i));
        dirGroup->addButton(m_direction[i], i);
        dirLayout->addWidget(m_direction[i]);
        m_shape[i] = new QRadioButton(QString::fromUtf8(shapeNames[i]), shapeBox);
        m_shape[i]->setObjectName(QStringLiteral("stampShape%1").arg(i));
        shapeGroup->addButton(m_shape[i], i);
        shapeLayout->addWidget(m_shape[i]);
    }
    left->addWidget(dirBox);
    left->addWidget(shapeBox);
    auto* styleRow = new QHBoxLayout;
    m_bold = new QCheckBox(QStringLiteral("太字"), this);
    m_bold->setObjectName(QStringLiteral("stampBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_italic->setObjectName(QStringLiteral("stampItalic"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    left->addLayout(styleRow);
    grid->addLayout(left, 3, 0);

    m_preview = new CStampPreview(this, this);
    m_preview->setFixedSize(110, 110);
    grid->addWidget(m_preview, 3, 1, Qt::AlignTop | Qt::AlignRight);

    m_thick = new QCheckBox(QStringLiteral("太枠にする(&T)"), this);
    m_thick->setObjectName(QStringLiteral("stampThick"));
    m_inverted = new QCheckBox(QStringLiteral("色を反転する(&I)"), this);
    m_inverted->setObjectName(QStringLiteral("stampInverted"));
    m_transparent = new QCheckBox(QStringLiteral("背景を透明にする(&B)"), this);
    m_transparent->setObjectName(QStringLiteral("stampTransparent"));
    grid->addWidget(m_thick, 4, 0, 1, 2);
    grid->addWidget(m_inverted, 5, 0, 1, 2);
    grid->addWidget(m_transparent, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);

    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
    // activated comes only from the user, whereas textChanged and currentTextChanged also fire
    // when the program sets the text, which is why m_loading is needed.
    connect(m_face, &QComboBox::activated, this, [this] { OnFaceChanged(); });
    connect(m_size, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { OnSizeText(t); });
    connect(m_color, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (!Acting() || c == m_sheet->Record().color)
            return;
        m_sheet->Record().color = c;
        Apply();
    });
    for (int i = 0; i < 2; ++i) {
        // The button's index is itself the value stored; clicking the one already chosen applies
        // nothing.
        connect(m_direction[i], &QRadioButton::clicked, this, [this, i] {
            if (!Acting() || m_sheet->Record().direction == WORD(i))
                return;
            m_sheet->Record().direction = WORD(i);
            Apply();
        });
        connect(m_shape[i], &QRadioButton::clicked, this, [this, i] {
            if (!Acting() || m_sheet->Record().shape == WORD(i))
                return;
            m_sheet->Record().shape = WORD(i);
            Apply();
        });
    }
    connect(m_bold, &QCheckBox::clicked, this, [this](bool on) {
        if (Acting()) {
            SetStyleBit(StampRecord::kBold, on);
            Apply();
        }
    });
    connect(m_italic, &QCheckBox::clicked, this, [this](bool on) {
        if (Acting()) {
            SetStyleBit(StampRecord::kItalic, on);
            Apply();
        }
    });
    connect(m_thick, &QCheckBox::clicked, this, [this](bool on) {
        if (Acting()) {
            m_sheet->Record().thickFrame = on ? 1 : 0;
            Apply();
        }
    });
    connect(m_inverted, &QCheckBox::clicked, this, [this](bool on) {
        if (!Acting())
            return;
        m_sheet->Record().inverted = on ? 1 : 0;
        // Must come before Apply, so that the record goes out with its transparent bit already
        // cleared.
        UpdateTransparentOption();
        Apply();
    });
    connect(m_transparent, &QCheckBox::clicked, this, [this](bool on) {
        if (Acting()) {
            SetStyleBit(StampRecord::kTransparent, on);
            // Only the owner is told; the preview, which is drawn on white, is not repainted.
            NotifyOwner();
        }
    });
}

CStampDialog::~CStampDialog() = default;

QString CStampDialog::SizeText(int size)
{
    if (size % 10 == 0)
        return QString::number(size / 10);
    return QString::asprintf("%.1f", size * 0.1);
}

int CStampDialog::ParseSize(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Tenths of a point, truncated (a hair added so that "2.3" gives 23).
    const double tenths = std::floor(v * 10 + 1e-6);
    // The range is tested while the value is still a double, so a huge number never gets cast.
    // "0.9" gives 9 and is refused, "1" gives 10 and is taken.
    return tenths >= 10 && tenths <= 9990 ? int(tenths) : 0;
}

std::string CStampDialog::TypedText(const QString& typed)
{
    QString text = typed;
    // Reduced to LF first; otherwise an existing CR LF would become CR CR LF. Each line break
    // counts two bytes towards the limit.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::string sjis = cp932::FromQString(text);
    std::size_t n = 0;
    while (n < sjis.size()) {
        const std::size_t next = n + cp932::CharLength(sjis, n);
        // With 127 bytes taken, a two-byte character would end at 129, so the text stops at 127
        // rather than keep half a character.
        if (next > kMaxTextBytes)
            break;
        n = next;
    }
    return sjis.substr(0, n);
}

bool CStampDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Names are typed in full-width hiragana; the user's input state comes back afterwards.
    if (watched == m_text && m_ime) {
        if (event->type() == QEvent::FocusIn) {
            // Saved before the mode is changed, or RestoreState would bring back the mode set
            // here. The event itself still goes on to the base class.
            m_ime->SaveState();
            m_ime->SetConversionMode(2, 1, m_text, 0);
        } else if (event->type() == QEvent::FocusOut) {
            m_ime->RestoreState();
        }
    }
    return CTxPropertyPage::eventFilter(watched, event);
}

// Guards the handlers that write to the record: true only once the page has been loaded, while no
// load is running and while the page is visible.
bool CStampDialog::Acting() const
{
    return m_initialised && !m_loading && isVisible();
}

void CStampDialog::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_initialised)
        return;
    // Set before the call, since Refresh does nothing without it. Later shows keep the controls as
    // they are.
    m_initialised = true;
    Refresh();
}

void CStampDialog::SetStyleBit(int bit, bool on)
{
    WORD& style = m_sheet->Record().style;
    style = on ? WORD(style | bit) : WORD(style & ~bit);
}

// Expects m_loading to be set, as Refresh does, because changing the size box fires OnSizeText.
// SetExisting only stores its flag; it takes effect here.
void CStampDialog::LoadControls()
{
    const StampRecord& r = m_sheet->Record();
    // A face that is not in the list gives index -1, which leaves the combo box without a
    // selection.
    m_face->setCurrentIndex(m_face->findData(QByteArray::fromStdString(r.Face())));
    const QString size = SizeText(r.size);
    const int item = m_size->findText(size);
    if (item >= 0)
        m_size->setCurrentIndex(item);
    else
        m_size->setEditText(size);
    // A new stamp has no size to set: the box is emptied and disabled. Loading also writes to the
    // sheet here, resetting its box to the square kNewBoxSize.
    if (!m_existing) {
        m_size->setCurrentIndex(-1);
        m_size->setEditText(QString());
        m_sheet->BoxSize() = DPoint{CStampSheet::kNewBoxSize, CStampSheet::kNewBoxSize};
    }
    m_size->setEnabled(m_existing);
    m_italic->setChecked(r.style & StampRecord::kItalic);
    m_bold->setChecked(r.style & StampRecord::kBold);
    m_direction[r.direction == StampRecord::kVertical ? 0 : 1]->setChecked(true);
    m_shape[r.shape == StampRecord::kSquareSeal ? 1 : 0]->setChecked(true);
    m_color->SetColor(r.color);
    m_thick->setChecked(r.thickFrame != 0);
    m_inverted->setChecked(r.inverted != 0);
    m_transparent->setChecked(r.style & StampRecord::kTransparent);
}

// Also changes the record, not just the box. Switching the inversion off enables the box again but
// does not bring back the cleared transparent bit.
bool CStampDialog::UpdateTransparentOption()
{
    if (m_sheet->Record().inverted) {
        SetStyleBit(StampRecord::kTransparent, false);
        // Called both from Refresh, with m_loading already true, and from the click handler, with
        // it false, so the earlier value is put back instead of plain false.
        const bool was = m_loading;
        m_loading = true;
        m_transparent->setChecked(false);
        m_loading = was;
        m_transparent->setEnabled(false);
        return false;
    }
    m_transparent->setEnabled(true);
    return true;
}

void CStampDialog::Refresh()
{
    if (!m_initialised)
        return;
    m_loading = true;
    const QString text =
        Sj(m_sheet->Record().Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // setPlainText resets the caret and the undo history, so it is skipped when the text is
    // already the same.
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
    LoadControls();
    UpdateTransparentOption();
    m_loading = false;
    m_preview->update();
}

// Takes only text and face, as the other controls write to the record when they are used. It does
// not apply anything to the selection.
int CStampDialog::StoreValues()
{
    if (!m_initialised)
        return 0;
    StampRecord& r = m_sheet->Record();
    r.SetText(TypedText(m_text->toPlainText()));
    const QByteArray face = m_face->currentData().toByteArray();
    // With no face selected the data is empty, and the name comes from the string table.
    r.SetFace(face.isEmpty() ? LoadResString(42048) : face.toStdString());
    return 1;
}

void CStampDialog::OnTextChanged()
{
    // The record keeps the text in CP932: what the user types is told about before it goes in.
    const QString typed = m_text->toPlainText();
    if (Acting()) {
        // A seal shows every character full width.
        std::string seal = TypedText(typed);
        SjisToFullWidth(seal);
        TellUnencodable(QStringLiteral("氏名／会社名"), m_typedText, typed, Sj(seal));
    }
    // Updated even while loading, so that text put in by Refresh counts as seen and is not
    // reported as newly typed.
    m_typedText = typed;
    if (!Acting())
        return;
    const std::string text = TypedText(m_text->toPlainText());
    // A text beyond the box's limit is cut back in the box too.
    const QString kept = Sj(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // For example, 65 two-byte characters make 130 bytes; 64 are kept and the box is rewritten.
    if (kept != m_text->toPlainText()) {
        // setPlainText calls this method again. With m_loading set, that inner call only updates
        // m_typedText and returns.
        m_loading = true;
        m_text->setPlainText(kept);
        // setPlainText puts the caret at the start, where further typing would go in before the
        // name.
        QTextCursor end = m_text->textCursor();
        end.movePosition(QTextCursor::End);
        m_text->setTextCursor(end);
        m_loading = false;
    }
    // Typing past the limit at the end leaves the stored bytes unchanged, so nothing is applied.
    if (text == m_sheet->Record().Text())
        return;
    m_sheet->Record().SetText(text);
    Apply();
}

void CStampDialog::OnFaceChanged()
{
    if (!Acting())
        return;
    const QByteArray face = m_face->currentData().toByteArray();
    if (face.isEmpty())
        return;
    m_sheet->Record().SetFace(face.toStdString());
    Apply();
}

// Runs at each keystroke: typing "12" applies 10 and then 120. An empty or refused text leaves the
// record's last size in force.
void CStampDialog::OnSizeText(const QString& text)
{
    if (!Acting())
        return;
    const int size = ParseSize(text);
    if (!size)
        return;
    m_sheet->Record().size = WORD(size);
    Apply();
}

void CStampDialog::Apply()
{
    m_preview->update();
    NotifyOwner();
}

void CStampDialog::NotifyOwner()
{
    m_sheet->ApplyToSelection(0);
}
