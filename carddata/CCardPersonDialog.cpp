/*
 * Shows the person records as rows with a tick column and turns the ticks into the records' print
 * flags. The choice lives in two places: m_ticks is what the rows show, and the flags in m_list, a
 * private copy of the store, follow it through ApplyTick. Opening reads the store again, copies
 * it, derives the ticks and then fills the table; OK applies all ticks, copies m_list back and
 * saves. The record editor works on a further copy, which replaces m_list when accepted. m_pStore
 * and m_multiPerson have to be set before the dialog is run or shown.
 */
#include "CCardPersonDialog.h"

#include "CFindStringDialog.h"
#include "CPersonDataDialog.h"
#include "CardRecordTransfer.h"
#include "platform/CWindowSaveSite.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTickWidth = 50;
constexpr int kColumnWidth = 75;

// The field positions shown as columns (the English postal codes are not offered).
const std::vector<int>& ShownPositions()
{
    // Built on the first call and kept, so headings and rows agree: entry c is shown in column c +
    // 1, after the tick column.
    static const std::vector<int> shown = [] {
        std::vector<int> out;
        for (int p = 0; p < kCardFieldCount; ++p) {
            const CardField& f = FieldPosition(p);
            if (CPersonDataList::IsFieldAvailable(f.category, f.language, f.index))
                out.push_back(p);
        }
        return out;
    }();
    return shown;
}

} // namespace

CCardPersonDialog::CCardPersonDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("名刺を作る人を指定"));
    auto* top = new QVBoxLayout(this);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("id%1").arg(IDC_LIST));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // Lets eventFilter take Enter in the list before it reaches the default button.
    m_table->installEventFilter(this);
    top->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("全部選択(&A)"), this);
    m_clear = new QPushButton(QStringLiteral("選択解除(&R)"), this);
    m_search = new QPushButton(QStringLiteral("検索(&S)"), this);
    m_editData = new QPushButton(QStringLiteral("名刺データ作成(&N)"), this);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // Without setAutoDefault(false) a focused button would become the default one, and Enter would
    // press it in place of OK.
    for (QPushButton* b : {m_selectAll, m_clear, m_search, m_editData})
        buttons->addWidget(b), b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    m_okButton->setDefault(true);
    top->addLayout(buttons);

    connect(m_selectAll, &QPushButton::clicked, this, &CCardPersonDialog::OnSelectAll);
    connect(m_clear, &QPushButton::clicked, this, &CCardPersonDialog::OnClearAll);
    connect(m_search, &QPushButton::clicked, this, &CCardPersonDialog::OnSearch);
    connect(m_editData, &QPushButton::clicked, this, &CCardPersonDialog::OnEditData);
    connect(m_okButton, &QPushButton::clicked, this, &CCardPersonDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { ToggleRow(row); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = m_table->currentRow();
        if (row >= 0 && row < m_list.GetCount())
            m_selection = row;
    });
    resize(760, 460);
}

CCardPersonDialog::~CCardPersonDialog() = default;

QWidget* CCardPersonDialog::Control(int id) const
{
    switch (id) {
    case IDC_LIST: return m_table;
    case IDC_SELECT_ALL: return m_selectAll;
    case IDC_CLEAR: return m_clear;
    case IDC_SEARCH: return m_search;
    case IDC_EDIT_DATA: return m_editData;
    case IDC_OK: return m_okButton;
    default: return nullptr;
    }
}

int CCardPersonDialog::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

// Answers m_result, which OnOk sets to 1, and not the code of QDialog. The set-up comes first, so
// the records are read before the window appears.
int CCardPersonDialog::exec()
{
    OnInitDialog();
    QDialog::exec();
    return m_result;
}

