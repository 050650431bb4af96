/*
 * Lets the user match the columns of a text file to the card fields and choose whether the import
 * adds to the present data or replaces it. The match is m_assign, indexed by field id and holding
 * a source column or -1; both lists are drawn from it. A preset may fill it at opening, the
 * buttons change it and redraw through FillLists, and OK stores it for the next import. Browsing
 * moves m_line to another record as a sample and leaves the assignment alone.
 */
#include "CCsvAssignDialog.h"

#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Q(const std::string& s)
{
    return cp932::ToQString(s);
}

} // namespace

CCsvAssignDialog::CCsvAssignDialog(const CsvSource& source, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    AttachDialogHelp(this, nullptr, IDD);
    // -1 marks a field without a column; 0 is a real column.
    m_assign.fill(-1);
    // A line ending in its separator has no empty last field: a file whose first lines leave
    // their last columns empty has those columns all the same.
    std::vector<std::string> fields;
    // The widest record counts: records of 3, 5 and 4 fields give 5 columns.
    for (const std::string& record : m_source.records)
        m_nColumns = std::max(m_nColumns, SplitCsvRecord(fields, record, m_source.separator));
    setWindowTitle(QStringLiteral("読み込み項目の割り当て"));

    auto* top = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("読み込むデータ"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("割り当て先項目"), this), 0, 2);
    m_sourceList = new QListWidget(this);
    m_sourceList->setObjectName(QStringLiteral("id%1").arg(IDC_SOURCE));
    m_targetList = new QListWidget(this);
    m_targetList->setObjectName(QStringLiteral("id%1").arg(IDC_TARGET));
    m_sourceList->setMinimumWidth(220);
    m_targetList->setMinimumWidth(300);
    lists->addWidget(m_sourceList, 1, 0);
    lists->addWidget(m_targetList, 1, 2);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    m_assignButton = new QPushButton(QStringLiteral("割り当て(&A)→"), this);
    m_unassignButton = new QPushButton(QStringLiteral("←解除(&D)"), this);
    m_clearButton = new QPushButton(QStringLiteral("全解除(&R)"), this);
    for (QPushButton* b : {m_assignButton, m_unassignButton, m_clearButton}) {
        b->setAutoDefault(false);
        middle->addWidget(b);
    }
    middle->addStretch();
    lists->addLayout(middle, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    top->addLayout(lists, 1);

    auto* browse = new QHBoxLayout;
    m_browser = new QScrollBar(Qt::Horizontal, this);
    m_browser->setSingleStep(1);
    m_browser->setPageStep(10);
    m_position = new QLabel(this);
    // Room for two six-digit numbers, so the scroll bar keeps its length while the text changes.
    m_position->setMinimumWidth(
        m_position->fontMetrics().horizontalAdvance(QStringLiteral("000000/000000")));
    browse->addWidget(m_browser, 1);
    browse->addWidget(m_position);
    top->addLayout(browse);

    auto* modeBox = new QGroupBox(this);
    auto* modeRow = new QHBoxLayout(modeBox);
    m_addMode = new QRadioButton(QStringLiteral("現在データに追加"), modeBox);
    m_replaceMode = new QRadioButton(QStringLiteral("現在データと置き換え"), modeBox);
    modeRow->addWidget(m_addMode);
    modeRow->addWidget(m_replaceMode);
    modeRow->addStretch();
    m_addMode->setChecked(true);
    top->addWidget(modeBox);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    bottom->addWidget(m_okButton);
    bottom->addWidget(cancel);
    top->addLayout(bottom);

    connect(m_assignButton, &QPushButton::clicked, this, &CCsvAssignDialog::OnAssign);
    connect(m_unassignButton, &QPushButton::clicked, this, &CCsvAssignDialog::OnUnassign);
    connect(m_clearButton, &QPushButton::clicked, this, &CCsvAssignDialog::OnClearAll);
    connect(m_okButton, &QPushButton::clicked, this, &CCsvAssignDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sourceList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_targetList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // ShowLine sets m_line first, so a value that is already shown does not fill the lists again.
    connect(m_browser, &QScrollBar::valueChanged, this, [this](int v) {
        if (v != m_line)
            ShowLine(v);
    });
    // The two radio buttons share a parent and exclude each other, so this one switching off means
    // replace (1).
    connect(m_addMode, &QRadioButton::toggled, this, [this](bool on) { m_mode = on ? 0 : 1; });
    resize(640, 520);
}

CCsvAssignDialog::~CCsvAssignDialog() = default;

QWidget* CCsvAssignDialog::Control(int id) const
{
    switch (id) {
    case IDC_ASSIGN: return m_assignButton;
    case IDC_UNASSIGN: return m_unassignButton;
    case IDC_CLEAR_ALL: return m_clearButton;
    case IDC_ADD_MODE: return m_addMode;
    case IDC_REPLACE_MODE: return m_replaceMode;
    case IDC_SOURCE: return m_sourceList;
    case IDC_TARGET: return m_targetList;
    case IDC_BROWSER: return m_browser;
    case IDC_POSITION: return m_position;
    case IDC_OK: return m_okButton;
    default: return nullptr;
    }
}

int CCsvAssignDialog::exec()
{
    // Runs ahead of the window, so the question about the preset comes before the dialog is seen.
    OnInitDialog();
    return QDialog::exec();
}

void CCsvAssignDialog::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CCsvAssignDialog::OnInitDialog()
{
    // exec and showEvent both come here; without the flag the preset would be asked for twice and
    // the assignment could be overwritten.
    if (m_initialized)
        return;
    m_initialized = true;
    const int count = int(m_source.records.size());
    m_browser->setRange(0, std::max(0, count - 1));
    const QString preset = CProgramFolder::FindFile(QString::fromLatin1(kPresetFileName));
    if (!preset.isEmpty() && AfxMessageBox(42208u, MB_YESNO) == IDYES) {
        const int loaded = LoadAssignPreset(preset, m_assign);
        // A result below 0 and a result of 0 have their own messages; in both cases the dialog
        // goes on with what m_assign holds.
        if (loaded < 0)
            AfxMessageBox(42195u, MB_OK);
        else if (loaded == 0)
            AfxMessageBox(42194u, MB_OK);
    }
    m_mode = 0;
    m_addMode->setChecked(true);
    ShowLine(0);
}

// Gives the columns in rising order, the order in which FillLists shows them, so a source row can
// be turned back into its column. With 4 columns and column 1 assigned the answer is 0, 2, 3, and
// source row 1 is column 2.
std::vector<int> CCsvAssignDialog::UnassignedColumns() const
{
    std::vector<int> out;
    for (int c = 0; c < m_nColumns; ++c)
        if (std::find(m_assign.begin(), m_assign.end(), c) == m_assign.end())
            out.push_back(c);
    return out;
}

void CCsvAssignDialog::ShowLine(int line)
{
    const int count = int(m_source.records.size());
    // Without records the upper bound is max(0, -1) = 0, so m_line stays 0 and the label shows
    // 0/0.
    m_line = std::clamp(line, 0, std::max(0, count - 1));
    if (m_browser->value() != m_line) {
        QSignalBlocker block(m_browser);
        m_browser->setValue(m_line);
    }
    m_position->setText(QStringLiteral("%1/%2").arg(count ? m_line + 1 : 0).arg(count));
    FillLists();
}

void CCsvAssignDialog::FillLists()
{
    // record and text may refer to this string, so it has to live as long as they are used.
    const std::string empty;
    const std::string& record =
        m_line < int(m_source.records.size()) ? m_source.records[std::size_t(m_line)] : empty;
    std::vector<std::string> fields;
    SplitCsvRecord(fields, record, m_source.separator);

    // Clearing a list drops its current row, so both rows are noted first and set again at the
    // end.
    const int sourceRow = m_sourceList->currentRow();
    const int targetRow = m_targetList->currentRow();
    m_sourceList->clear();
    for (int c : UnassignedColumns()) {
        const std::string& text = c < int(fields.size()) ? fields[std::size_t(c)] : empty;
        // A column that is empty in this line still needs a row to be picked by; column index 2
        // shows as number 3.
        m_sourceList->addItem(text.empty() ? QStringLiteral("** %1 レコード **").arg(c + 1)
                                           : Q(text));
    }
    // The preview of each line is split by that line's own separator.
    std::vector<std::string> preview;
    SplitCsvRecord(preview, record, record.find('\t') != std::string::npos ? '\t' : ',');
    m_targetList->clear();
    // Row number and field id are the same, which lets the other methods index m_assign by the
    // current row.
    for (int id = 0; id < kCardFieldCount; ++id) {
        const int c = m_assign[std::size_t(id)];
        const QString value = c >= 0 && c < int(preview.size()) ? Q(preview[std::size_t(c)])
                                                                : QStringLiteral("-----");
        m_targetList->addItem(Q(ImportFieldLabel(id)) + QStringLiteral(" : ") + value);
    }
    // The list is one shorter after an assignment: with the last of 3 rows chosen, min(2, 1) moves
    // to row 1. Elsewhere the row number stays, so the next column moves up into the choice.
    if (m_sourceList->count() > 0 && sourceRow >= 0)
        m_sourceList->setCurrentRow(std::min(sourceRow, m_sourceList->count() - 1));
    if (targetRow >= 0)
        m_targetList->setCurrentRow(targetRow);
    // Called even when no row was set again, as the assignment may have changed without a row
    // signal.
    UpdateButtons();
}

void CCsvAssignDialog::UpdateButtons()
{
    const int target = m_targetList->currentRow();
    const bool any = std::any_of(m_assign.begin(), m_assign.end(), [](int a) { return a >= 0; });
    m_assignButton->setEnabled(m_sourceList->currentRow() >= 0 && target >= 0);
    m_unassignButton->setEnabled(target >= 0 && target < kCardFieldCount &&
                                 m_assign[std::size_t(target)] >= 0);
    m_clearButton->setEnabled(any);
    m_okButton->setEnabled(any);
}

void CCsvAssignDialog::OnAssign()
{
    const int sourceRow = m_sourceList->currentRow();
    const int target = m_targetList->currentRow();
    if (sourceRow < 0 || target < 0 || target >= kCardFieldCount)
        return;
    const auto columns = UnassignedColumns();
    if (sourceRow >= int(columns.size()))
        return;
    // A column the field had before is overwritten and returns to the source list, unless another
    // field also holds it.
    m_assign[std::size_t(target)] = columns[std::size_t(sourceRow)];
    FillLists();
}

void CCsvAssignDialog::OnUnassign()
{
    const int target = m_targetList->currentRow();
    if (target < 0 || target >= kCardFieldCount)
        return;
    m_assign[std::size_t(target)] = -1;
    FillLists();
}

void CCsvAssignDialog::OnClearAll()
{
    m_assign.fill(-1);
    FillLists();
}

void CCsvAssignDialog::OnOk()
{
    // Repeats the condition of the OK button for a call that does not come through it: a beep, and
    // the dialog stays open.
    if (!std::any_of(m_assign.begin(), m_assign.end(), [](int a) { return a >= 0; })) {
        QApplication::beep();
        return;
    }
    m_mode = m_replaceMode->isChecked() ? 1 : 0;
    // The import goes ahead with this assignment even when it cannot be kept for the next one.
    const QString preset = CProgramFolder::UserFilePath(QString::fromLatin1(kPresetFileName));
    QString why;
    // The message shows the path and the reason from why; accept follows whether or not the file
    // was written.
    if (!SaveAssignPreset(preset, m_assign, &why))
        ShowMessageBox(QStringLiteral("割り付けを保存できませんでした\n%1\n%2").arg(preset, why),
                       MB_OK | MB_ICONEXCLAMATION);
    accept();
}
