/*
 * Lets the user choose what a flow-in frame shows: two radio pairs select the item list, and the
 * chosen row yields a group, a field number and a sample text. A choice travels from ChooseItem
 * through ApplyRule to the sheet, which reads it back with GetSelection and stores it in the
 * edited frame; OnInsert builds a new frame from the same state. Nothing is filled before the
 * first showEvent, and m_loading keeps list changes made by code from being taken for user
 * choices.
 */
#include "CFrameInsertDialog.h"

#include "CBitmapButtonEx.h"
#include "CFrameSheet.h"

#include "carddata/CTxFrameParts.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

namespace {

// ItemList appends these two last, and they are recognised by position alone: index n - 2 is the
// first, n - 1 the second.
const char* const kPhoneBookItems[2] = {"電話帳登録(バーコード:ドコモ)",
                                        "電話帳登録(バーコード:ボーダフォン)"};

} // namespace

CFrameInsertDialog::CFrameInsertDialog(CFrameSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("流し込み枠"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);

    auto* categoryBox = new QGroupBox(this);
    auto* categoryLayout = new QHBoxLayout(categoryBox);
    categoryLayout->setContentsMargins(6, 2, 6, 2);
    auto* languageBox = new QGroupBox(this);
    auto* languageLayout = new QHBoxLayout(languageBox);
    languageLayout->setContentsMargins(6, 2, 6, 2);
    const char* const categories[2] = {"個人", "会社"};
    const char* const languages[2] = {"日本語", "英語"};
    for (int i = 0; i < 2; ++i) {
        m_categoryRadio[i] = new QRadioButton(QString::fromUtf8(categories[i]), categoryBox);
        m_categoryRadio[i]->setObjectName(QStringLiteral("frameCategory%1").arg(i));
        // Auto-exclusion works among siblings of one parent, so the two pairs need separate boxes;
        // in a shared parent, picking a language would clear the category.
        m_categoryRadio[i]->setAutoExclusive(true);
        categoryLayout->addWidget(m_categoryRadio[i]);
        m_languageRadio[i] = new QRadioButton(QString::fromUtf8(languages[i]), languageBox);
        m_languageRadio[i]->setObjectName(QStringLiteral("frameLanguage%1").arg(i));
        m_languageRadio[i]->setAutoExclusive(true);
        languageLayout->addWidget(m_languageRadio[i]);
        connect(m_categoryRadio[i], &QRadioButton::clicked, this, [this, i] { ChooseCategory(i); });
        connect(m_languageRadio[i], &QRadioButton::clicked, this, [this, i] { ChooseLanguage(i); });
    }
    auto* radios = new QHBoxLayout;
    radios->addWidget(categoryBox);
    radios->addWidget(languageBox);
    radios->addStretch(1);
    grid->addLayout(radios, 0, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 168);
    grid->setColumnMinimumWidth(1, 100);

    auto* buttons = new QHBoxLayout;
    m_insert = new CBitmapButtonEx(this);
    m_insert->setObjectName(QStringLiteral("frameInsert"));
    m_insert->SetText(ResString(42111), 1);
    m_insert->setFixedSize(72, 20);
    m_assign = new CBitmapButtonEx(this);
    m_assign->SetText(QStringLiteral("割当"), 1);
    m_assign->setFixedSize(72, 20);
    m_assign->hide();
    buttons->addWidget(m_insert);
    buttons->addWidget(m_assign);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("項目"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("データ"), this), 2, 1);
    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("frameItems"));
    m_items->setFixedSize(168, 260);
    m_data = new QListWidget(this);
    m_data->setObjectName(QStringLiteral("frameItemData"));
    m_data->setSelectionMode(QAbstractItemView::NoSelection);
    m_data->setFixedSize(100, 260);
    grid->addWidget(m_items, 3, 0);
    grid->addWidget(m_data, 3, 1);
    grid->setRowStretch(4, 1);

    // currentRowChanged also fires for changes made by code; without the m_loading test, refilling
    // the list could rebind the edited frame.
    connect(m_items, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading)
            ChooseItem(row);
    });
    connect(m_insert, &QAbstractButton::clicked, this, [this] { OnInsert(); });
}

