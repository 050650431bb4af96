/*
 * Keeps one print mark per record in m_marks, shows marks and fields as table rows, and writes
 * them to the document with the persons mode and the copies per person. User changes alter
 * m_marks, the mode or the copies and end in StoreToDocument; LoadFromDocument brings the values
 * back the other way. Row numbers are record indexes, so they hold only while the store's read
 * count equals m_nStoreReads. The actions that change marks compare the two first and reload the
 * rows when they differ.
 */
#include "CViewSelectPerson.h"

#include "carddata/CFindStringDialog.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr UINT kNobodyChosen = 42204;
constexpr int kMarkWidth = 50;
constexpr int kFieldWidth = 75;

bool AnyMarked(const std::vector<int>& marks)
{
    return std::any_of(marks.begin(), marks.end(), [](int m) { return m != 0; });
}

} // namespace

// Built once, on the first call, and shared by all panels. Entry i is shown in table column i + 1,
// because column 0 holds the mark.
const std::vector<CPersonSelectPanel::Column>& CPersonSelectPanel::Columns()
{
    static const std::vector<Column> columns = [] {
        std::vector<Column> out;
        for (int category : {CPersonDataList::kNames, CPersonDataList::kExtra,
                             CPersonDataList::kPersonal, CPersonDataList::kCompany}) {
            // The kExtra category is read in language 0 only, the others in languages 0 and 1.
            const int sets = category == CPersonDataList::kExtra ? 1 : 2;
            for (int language = 0; language < sets; ++language) {
                int count = 0;
                if (!CPersonDataList::GetFieldLabel(category, language, &count))
                    continue;
                for (int i = 0; i < count; ++i)
                    if (CPersonDataList::IsFieldAvailable(category, language, i))
                        out.push_back({category, language, i});
            }
        }
        return out;
    }();
    return columns;
}

CPersonSelectPanel::CPersonSelectPanel(QWidget* parent, bool withCopies) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    m_one = new QRadioButton(QStringLiteral("1人だけ"));
    m_one->setObjectName(QStringLiteral("onePerson"));
    m_several = new QRadioButton(QStringLiteral("複数人"));
    m_several->setObjectName(QStringLiteral("severalPersons"));
    modes->addWidget(m_one);
    modes->addWidget(m_several);
    modes->addStretch();
    column->addLayout(modes);
    m_list = new QTableWidget;
    m_list->setObjectName(QStringLiteral("persons"));
    m_list->setMinimumHeight(withCopies ? 200 : 300);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->installEventFilter(this);
    column->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("全部選択(&W)"));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_clear = new QPushButton(QStringLiteral("選択解除(&R)"));
    m_clear->setObjectName(QStringLiteral("clearAll"));
    m_find = new QPushButton(QStringLiteral("検索(&S)"));
    m_find->setObjectName(QStringLiteral("find"));
    for (QPushButton* b : {m_selectAll, m_clear, m_find}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    if (withCopies) {
        auto* copiesRow = new QHBoxLayout;
        m_copies = new QSpinBox;
        m_copies->setObjectName(QStringLiteral("copiesPerPerson"));
        m_copies->setRange(1, 999);
        m_copiesLabel = new QLabel(QStringLiteral("1人あたりの枚数(&N):"));
        m_copiesLabel->setBuddy(m_copies);
        copiesRow->addWidget(m_copiesLabel);
        copiesRow->addWidget(m_copies);
        copiesRow->addStretch();
        column->addLayout(copiesRow);
        connect(m_copies, &QSpinBox::valueChanged, this, [this](int value) {
            if (m_copies->signalsBlocked())
                return;
            // Only changes made in the field arrive here, since UpdateCopies sets its value with
            // signals blocked.
            m_nCopiesPerPerson = value;
            StoreToDocument();
        });
    }
    BuildColumns();

    // A switch toggles both radio buttons; the test of "on" lets only the newly checked one set
    // the mode.
    connect(m_one, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetPersonsMode(0);
    });
    connect(m_several, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetPersonsMode(1);
    });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { ToggleRow(row); });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = m_list->currentRow();
        if (row >= 0 && row < int(m_marks.size()))
            m_nCurrentRow = row;
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(m_find, &QPushButton::clicked, this, [this] { OnFind(); });
    UpdateButtons();
}

