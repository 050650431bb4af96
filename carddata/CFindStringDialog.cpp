/*
 * Builds the search box and runs one search per click, in the direction of the button pressed. The
 * constructor loads the kept texts from the profile into m_history and the combo. OnSearch takes
 * the typed text, stores it in the history and the profile, searches the records from the owner's
 * current row, and hands a hit back to the owner through SelectRow. The owner's row is read anew
 * at each click, so a later search goes on from wherever the owner then stands.
 */
#include "CFindStringDialog.h"

#include "CardRecordTransfer.h"
#include "PersonRecordSearch.h"
#include "graphics/ComboHistory.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Config");

// The profile counts from 1 while m_history counts from 0, so index 0 is kept as "Find 1" and
// index 9 as "Find 10".
QString HistoryEntry(int i)
{
    return QStringLiteral("Find %1").arg(i + 1);
}

} // namespace

CFindStringDialog::CFindStringDialog(IPersonRowOwner* owner, const CPersonDataList* list,
                                     QWidget* parent)
    : QDialog(parent), m_owner(owner), m_list(list)
{
    setWindowTitle(QStringLiteral("文字列の検索"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* textLabel = new QLabel(QStringLiteral("検索する文字列(&N):"), this);
    grid->addWidget(textLabel, 0, 0);
    m_text = new QComboBox(this);
    textLabel->setBuddy(m_text);
    m_text->setEditable(true);
    m_text->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_text, 0, 1);
    auto* fieldLabel = new QLabel(QStringLiteral("検索する項目(&I):"), this);
    grid->addWidget(fieldLabel, 1, 0);
    m_field = new QComboBox(this);
    fieldLabel->setBuddy(m_field);
    m_field->addItem(QStringLiteral("＜全項目＞"));
    for (int p = 0; p < kCardFieldCount; ++p)
        m_field->addItem(cp932::ToQString(FieldPositionLabel(p)));
    m_field->setMaxVisibleItems(20);
    grid->addWidget(m_field, 1, 1);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    m_case = new QCheckBox(QStringLiteral("大/小文字を区別する(&S)"), this);
    m_case->setChecked(true);
    top->addWidget(m_case);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_upButton = new QPushButton(QStringLiteral("検索↑(&F)"), this);
    m_downButton = new QPushButton(QStringLiteral("検索↓(&B)"), this);
    m_downButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* help = new QPushButton(QStringLiteral("ヘルプ"), this);
    for (QPushButton* b : {m_upButton, m_downButton, cancel, help})
        bottom->addWidget(b);
    top->addLayout(bottom);
    connect(m_upButton, &QPushButton::clicked, this, [this] { OnSearch(true); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { OnSearch(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AttachDialogHelp(this, help, IDD);

    // Blank entries are skipped and the texts behind them move up: with only "Find 1" and "Find 3"
    // filled, m_history gets two items.
    for (int i = 0; i < kHistoryLimit; ++i) {
        // Older settings files hold the texts as Shift-JIS: they read the same way.
        const QString text = CProfile::GetProfileText(kSection, HistoryEntry(i));
        if (!text.isEmpty())
            m_history.push_back(text);
    }
    FillComboFromLists(m_text, m_history);
    m_text->setCurrentIndex(-1);
    m_text->setEditText(QString());
    resize(460, sizeHint().height());
}

CFindStringDialog::~CFindStringDialog() = default;

QWidget* CFindStringDialog::Control(int id) const
{
    switch (id) {
    case IDC_FIELD: return m_field;
    case IDC_CASE: return m_case;
    case IDC_TEXT: return m_text;
    case IDC_UP: return m_upButton;
    case IDC_DOWN: return m_downButton;
    default: return nullptr;
    }
}

void CFindStringDialog::OnSearch(bool upwards)
{
    // The text stays as typed, in the box and in the history.
    const QString typed = m_text->currentText();
    const std::string text = cp932::FromQString(typed);
    // Item 0 is the entry for all fields, which puts field position p at combo index p + 1. A
    // combo without a selection gives -1, taken here as all fields.
    const int field = std::max(0, m_field->currentIndex());
    const bool caseSensitive = m_case->isChecked();
    AddComboHistory(m_text, typed, m_history, kHistoryLimit);
    m_text->setEditText(typed);
    // All ten entries are written each time; those past the end of m_history are blanked so that
    // no older text stays behind. This comes before the search, so a text that finds nothing is
    // kept as well.
    for (int i = 0; i < kHistoryLimit; ++i)
        CProfile::WriteProfileText(kSection, HistoryEntry(i),
                                   i < int(m_history.size()) ? m_history[std::size_t(i)]
                                                             : QString());
    if (!m_owner || !m_list)
        return;
    const int current = m_owner->GetCurrentRow();
    if (text.empty()) {
        AfxMessageBox("検索する文字列を入力してください", MB_OK);
        return;
    }
    // The records are Shift-JIS text: a character it lacks is in none of them (where one was
    // given, the record holds the '?' it became), so such a text matches no record rather
    // than every '?'.
    const int found = cp932::CanEncode(typed)
        ? FindPersonRecord(*m_list, text, field, caseSensitive, current, upwards)
        : -1;
    // A text that cannot be encoded ends here with the same message as one without a match, and
    // the owner's row stays as it is.
    if (found < 0) {
        AfxMessageBox("データがありません。", MB_OK);
        return;
    }
    m_owner->SelectRow(found);
}