CFrameInsertDialog::~CFrameInsertDialog() = default;

// ---- Lists and mappings -----------------------------------------------------------------------

QStringList CFrameInsertDialog::ItemList(int category, int language)
{
    category = category == 1 ? 1 : 0;
    language = language == 1 ? 1 : 0;
    QStringList out;
    if (const auto* names =
            CPersonDataList::GetFieldLabel(CPersonDataList::kNames, language, nullptr))
        for (std::size_t i = 0; i < names->size() && i < 2; ++i)
            out << cp932::ToQString((*names)[i]);
    out << QStringLiteral("イメージ");
    int count = 0;
    // Unavailable fields are left out, so a list index is not simply field + 3; GetFieldIndex and
    // GetListIndex must skip the same fields as this loop.
    if (const auto* labels = CPersonDataList::GetFieldLabel(category, language, &count))
        for (int i = 0; i < count && i < int(labels->size()); ++i)
            if (CPersonDataList::IsFieldAvailable(category, language, i))
                out << cp932::ToQString((*labels)[std::size_t(i)]);
    for (const char* item : kPhoneBookItems)
        out << QString::fromUtf8(item);
    return out;
}

// Groups 3 to 6 pair a category with a language: company and English give 3 + 2 * 1 + 1 = 6. Names
// depend on the language alone, the image is in group 1 for both languages, and with nothing
// chosen (-1) the result is that of a name.
int CFrameInsertDialog::UpdateGroup(int i, int category, int language)
{
    category = category == 1 ? 1 : 0;
    language = language == 1 ? 1 : 0;
    if (i > 2)
        return 3 + 2 * category + language;
    if (i == 2)
        return 1;
    return language == 0 ? 1 : 2;
}

// n must be the length of the list i belongs to. In group 6, index 7 gives field 4 and index 8
// gives field 6, stepping over 5; in group 4, index 3 gives field 1.
int CFrameInsertDialog::GetFieldIndex(int group, int i, int n)
{
    if (i >= n - 2)
        return CTxFrameParts::kPhoneBookField;
    if (group <= 2 || i < 3)
        return i;
    int f = i - 3;
    if (group == 4)
        f += 1; // the English personal postal code is not listed
    else if (group == 6 && f >= 5)
        f += 1; // nor the English company one (field 5)
    return f;
}

// Undoes GetFieldIndex: in group 6, field 6 returns to index 8. Both phone-book rows share one
// field number, so that number cannot name a row and gives -1.
int CFrameInsertDialog::GetListIndex(int group, int field)
{
    if (field < 0 || field == CTxFrameParts::kPhoneBookField)
        return -1;
    switch (group) {
    case 1:
    case 2: return field;
    case 3:
    case 5: return field + 3;
    case 4: return field >= 1 ? field + 2 : -1;
    case 6: return field < 5 ? field + 3 : field > 5 ? field + 2 : -1;
    default: return -1;
    }
}

// An empty value is dropped together with its comma, so the parts have no fixed places: a name and
// a mobile number alone give "name,mobile".
std::string CFrameInsertDialog::FormatPhoneBookLine(const CPersonRecord* record, int category,
                                                    int language)
{
    std::string line = CPersonDataList::GetName(record, language);
    for (const std::string& v : {CPersonDataList::GetNameReading(record, language),
                                 CPersonDataList::GetTel(record, category, language),
                                 CPersonDataList::GetMobile(record, category, language),
                                 CPersonDataList::GetEMail(record, category, language)})
        if (!v.empty())
            line += "," + v;
    return line;
}

// ---- Page ----------------------------------------------------------------------------------------

int CFrameInsertDialog::ItemCount() const
{
    return int(ItemList(m_category, m_language).size());
}