CPersonSelectPanel::~CPersonSelectPanel() = default;

void CPersonSelectPanel::BuildColumns()
{
    const std::vector<Column>& columns = Columns();
    m_list->setColumnCount(int(columns.size()) + 1);
    QStringList headers{QStringLiteral("印刷")};
    for (const Column& c : columns) {
        const std::vector<std::string>* labels =
            CPersonDataList::GetFieldLabel(c.category, c.language, nullptr);
        // A missing label gives a blank header instead of being skipped, so that the headers stay
        // in step with the columns.
        headers << (labels && std::size_t(c.index) < labels->size()
                        ? cp932::ToQString((*labels)[std::size_t(c.index)])
                        : QString());
    }
    m_list->setHorizontalHeaderLabels(headers);
    m_list->setColumnWidth(0, kMarkWidth);
    for (int i = 1; i <= int(columns.size()); ++i)
        m_list->setColumnWidth(i, kFieldWidth);
}

void CPersonSelectPanel::SetPrintSite(IPrintPanelSite* site)
{
    m_site = site;
    LoadFromDocument();
}

bool CPersonSelectPanel::UsesCardData() const
{
    return m_site && m_site->GetPrintSettings().GetUseCardData() != 0;
}

void CPersonSelectPanel::LoadFromDocument()
{
    m_marks.clear();
    m_nCurrentRow = -1;
    // Without a site the list ends up empty, while the mode and the copies keep their last values.
    if (m_site) {
        const CPrintSettings s = m_site->GetPrintSettings();
        m_nMode = s.GetPersonPerLabel() ? 1 : 0;
        m_bPagePerBlock = m_site->GetPagePerBlock() != 0;
        // One person fills the sheet; several persons show the copies the document prints with.
        m_nCopiesPerPerson = m_nMode == 0 ? std::max(1, m_site->GetLabelCount())
                                          : std::max(1, int(s.GetLabelsPerPerson()));
        if (CPersonDataList* store = m_site->GetPersonDataList()) {
            // Taken together with the marks, so that RowsOutOfDate can tell later whether the rows
            // still match the store.
            m_nStoreReads = store->GetReadCount();
            for (int i = 0; i < store->GetCount(); ++i)
                m_marks.push_back(store->IsSelected(i) ? 1 : 0);
        }
    }
    {
        // Blocked so that showing the mode does not run SetPersonsMode again through the toggled
        // signals.
        const QSignalBlocker b1(m_one), b2(m_several);
        (m_nMode ? m_several : m_one)->setChecked(true);
    }
    FillRows();
    UpdateCopies();
}

void CPersonSelectPanel::FillRows()
{
    m_list->clearContents();
    m_list->setRowCount(int(m_marks.size()));
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    const std::vector<Column>& columns = Columns();
    for (int r = 0; r < int(m_marks.size()); ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem);
        const CPersonRecord* record = store ? store->GetRecord(r) : nullptr;
        for (int c = 0; c < int(columns.size()); ++c) {
            const Column& col = columns[std::size_t(c)];
            m_list->setItem(r, c + 1,
                            new QTableWidgetItem(cp932::ToQString(CPersonDataList::GetField(
                                record, col.category, col.language, col.index))));
        }
        ShowMark(r);
    }
    // Selects the remembered row again after the refill; after a load it is -1 and no row is
    // selected.
    if (m_nCurrentRow >= 0 && m_nCurrentRow < m_list->rowCount())
        m_list->selectRow(m_nCurrentRow);
    UpdateButtons();
}

void CPersonSelectPanel::ShowMark(int row)
{
    if (QTableWidgetItem* item = m_list->item(row, 0))
        item->setText(row < int(m_marks.size()) && m_marks[std::size_t(row)] ? QStringLiteral("  ◎")
                                                                             : QString());
}