void CCardPersonDialog::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CCardPersonDialog::OnInitDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    m_result = 0;
    // From the records as they are on disk now (another copy of the program may have saved).
    if (m_pStore) {
        CWindowSaveSite site(this);
        m_pStore->ReadAgain(site);
        m_list.Copy(*m_pStore);
    }
    // Needs the copied records, and FillList below needs the ticks it makes.
    TickStoredChoice();
    m_selection = -1;

    const auto& shown = ShownPositions();
    m_table->setColumnCount(int(shown.size()) + 1);
    QStringList headers{ResString(42187)};
    for (int p : shown)
        headers << cp932::ToQString(FieldPositionLabel(p));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setColumnWidth(0, kTickWidth);
    for (int c = 1; c <= int(shown.size()); ++c)
        m_table->setColumnWidth(c, kColumnWidth);
    FillList();
    UpdateButtons();
}

void CCardPersonDialog::TickStoredChoice()
{
    // The rows start as the records keep the last choice, so that OK keeps it. One person is
    // ticked at most in one-person mode: the current person, else the first one marked.
    const int count = m_list.GetCount();
    m_ticks.assign(std::size_t(count), 0u);
    if (m_multiPerson) {
        for (int r = 0; r < count; ++r)
            m_ticks[std::size_t(r)] = m_list.IsSelected(r) ? 1u : 0u;
        return;
    }
    int row = m_list.GetCurrent();
    // Runs while no person is found: with no current person and flags on rows 2 and 5, row 2 is
    // ticked. The flag of row 5 stays in m_list until another tick or OK clears it.
    for (int r = 0; row < 0 && r < count; ++r)
        if (m_list.IsSelected(r))
            row = r;
    if (row >= 0 && row < count)
        m_ticks[std::size_t(row)] = 1u;
}

void CCardPersonDialog::FillList()
{
    const auto& shown = ShownPositions();
    m_table->clearContents();
    m_table->setRowCount(m_list.GetCount());
    for (int r = 0; r < m_list.GetCount(); ++r) {
        const CPersonRecord* record = m_list.GetRecord(r);
        // ShowTick writes into an existing item, so the tick cell is made first.
        m_table->setItem(r, 0, new QTableWidgetItem);
        for (int c = 0; c < int(shown.size()); ++c) {
            const std::string* s = FieldOf(*record, FieldPosition(shown[std::size_t(c)]));
            m_table->setItem(r, c + 1, new QTableWidgetItem(s ? cp932::ToQString(*s) : QString()));
        }
        ShowTick(r);
    }
}

void CCardPersonDialog::ShowTick(int row)
{
    if (auto* item = m_table->item(row, 0))
        item->setText(row < int(m_ticks.size()) && m_ticks[std::size_t(row)] ? QStringLiteral("  ◎")
                                                                             : QString());
}

void CCardPersonDialog::UpdateButtons()
{
    const bool anyTicked =
        std::any_of(m_ticks.begin(), m_ticks.end(), [](unsigned t) { return t; });
    const bool anyUnticked =
        std::any_of(m_ticks.begin(), m_ticks.end(), [](unsigned t) { return !t; });
    m_selectAll->setEnabled(m_multiPerson && anyUnticked);
    m_clear->setEnabled(anyTicked);
    m_search->setEnabled(m_list.GetCount() >= 2);
}

void CCardPersonDialog::ApplyTick(int row)
{
    const bool ticked = m_ticks[std::size_t(row)] != 0;
    // In one-person mode a ticked record that is already current keeps that mark; in other cases
    // ticking leaves no record current.
    const bool keepCurrent = !m_multiPerson && m_list.IsCurrent(row);
    // A ticked person is the one in hand: no other record stays current.
    if (ticked && !keepCurrent)
        m_list.SetCurrent(-1, FALSE);
    m_list.SetSelected(row, ticked ? TRUE : FALSE);
}

void CCardPersonDialog::ToggleRow(int row)
{
    // Enter in a list without a current row arrives here as -1.
    if (row < 0 || row >= m_list.GetCount())
        return;
    // Kept to redraw just the changed rows: in one-person mode, moving the tick from row 2 to row
    // 5 redraws these two.
    std::vector<unsigned> before = m_ticks;
    if (m_ticks[std::size_t(row)]) {
        m_ticks[std::size_t(row)] = 0;
    } else {
        if (!m_multiPerson) {
            std::fill(m_ticks.begin(), m_ticks.end(), 0u);
            // Row -1 stands for all records. The old person's flag must go too, since ApplyTick
            // below sets the flag of the new row alone.
            m_list.SetSelected(-1, FALSE, TRUE);
        }
        m_ticks[std::size_t(row)] = 1;
    }
    ApplyTick(row);
    for (int r = 0; r < int(m_ticks.size()); ++r)
        if (before[std::size_t(r)] != m_ticks[std::size_t(r)])
            ShowTick(r);
    UpdateButtons();
}