// Only the first show fills the page; a group or frame set earlier is picked up then, because
// Refresh reads m_group and the sheet.
void CFrameInsertDialog::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_initialised)
        return;
    m_initialised = true;
    Refresh();
}

int CFrameInsertDialog::GetSelection(int& group, std::string& sample, int& field,
                                     int& phoneKind) const
{
    if (!m_initialised || m_listIndex < 0)
        return 0;
    const int n = ItemCount();
    group = m_group;
    sample = m_sample;
    field = GetFieldIndex(m_group, m_listIndex, n);
    phoneKind = m_listIndex < n - 2 ? -1 : m_listIndex == n - 2 ? 0 : 1;
    return 1;
}

// The order matters: the radios settle category and language, which decide the rows, and the list
// index must be known before FillItemList selects it and FillItemData reads it. m_loading stays
// set so that showing a binding does not store it back.
void CFrameInsertDialog::Refresh()
{
    if (!m_initialised)
        return;
    m_loading = true;
    SetRadiosFromGroup(m_group);
    const CTxFrameParts* frame = m_sheet->EditedFrame();
    m_listIndex = frame ? GetListIndex(frame->m_nGroup, frame->m_nField) : -1;
    FillItemList();
    FillItemData();
    UpdateControls();
    m_loading = false;
}

// Groups 1 and 2 fix the language only, so the category shown before is kept, or becomes personal
// if none was set yet.
void CFrameInsertDialog::SetRadiosFromGroup(int group)
{
    switch (group) {
    case 0:
    case 3: m_category = 0, m_language = 0; break;
    case 1:
        m_language = 0;
        if (m_category < 0)
            m_category = 0;
        break;
    case 2:
        m_language = 1;
        if (m_category < 0)
            m_category = 0;
        break;
    case 4: m_category = 0, m_language = 1; break;
    case 5: m_category = 1, m_language = 0; break;
    case 6: m_category = 1, m_language = 1; break;
    default: break;
    }
    for (int i = 0; i < 2; ++i) {
        m_categoryRadio[i]->setChecked(m_category == i);
        m_languageRadio[i]->setChecked(m_language == i);
    }
}

void CFrameInsertDialog::FillItemList()
{
    // The previous value is restored at the end rather than cleared, as Refresh calls this while
    // its own flag must stay set.
    const bool was = m_loading;
    m_loading = true;
    m_items->clear();
    m_items->addItems(ItemList(m_category, m_language));
    // An entry wider than the list (the phone-book ones) goes on two lines, before its "(".
    const int room = m_items->width() - 2 * m_items->frameWidth() - 8 -
        m_items->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_items);
    for (int i = 0; i < m_items->count(); ++i) {
        QListWidgetItem* item = m_items->item(i);
        const qsizetype open = item->text().indexOf(QLatin1Char('('));
        if (open > 0 && m_items->fontMetrics().horizontalAdvance(item->text()) > room)
            item->setText(item->text().insert(open, QLatin1Char('\n')));
    }
    if (m_listIndex >= m_items->count())
        m_listIndex = -1;
    m_items->setCurrentRow(m_listIndex);
    if (m_listIndex < 0)
        m_items->clearSelection();
    m_loading = was;
}