int CPersonSelectPanel::MarkState() const
{
    // Tested first because all_of is true for an empty list: with no records the result must be
    // -1, not 1.
    if (!AnyMarked(m_marks))
        return -1;
    return std::all_of(m_marks.begin(), m_marks.end(), [](int m) { return m != 0; }) ? 1 : 0;
}

void CPersonSelectPanel::UpdateButtons()
{
    const bool records = !m_marks.empty();
    const int state = MarkState();
    // Marks 1,0,1 give state 0, so both buttons can be enabled; 1,1,1 leaves only the clear
    // button, and 0,0,0 only this one.
    m_selectAll->setEnabled(records && UsesCardData() && m_nMode == 1 && state != 1);
    m_clear->setEnabled(records && state != -1);
    m_find->setEnabled(m_marks.size() > 1);
}

void CPersonSelectPanel::UpdateCopies()
{
    if (!m_copies)
        return;
    // Without the block, setValue would come back through valueChanged and store to the document
    // in the middle of a load.
    const QSignalBlocker block(m_copies);
    m_copies->setValue(std::clamp(m_nCopiesPerPerson, 1, 999));
    const bool on = UsesCardData() && m_nMode == 1 && m_bPagePerBlock;
    m_copies->setEnabled(on);
    m_copiesLabel->setEnabled(on);
}

bool CPersonSelectPanel::IsCopiesFocused() const
{
    return m_copies && m_copies->hasFocus();
}

void CPersonSelectPanel::WriteMarks()
{
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    if (!store)
        return;
    // Bounded by both counts, so a store that now has fewer records than there are rows is not
    // indexed past its end.
    for (std::size_t i = 0; i < m_marks.size() && int(i) < store->GetCount(); ++i)
        store->SetSelected(int(i), m_marks[i] ? TRUE : FALSE, TRUE);
}

bool CPersonSelectPanel::RowsOutOfDate() const
{
    const CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    // Any difference counts, not just a higher number. Without a store the rows are never out of
    // date.
    return store && store->GetReadCount() != m_nStoreReads;
}

// Writes the settings first, then the marks, and then reports the change to the site. The settings
// are read, altered and put back, so the values not touched here survive.
void CPersonSelectPanel::StoreToDocument()
{
    if (!m_site)
        return;
    CPrintSettings s = m_site->GetPrintSettings();
    // On a sheet of 10 labels, one person stores 10. Several persons store the field's value, say
    // 3, when m_bPagePerBlock is set, and 1 when it is not.
    int perPerson = m_nCopiesPerPerson;
    if (m_nMode == 0)
        perPerson = std::max(1, m_site->GetLabelCount());
    else if (!m_bPagePerBlock)
        perPerson = 1;
    // Clamped before the cast because a WORD holds at most 65535: 70000 would otherwise wrap to
    // 4464.
    s.SetLabelsPerPerson(WORD(std::clamp(perPerson, 1, 0xffff))).SetPersonPerLabel(m_nMode);
    m_site->SetPrintSettings(s);
    // Marks of outdated rows are held back, since index i may now be another person and the wrong
    // record would be marked.
    if (!RowsOutOfDate())
        WriteMarks();
    m_site->RecordsChanged();
    // The save took the persons another program saved meanwhile: the rows show them.
    if (RowsOutOfDate())
        LoadFromDocument();
    // Emitted after a possible reload, so that receivers find the final marks and mode.
    emit Changed();
}

int CPersonSelectPanel::GetCurrentRow() const
{
    return m_nCurrentRow;
}

void CPersonSelectPanel::SelectRow(int row)
{
    if (row < 0)
        return;
    // The row is remembered even when the table has no such row yet; FillRows selects it once it
    // exists.
    m_nCurrentRow = row;
    if (row < m_list->rowCount()) {
        m_list->selectRow(row);
        m_list->scrollToItem(m_list->item(row, 0));
    }
}