void CCardPersonDialog::OnSelectAll()
{
    if (!m_multiPerson)
        return;
    std::fill(m_ticks.begin(), m_ticks.end(), 1u);
    m_list.SetSelected(-1, TRUE);
    m_list.SetCurrent(-1, FALSE);
    for (int r = 0; r < m_list.GetCount(); ++r)
        ShowTick(r);
    UpdateButtons();
    m_okButton->setFocus();
}

void CCardPersonDialog::OnClearAll()
{
    std::fill(m_ticks.begin(), m_ticks.end(), 0u);
    m_list.SetSelected(-1, FALSE, TRUE);
    m_selection = -1;
    for (int r = 0; r < m_list.GetCount(); ++r)
        ShowTick(r);
    UpdateButtons();
    m_table->setFocus();
}

void CCardPersonDialog::OnSearch()
{
    if (m_list.GetCount() < 2)
        return;
    // The dialog is passed as parent and again as the row owner, through which the search can read
    // the current row and move it.
    CFindStringDialog dlg(this, &m_list, this);
    RunModal(dlg);
}

void CCardPersonDialog::SelectRow(int row)
{
    if (row < 0)
        return;
    // Set before the table is asked, so the row is remembered even when the table has no such row.
    m_selection = row;
    if (row >= m_table->rowCount())
        return;
    m_table->selectRow(row);
    m_table->setCurrentCell(row, 0);
    if (auto* item = m_table->item(row, 0))
        m_table->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CCardPersonDialog::OnEditData()
{
    CWindowSaveSite site(this);
    if (m_pStore)
        m_pStore->WarnIfUnopened(site);
    CPersonDataDialog editor(this);
    // The editor gets its own copy, so a cancelled edit leaves the records and ticks here
    // untouched.
    editor.m_list.Copy(m_list);
    editor.m_multiPerson = m_multiPerson;
    if (RunModal(editor) != QDialog::Accepted)
        return;
    m_list.Copy(editor.m_list);
    // The editor may have added or removed persons, so the ticks are sized and read anew before
    // the rows are filled.
    m_ticks.assign(std::size_t(m_list.GetCount()), 0u);
    for (int r = 0; r < m_list.GetCount(); ++r)
        m_ticks[std::size_t(r)] = m_list.IsSelected(r) ? 1u : 0u;
    m_selection = -1;
    FillList();
    UpdateButtons();
}

void CCardPersonDialog::OnOk()
{
    const bool anyTicked =
        std::any_of(m_ticks.begin(), m_ticks.end(), [](unsigned t) { return t; });
    // Going on with nobody ticked needs a Yes; any other answer keeps the dialog open.
    if ((m_list.GetCount() == 0 || !anyTicked) && AfxMessageBox(42202u, MB_YESNO) != IDYES)
        return;
    // Ticks set at opening may still differ from the flags in m_list, so all rows are applied and
    // not just the toggled ones.
    for (int r = 0; r < m_list.GetCount(); ++r)
        ApplyTick(r);
    if (m_pStore) {
        // The store takes the choice before the save, so it holds it even when saving fails; the
        // failure is shown and the dialog still closes with 1.
        m_pStore->Copy(m_list);
        CWindowSaveSite site(this);
        if (!m_pStore->Save(site))
            ShowMessageBox(m_pStore->SaveFailureText(), MB_OK, 42251);
    }
    m_result = 1;
    accept();
}

bool CCardPersonDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Returning true ends the key here, so Enter ticks the row and does not press OK.
            ToggleRow(m_table->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