// Lists the chosen item's value for the selected records and keeps the first non-empty one as
// m_sample, the text a frame receives. m_group must already match m_listIndex: index 8 in group 6
// is field 6, but with a stale group 1 it would be read as 8.
void CFrameInsertDialog::FillItemData()
{
    m_data->clear();
    m_sample.clear();
    CPersonDataList* persons = m_persons;
    if (!persons && m_sheet->Site())
        persons = m_sheet->Site()->GetPersonDataList();
    if (!persons || m_listIndex < 0)
        return;
    const int n = ItemCount();
    const int category = m_category == 1 ? 1 : 0;
    const int language = m_language == 1 ? 1 : 0;
    for (int r = 0; r < persons->GetCount(); ++r) {
        if (!persons->IsSelected(r))
            continue;
        std::string value;
        if (m_listIndex >= n - 2)
            value = FormatPhoneBookLine(persons->GetRecord(r), category, language);
        else if (m_listIndex < 2)
            value = persons->GetFieldText(r, CPersonDataList::kNames, language, m_listIndex);
        else if (m_listIndex == 2)
            value = persons->GetFieldText(r, CPersonDataList::kExtra, language, 0);
        else
            value = persons->GetFieldText(r, category, language,
                                          GetFieldIndex(m_group, m_listIndex, n));
        if (value.empty())
            continue;
        if (m_data->count() == 0)
            m_sample = value;
        m_data->addItem(cp932::ToQString(value));
    }
}

void CFrameInsertDialog::UpdateControls()
{
    m_data->setEnabled(m_group != 0 && m_listIndex >= 0);
    m_data->update();
    m_assign->hide();
    // A frame bound to no item would show nothing: 挿入 waits for a choice.
    m_insert->setEnabled(m_listIndex >= 0);
}

// An edited frame in group 0 is not rebound by choices made here. With no edited frame,
// ApplyToSelection returns without effect.
void CFrameInsertDialog::ApplyRule()
{
    const CTxFrameParts* frame = m_sheet->EditedFrame();
    if (!frame || frame->m_nGroup != 0)
        m_sheet->ApplyToSelection(0);
}

// The old row may mean another item in the new list, so the choice is dropped and the group falls
// back to 1 or 2. GetSelection then answers 0, which leaves the frame's binding as it was until an
// item is picked.
void CFrameInsertDialog::ChooseCategory(int category)
{
    if (!m_initialised || m_loading || category == m_category)
        return;
    m_category = category;
    m_listIndex = -1;
    FillItemList();
    FillItemData();
    m_group = UpdateGroup(m_listIndex, m_category, m_language);
    UpdateControls();
    ApplyRule();
}

void CFrameInsertDialog::ChooseLanguage(int language)
{
    if (!m_initialised || m_loading || language == m_language)
        return;
    m_language = language;
    m_listIndex = -1;
    FillItemList();
    FillItemData();
    m_group = UpdateGroup(m_listIndex, m_category, m_language);
    UpdateControls();
    ApplyRule();
}

void CFrameInsertDialog::ChooseItem(int index)
{
    if (!m_initialised || m_loading)
        return;
    // A direct call may name a row that is not current yet; m_loading stops the resulting signal
    // from running this method a second time.
    if (m_items->currentRow() != index) {
        m_loading = true;
        m_items->setCurrentRow(index);
        m_loading = false;
    }
    m_listIndex = index;
    // The group comes first because FillItemData reads it, and ApplyRule follows both because the
    // frame receives the sample found there.
    m_group = UpdateGroup(m_listIndex, m_category, m_language);
    FillItemData();
    ApplyRule();
    UpdateControls();
}

// The new frame belongs to this method until InsertFrameParts accepts it; with no site or on a
// refusal it is deleted here.
int CFrameInsertDialog::OnInsert()
{
    if (!m_initialised || m_listIndex < 0)
        return 0;
    const int n = ItemCount();
    auto* frame = new CTxFrameParts;
    frame->m_nGroup = m_group;
    frame->m_strMerged = m_sample;
    frame->m_nField = GetFieldIndex(m_group, m_listIndex, n);
    frame->m_nKind = CTxFrameParts::kText;
    // The field number is the same for both phone-book rows, so the barcode form tells them apart;
    // the first row keeps the form a new frame starts with.
    if (m_listIndex == n - 1)
        frame->m_barcode.m_qr.phoneBookForm = QrSettings::kMemory;
    ISheetSite* site = m_sheet->Site();
    if (!site || !site->InsertFrameParts(frame)) {
        delete frame;
        return 0;
    }
    return 1;
}