void CPersonSelectPanel::ToggleRow(int row)
{
    // The row clicked showed a person of records read since: the rows show them first.
    if (RowsOutOfDate()) {
        LoadFromDocument();
        // The click is dropped rather than applied to the new rows, where the same number may name
        // someone else.
        return;
    }
    if (row < 0 || row >= int(m_marks.size()))
        return;
    // With one person and marks 0,1,0, a click on row 2 gives 0,0,1 and redraws rows 1 and 2. A
    // second click there gives 0,0,0. With several persons the first click would give 0,1,1.
    const std::vector<int> before = m_marks;
    const int on = m_marks[std::size_t(row)] ? 0 : 1;
    if (m_nMode == 0 && on)
        std::fill(m_marks.begin(), m_marks.end(), 0);
    m_marks[std::size_t(row)] = on;
    // Only the marks that changed are shown again.
    for (int r = 0; r < int(m_marks.size()); ++r)
        if (m_marks[std::size_t(r)] != before[std::size_t(r)])
            ShowMark(r);
    UpdateButtons();
    SelectRow(row);
    StoreToDocument();
}

void CPersonSelectPanel::SetPersonsMode(int mode)
{
    // The reload also takes the mode from the document, so the requested mode is compared with it
    // only afterwards.
    if (RowsOutOfDate())
        LoadFromDocument();
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    {
        // Set here too, because the mode can be changed by a call as well as by a button, and the
        // reload above may have moved the buttons back.
        const QSignalBlocker b1(m_one), b2(m_several);
        (m_nMode ? m_several : m_one)->setChecked(true);
    }
    // Several rows may have been marked, so one person starts with none and the user picks again.
    // Changing to several persons keeps the mark that is there.
    if (m_nMode == 0)
        std::fill(m_marks.begin(), m_marks.end(), 0);
    FillRows();
    // One person takes the label count of the sheet, for example 10; several persons start again
    // at 1 copy each.
    m_nCopiesPerPerson = m_nMode == 0 && m_site ? std::max(1, m_site->GetLabelCount()) : 1;
    UpdateCopies();
    StoreToDocument();
    // Tested after the store, which may have reloaded the marks. An empty list counts as nobody
    // chosen too.
    if (!AnyMarked(m_marks) && m_site)
        m_site->ShowMessage(kNobodyChosen);
}

void CPersonSelectPanel::OnSelectAll()
{
    if (RowsOutOfDate())
        LoadFromDocument();
    // Tested after the reload, which can change both the mode and the marks.
    if (m_nMode != 1 || MarkState() == 1)
        return;
    std::fill(m_marks.begin(), m_marks.end(), 1);
    FillRows();
    StoreToDocument();
    m_list->setFocus();
}

void CPersonSelectPanel::OnClearAll()
{
    if (RowsOutOfDate())
        LoadFromDocument();
    if (MarkState() == -1)
        return;
    std::fill(m_marks.begin(), m_marks.end(), 0);
    // Forgotten before FillRows, which would otherwise select the row again.
    m_nCurrentRow = -1;
    FillRows();
    StoreToDocument();
    m_list->setFocus();
}

void CPersonSelectPanel::OnFind()
{
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    if (!store || m_marks.size() < 2)
        return;
    // The dialog gets the panel as an IPersonRowOwner, through which it can read the current row
    // and move it with SelectRow.
    CFindStringDialog dlg(this, store, this);
    dlg.exec();
}

bool CPersonSelectPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list marks the row like a click; the panel stays.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current row this passes -1, which ToggleRow ignores. The key is consumed
            // either way, so neither the table nor a parent sees it.
            ToggleRow(m_list->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The panel is made without the copies field, so UpdateCopies does nothing here and the stored
// copies come from m_nCopiesPerPerson as loaded or reset.
CViewSelectPerson::CViewSelectPerson(QWidget* parent)
    : CSidePanelView(QStringLiteral("印刷するデータを指定"), parent),
      m_panel(new CPersonSelectPanel)
{
    m_panel->setFixedWidth(CSidePanelView::FirstPageSize().width());
    SetHelpContext(m_panel, CPersonSelectPanel::IDD);
    HostWidget(m_panel);
}

void CViewSelectPerson::AdoptPrintSite(std::unique_ptr<IPrintPanelSite> site)
{
    // The view keeps the site alive, because the panel holds only a plain pointer to it.
    m_ownedSite = std::move(site);
    m_panel->SetPrintSite(m_ownedSite.get());
}
