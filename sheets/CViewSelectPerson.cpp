#include "CViewSelectPerson.h"

#include "carddata/CFindStringDialog.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr UINT kNobodyChosen = 42204;

bool AnyMarked(const std::vector<int>& marks)
{
    return std::any_of(marks.begin(), marks.end(), [](int m) { return m != 0; });
}

} // namespace

CPersonSelectPanel::CPersonSelectPanel(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(CSidePanelView::FirstPageSize().width());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    m_one = new QRadioButton(QStringLiteral("1人だけ"));
    m_one->setObjectName(QStringLiteral("onePerson"));
    m_several = new QRadioButton(QStringLiteral("複数人"));
    m_several->setObjectName(QStringLiteral("severalPersons"));
    modes->addWidget(m_one);
    modes->addWidget(m_several);
    column->addLayout(modes);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("persons"));
    m_list->setMinimumHeight(300);
    m_list->installEventFilter(this);
    column->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("全部選択(&W)"));
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_clear = new QPushButton(QStringLiteral("選択解除(&R)"));
    m_clear->setObjectName(QStringLiteral("clearAll"));
    m_find = new QPushButton(QStringLiteral("検索(&S)"));
    m_find->setObjectName(QStringLiteral("find"));
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_find);
    column->addLayout(buttons);

    connect(m_one, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetPersonsMode(0);
    });
    connect(m_several, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetPersonsMode(1);
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ToggleRow(m_list->row(item)); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(m_find, &QPushButton::clicked, this, [this] { OnFind(); });
    UpdateButtons();
}

CPersonSelectPanel::~CPersonSelectPanel() = default;

void CPersonSelectPanel::SetPrintSite(IPrintPanelSite* site)
{
    m_site = site;
    LoadFromDocument();
}

void CPersonSelectPanel::LoadFromDocument()
{
    m_marks.clear();
    if (!m_site) {
        FillRows();
        return;
    }
    const CPrintSettings s = m_site->GetPrintSettings();
    m_nMode = s.GetPersonPerLabel() ? 1 : 0;
    // The copies per person the document prints with (kept when several persons fill blocks).
    m_nCopiesPerPerson = std::max(1, int(s.GetLabelsPerPerson()));
    if (CPersonDataList* store = m_site->GetPersonDataList())
        for (int i = 0; i < store->GetCount(); ++i)
            m_marks.push_back(store->IsSelected(i) ? 1 : 0);
    const QSignalBlocker b1(m_one), b2(m_several);
    (m_nMode ? m_several : m_one)->setChecked(true);
    FillRows();
}

void CPersonSelectPanel::FillRows()
{
    const int current = m_list->currentRow();
    m_list->clear();
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        const CPersonRecord* record = store ? store->GetRecord(int(i)) : nullptr;
        const QString name =
            record ? cp932::ToQString(CPersonDataList::GetName(record, 0)) : QString();
        m_list->addItem((m_marks[i] ? QStringLiteral("  ◎\t") : QStringLiteral("\t")) + name);
    }
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    UpdateButtons();
}

void CPersonSelectPanel::UpdateButtons()
{
    const bool any = !m_marks.empty();
    m_selectAll->setEnabled(any && m_nMode == 1);
    m_clear->setEnabled(any);
    m_find->setEnabled(m_marks.size() > 1);
}

void CPersonSelectPanel::WriteMarks()
{
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    if (!store)
        return;
    for (std::size_t i = 0; i < m_marks.size() && int(i) < store->GetCount(); ++i)
        store->SetSelected(int(i), m_marks[i] ? TRUE : FALSE, TRUE);
}

void CPersonSelectPanel::StoreToDocument()
{
    if (!m_site)
        return;
    CPrintSettings s = m_site->GetPrintSettings();
    int perPerson = m_nCopiesPerPerson;
    if (m_nMode == 0)
        perPerson = std::max(1, m_site->GetLabelCount());
    else if (!s.GetGroupLabels())
        perPerson = 1;
    s.SetLabelsPerPerson(WORD(std::clamp(perPerson, 1, 0xffff))).SetPersonPerLabel(m_nMode);
    m_site->SetPrintSettings(s);
    WriteMarks();
    m_site->RecordsChanged();
}

int CPersonSelectPanel::GetCurrentRow() const
{
    return m_list->currentRow();
}

void CPersonSelectPanel::SelectRow(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
}

void CPersonSelectPanel::ToggleRow(int row)
{
    if (row < 0 || row >= int(m_marks.size()))
        return;
    const int on = m_marks[std::size_t(row)] ? 0 : 1;
    if (m_nMode == 0)
        std::fill(m_marks.begin(), m_marks.end(), 0);
    m_marks[std::size_t(row)] = on;
    FillRows();
    SelectRow(row);
    StoreToDocument();
}

void CPersonSelectPanel::SetPersonsMode(int mode)
{
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    {
        const QSignalBlocker b1(m_one), b2(m_several);
        (m_nMode ? m_several : m_one)->setChecked(true);
    }
    if (m_nMode == 0)
        std::fill(m_marks.begin(), m_marks.end(), 0);
    FillRows();
    StoreToDocument();
    if (!AnyMarked(m_marks) && m_site)
        m_site->ShowMessage(kNobodyChosen);
}

void CPersonSelectPanel::OnSelectAll()
{
    if (m_nMode != 1)
        return;
    std::fill(m_marks.begin(), m_marks.end(), 1);
    FillRows();
    StoreToDocument();
}

void CPersonSelectPanel::OnClearAll()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
    FillRows();
    StoreToDocument();
}

void CPersonSelectPanel::OnFind()
{
    CPersonDataList* store = m_site ? m_site->GetPersonDataList() : nullptr;
    if (!store || m_marks.size() < 2)
        return;
    CFindStringDialog dlg(this, store, this);
    dlg.exec();
}

bool CPersonSelectPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list marks the row like a click.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ToggleRow(m_list->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CViewSelectPerson::CViewSelectPerson(QWidget* parent)
    : CSidePanelView(QStringLiteral("印刷するデータを指定"), parent),
      m_panel(new CPersonSelectPanel)
{
    HostWidget(m_panel);
}

void CViewSelectPerson::AdoptPrintSite(std::unique_ptr<IPrintPanelSite> site)
{
    m_ownedSite = std::move(site);
    m_panel->SetPrintSite(m_ownedSite.get());
}
