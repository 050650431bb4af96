/*
 * Edits a list of person records through one working copy. LoadRecord copies a record from m_list
 * into m_work, PushValues shows it in the controls, OnFieldChanged writes each change back into
 * m_work, and CommitWorkRecord puts the copy into the list, over row m_current or as a new record
 * when m_current is -1. Commands that leave a record or read the whole list therefore commit first
 * and reload afterwards. Two counters keep the program's own updates apart from the user's:
 * m_loading for the fields and m_selectionSuspended for the table. Import, export, search and sort
 * work on m_list, not on the controls.
 */
#include "CPersonDataDialog.h"

#include "CAddressCompleter.h"
#include "CCsvAssignDialog.h"
#include "CFindStringDialog.h"
#include "CPersonSortDialog.h"
#include "CPostalDictionary.h"
#include "CardPictureLoader.h"
#include "CardRecordTransfer.h"
#include "PersonRecordSearch.h"
#include "XlsConverter.h"
#include "graphics/CDIB.h"
#include "graphics/CWMF.h"
#include "platform/CAtomicFile.h"
#include "platform/CImeHelper.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/DocumentFolder.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/UnencodableNotice.h"
#include "res/StringTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kNames = CPersonDataList::kNames;
constexpr int kExtra = CPersonDataList::kExtra;
constexpr int kColumnWidth = 75;
constexpr int kPreviewWidth = 96;
constexpr int kPreviewHeight = 120;

// The kind fields: combo, edit and display index.
struct KindControls {
    int combo;
    int edit;
    int display;
};
// The position in this table is the kind number given to GetKindLabels, ComposeKindText and
// SplitKindText, so the rows cannot be reordered on their own.
constexpr KindControls kKinds[kKindCount] = {
    {CPersonDataDialog::IDC_TEL_KIND, CPersonDataDialog::IDC_TEL, 3},
    {CPersonDataDialog::IDC_MOBILE_KIND, CPersonDataDialog::IDC_MOBILE, 4},
    {CPersonDataDialog::IDC_FAX_KIND, CPersonDataDialog::IDC_FAX, 5},
    {CPersonDataDialog::IDC_MAIL_KIND, CPersonDataDialog::IDC_MAIL, 6},
    {CPersonDataDialog::IDC_HOMEPAGE_KIND, CPersonDataDialog::IDC_HOMEPAGE, 7},
};

// Plain edits of the category and language fields and their display index.
struct PlainField {
    int edit;
    int display;
};
// Together with kKinds this covers the display indices 0 to 12 once each: 0 to 2 and 8 to 12 here,
// 3 to 7 there. 8 to 12 are the company block. GetDisplayIndex turns a display index into the
// stored one of the category.
constexpr PlainField kPlainFields[] = {
    {CPersonDataDialog::IDC_POSTAL, 0},    {CPersonDataDialog::IDC_ADDRESS1, 1},
    {CPersonDataDialog::IDC_ADDRESS2, 2},  {CPersonDataDialog::IDC_COMPANY1, 8},
    {CPersonDataDialog::IDC_COMPANY2, 9},  {CPersonDataDialog::IDC_SECTION1, 10},
    {CPersonDataDialog::IDC_SECTION2, 11}, {CPersonDataDialog::IDC_POSITION, 12},
};

// Name edits: language and index of the name field.
struct NameField {
    int edit;
    int language;
    int index;
};
constexpr NameField kNameFields[] = {
    {CPersonDataDialog::IDC_NAME, 0, 0},
    {CPersonDataDialog::IDC_READING, 0, 1},
    {CPersonDataDialog::IDC_NAME_EN, 1, 0},
    {CPersonDataDialog::IDC_NICKNAME, 1, 1},
};

// Labels that follow the language: label id, Japanese and English string ids.
struct LabelText {
    int label;
    UINT japanese;
    UINT english;
};
constexpr LabelText kLabels[] = {
    {CPersonDataDialog::IDC_POSTAL_LABEL, 42119, 42120},
    {CPersonDataDialog::IDC_ADDRESS1_LABEL, 42121, 42122},
    {CPersonDataDialog::IDC_ADDRESS2_LABEL, 42123, 42124},
    {CPersonDataDialog::IDC_COMPANY1_LABEL, 42125, 42126},
    {CPersonDataDialog::IDC_COMPANY2_LABEL, 42127, 42128},
    {CPersonDataDialog::IDC_SECTION1_LABEL, 42129, 42130},
    {CPersonDataDialog::IDC_SECTION2_LABEL, 42131, 42132},
    {CPersonDataDialog::IDC_POSITION_LABEL, 42133, 42134},
};

// The controls of the company block, shown only for the company category.
constexpr int kCompanyBlock[] = {
    CPersonDataDialog::IDC_COMPANY1_LABEL, CPersonDataDialog::IDC_COMPANY1,
    CPersonDataDialog::IDC_COMPANY2_LABEL, CPersonDataDialog::IDC_COMPANY2,
    CPersonDataDialog::IDC_SECTION1_LABEL, CPersonDataDialog::IDC_SECTION1,
    CPersonDataDialog::IDC_SECTION2_LABEL, CPersonDataDialog::IDC_SECTION2,
    CPersonDataDialog::IDC_POSITION_LABEL, CPersonDataDialog::IDC_POSITION,
};

// One list column: category, language and stored index of a field position.
struct Column {
    int category;
    int language;
    int index;
};

// The field positions offered as list columns, in the fixed order of the record views.
const std::vector<Column>& Columns()
{
    // Built on the first call and unchanged afterwards, so a position in this vector can serve as
    // the table's column number in both the headers and FillRow.
    static const std::vector<Column> columns = [] {
        std::vector<Column> out;
        auto add = [&](int category, int language, int count) {
            for (int i = 0; i < count; ++i)
                if (CPersonDataList::IsFieldAvailable(category, language, i))
                    out.push_back({category, language, i});
        };
        // The counts add up to 2 + 2 + 1 + 8 + 8 + 13 + 13 = 47 positions; the ones
        // IsFieldAvailable rejects get no column.
        add(kNames, 0, 2);
        add(kNames, 1, 2);
        add(kExtra, 0, 1);
        add(CPersonDataList::kPersonal, 0, 8);
        add(CPersonDataList::kPersonal, 1, 8);
        add(CPersonDataList::kCompany, 0, 13);
        add(CPersonDataList::kCompany, 1, 13);
        return out;
    }();
    return columns;
}

QString Q(const std::string& cp932Text)
{
    return cp932::ToQString(cp932Text);
}

std::string C(const QString& text)
{
    return cp932::FromQString(text);
}

// The last entry of a kind list stands for no label: in a list of four that is selection 3.
// ComposeKindText adds nothing for it, and SplitKindText falls back to it.
bool IsNoLabel(const std::vector<std::string>& list, int selection)
{
    return selection == int(list.size()) - 1;
}

} // namespace

CPersonDataDialog::CPersonDataDialog(QWidget* parent)
    : QDialog(parent), m_pPostalDict(CPostalDictionary::Current())
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("名刺データ"));
    BuildControls();
    // BuildControls has already installed the event filter on the controls by now, which is why
    // eventFilter tests m_ime before using it.
    m_ime = std::make_unique<CImeHelper>(this, 1, 1);
}

CPersonDataDialog::~CPersonDataDialog() = default;

// ---- Controls ---------------------------------------------------------------------------------

void CPersonDataDialog::Register(int id, QWidget* w)
{
    w->setObjectName(QStringLiteral("id%1").arg(id));
    m_controls[id] = w;
}

QWidget* CPersonDataDialog::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Gives null for an unknown id and also for a control of another type. OnFieldChanged relies on
// this to tell an edit from a kind combo.
QLineEdit* CPersonDataDialog::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(Control(id));
}

QComboBox* CPersonDataDialog::Combo(int id) const
{
    return qobject_cast<QComboBox*>(Control(id));
}

void CPersonDataDialog::BuildControls()
{
    auto label = [&](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        Register(id, l);
        return l;
    };
    auto edit = [&](int id) {
        auto* e = new QLineEdit(this);
        Register(id, e);
        // textChanged also comes when the program sets the text, not only when the user types.
        // OnFieldChanged tells the two apart by m_loading.
        connect(e, &QLineEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
        return e;
    };
    auto button = [&](int id, const QString& text, void (CPersonDataDialog::*slot)()) {
        auto* b = new QPushButton(text, this);
        // QDialog would otherwise let Enter press one of these buttons while the user is in a
        // field; eventFilter uses Enter to go to the next field instead.
        b->setAutoDefault(false);
        Register(id, b);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    auto* top = new QVBoxLayout(this);

    // Names and photo.
    auto* head = new QHBoxLayout;
    auto* names = new QGridLayout;
    names->addWidget(label(IDC_NAME_LABEL, ResString(42115)), 0, 0);
    names->addWidget(edit(IDC_NAME), 0, 1);
    names->addWidget(label(IDC_READING_LABEL, ResString(42117)), 0, 2);
    names->addWidget(edit(IDC_READING), 0, 3);
    names->addWidget(label(IDC_NAME_EN_LABEL, ResString(42116)), 1, 0);
    names->addWidget(edit(IDC_NAME_EN), 1, 1);
    names->addWidget(label(IDC_NICKNAME_LABEL, ResString(42118)), 1, 2);
    names->addWidget(edit(IDC_NICKNAME), 1, 3);

    auto* radios = new QHBoxLayout;
    auto* categoryBox = new QGroupBox(this);
    auto* categoryRow = new QHBoxLayout(categoryBox);
    auto* personal = new QRadioButton(QStringLiteral("個人情報"), categoryBox);
    auto* company = new QRadioButton(QStringLiteral("会社情報"), categoryBox);
    Register(IDC_PERSONAL, personal);
    Register(IDC_COMPANY, company);
    categoryRow->addWidget(personal);
    categoryRow->addWidget(company);
    auto* languageBox = new QGroupBox(this);
    auto* languageRow = new QHBoxLayout(languageBox);
    auto* japanese = new QRadioButton(QStringLiteral("日本語"), languageBox);
    auto* english = new QRadioButton(QStringLiteral("英語"), languageBox);
    Register(IDC_JAPANESE, japanese);
    Register(IDC_ENGLISH, english);
    languageRow->addWidget(japanese);
    languageRow->addWidget(english);
    // The starting choices are set before the signals are connected, so they do not run
    // SetCategoryLanguage on a dialog that is only half built.
    personal->setChecked(true);
    japanese->setChecked(true);
    // One button of each pair is enough: the two in a group box exclude each other, so the company
    // button reports on when it is chosen and off when the personal one is. The same holds for the
    // English button below.
    connect(company, &QRadioButton::toggled, this,
            [this](bool on) { SetCategoryLanguage(on ? 1 : 0, m_language); });
    connect(english, &QRadioButton::toggled, this,
            [this](bool on) { SetCategoryLanguage(m_category, on ? 1 : 0); });
    radios->addWidget(categoryBox);
    radios->addWidget(languageBox);
    radios->addStretch();
    names->addLayout(radios, 2, 0, 1, 4);

    head->addLayout(names, 1);
    auto* photo = new QVBoxLayout;
    m_previewButton = button(IDC_PREVIEW, QString(), &CPersonDataDialog::OnChooseImage);
    m_previewButton->setFixedSize(kPreviewWidth, kPreviewHeight);
    // The icon area is 96 - 8 = 88 by 120 - 8 = 112 pixels. LoadPreviewImage reads this size back
    // from the button when it scales the photo.
    m_previewButton->setIconSize(QSize(kPreviewWidth - 8, kPreviewHeight - 8));
    m_previewButton->setToolTip(QStringLiteral("イメージファイルの読み込み"));
    photo->addWidget(m_previewButton);
    photo->addWidget(button(IDC_IMAGE_DELETE, QStringLiteral("イメージ削除(&O)"),
                            &CPersonDataDialog::OnDeleteImage));
    photo->addStretch();
    head->addLayout(photo);
    top->addLayout(head);

    // Category and language fields on the left, record commands on the right.
    auto* middle = new QHBoxLayout;
    auto* fields = new QGridLayout;
    int row = 0;
    const int companyEdits[] = {IDC_COMPANY1, IDC_COMPANY2, IDC_SECTION1, IDC_SECTION2,
                                IDC_POSITION};
    const int companyLabels[] = {IDC_COMPANY1_LABEL, IDC_COMPANY2_LABEL, IDC_SECTION1_LABEL,
                                 IDC_SECTION2_LABEL, IDC_POSITION_LABEL};
    // The company rows are 0 to 4, the postal code is row 5, the addresses are 6 and 7, and the
    // five kind fields are 8 to 12. Row 13 then takes the spare height.
    for (int i = 0; i < 5; ++i, ++row) {
        fields->addWidget(label(companyLabels[i], QString()), row, 0);
        fields->addWidget(edit(companyEdits[i]), row, 1, 1, 2);
    }
    fields->addWidget(label(IDC_POSTAL_LABEL, QString()), row, 0);
    fields->addWidget(edit(IDC_POSTAL), row, 1);
    fields->addWidget(button(IDC_ADDRESS_SEARCH, QStringLiteral("住所検索...(&U)"),
                             &CPersonDataDialog::OnAddressSearch),
                      row++, 2);
    fields->addWidget(label(IDC_ADDRESS1_LABEL, QString()), row, 0);
    fields->addWidget(edit(IDC_ADDRESS1), row++, 1, 1, 2);
    fields->addWidget(label(IDC_ADDRESS2_LABEL, QString()), row, 0);
    fields->addWidget(edit(IDC_ADDRESS2), row++, 1, 1, 2);
    for (const auto& k : kKinds) {
        auto* combo = new QComboBox(this);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        Register(k.combo, combo);
        const int id = k.combo;
        // Choosing another label changes the stored text as well, since the label is part of it,
        // so the combo reports to OnFieldChanged just as its edit does.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { OnFieldChanged(id); });
        fields->addWidget(combo, row, 0);
        fields->addWidget(edit(k.edit), row++, 1, 1, 2);
    }
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(row, 1);
    middle->addLayout(fields, 1);

    auto* commands = new QGridLayout;
    commands->addWidget(button(IDC_ADD, QStringLiteral("追加"), &CPersonDataDialog::OnAdd), 0, 0);
    commands->addWidget(button(IDC_NEW, QStringLiteral("新規"), &CPersonDataDialog::OnNew), 1, 0);
    commands->addWidget(button(IDC_DELETE, QStringLiteral("削除"), &CPersonDataDialog::OnDelete), 2,
                        0);
    commands->addWidget(button(IDC_UP, QStringLiteral("△上へ"), &CPersonDataDialog::OnMoveUp), 3,
                        0);
    commands->addWidget(button(IDC_DOWN, QStringLiteral("▽下へ"), &CPersonDataDialog::OnMoveDown),
                        4, 0);
    commands->addWidget(
        button(IDC_IMPORT, QStringLiteral("データ読み込み"), &CPersonDataDialog::OnImport), 0, 1);
    commands->addWidget(
        button(IDC_EXPORT, QStringLiteral("データ保存"), &CPersonDataDialog::OnExport), 1, 1);
    commands->addWidget(button(IDC_SEARCH, QStringLiteral("検索"), &CPersonDataDialog::OnSearch), 2,
                        1);
    commands->addWidget(button(IDC_SORT, QStringLiteral("ソート"), &CPersonDataDialog::OnSort), 3,
                        1);
    commands->addWidget(button(IDC_DEFAULT, QStringLiteral("デフォルト設定(&E)"),
                               &CPersonDataDialog::OnDefaultPerson),
                        4, 1);
    commands->setRowStretch(5, 1);
    middle->addLayout(commands);
    top->addLayout(middle);

    // The records.
    m_table = new QTableWidget(this);
    Register(IDC_LIST, m_table);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // Four rows at least: with the company fields shown the dialog still fits a screen 700
    // pixels high; the list takes whatever height the dialog has beyond that.
    m_table->setMinimumHeight(100);
    // Mouse presses in the list arrive at the viewport, not at the table itself. eventFilter
    // watches them there to notice clicks below or beside the cells.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &CPersonDataDialog::OnListSelection);
    top->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_okButton = button(IDC_OK, QStringLiteral("OK"), &CPersonDataDialog::OnOkButton);
    bottom->addWidget(m_okButton);
    bottom->addWidget(button(IDC_CANCEL, QStringLiteral("キャンセル"), nullptr));
    connect(static_cast<QPushButton*>(Control(IDC_CANCEL)), &QPushButton::clicked, this,
            &CPersonDataDialog::reject);
    top->addLayout(bottom);

    // findChildren goes down the whole tree, so the radio buttons inside the group boxes are
    // included. This has to follow the creation of the controls: one added later would miss the
    // handling of Enter and of the input mode in eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(800, 660);
}

// ---- Start, category and language -------------------------------------------------------------

int CPersonDataDialog::exec()
{
    // The dialog is filled before the modal loop starts. The showEvent that follows calls
    // OnInitDialog again, which m_initialized turns into no action; a dialog opened by show is
    // filled there instead.
    OnInitDialog();
    return QDialog::exec();
}

void CPersonDataDialog::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

// Fills the dialog once. The labels, kind combos and visibility follow m_category and m_language,
// so those are set first, and the table needs its columns before FillList can put items into them.
// Records already in m_list appear in the table at this point.
void CPersonDataDialog::OnInitDialog()
{
    if (m_initialized)
        return;
    m_initialized = true;
    m_category = 0;
    m_language = 0;
    UpdateLabels();
    FillKindCombos();
    UpdateVisibility();
    // The working record is only emptied here, without showing it; PushValues at the end of this
    // method brings it to the controls.
    LoadRecord(-2, false);
    m_unsavedNew = false;

    const auto& columns = Columns();
    m_table->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const Column& c : columns) {
        const auto* labels = CPersonDataList::GetFieldLabel(c.category, c.language, nullptr);
        headers << (labels && c.index < int(labels->size()) ? Q((*labels)[std::size_t(c.index)])
                                                            : QString());
    }
    m_table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < int(columns.size()); ++i)
        m_table->setColumnWidth(i, kColumnWidth);
    FillList();
    UpdateButtons();
    PushValues();
}

// A record holds separate fields for each pair of category and language, and this switches which
// set the controls show and edit. Names and photo are shared by all the views. Nothing is
// committed, because the texts typed so far are already in m_work.
void CPersonDataDialog::SetCategoryLanguage(int category, int language)
{
    if (category == m_category && language == m_language)
        return;
    m_category = category;
    m_language = language;
    UpdateLabels();
    // The combos need the labels of the new language before the fields are shown, since
    // SplitKindText gives a position in that list.
    FillKindCombos();
    UpdateVisibility();
    // With no record found at -1, LoadRecord leaves m_work as it is and only shows it again, so
    // changes made in the other view are kept.
    LoadRecord(-1, true);
}

void CPersonDataDialog::UpdateLabels()
{
    for (const auto& l : kLabels)
        if (auto* w = qobject_cast<QLabel*>(Control(l.label)))
            w->setText(ResString(m_language ? l.english : l.japanese));
}

void CPersonDataDialog::FillKindCombos()
{
    // Clearing and refilling a combo sends currentIndexChanged. Without the guard OnFieldChanged
    // would join the texts still standing in the edits with the new labels and write them into the
    // fields of the new view.
    ++m_loading;
    for (int k = 0; k < kKindCount; ++k) {
        QComboBox* combo = Combo(kKinds[k].combo);
        combo->clear();
        for (const auto& entry : GetKindLabels(k, m_language))
            combo->addItem(Q(entry));
        combo->setCurrentIndex(0);
    }
    --m_loading;
}

void CPersonDataDialog::UpdateVisibility()
{
    // The two conditions are independent: the English company view shows the company block and
    // hides the postal code. Hiding a control does not touch its value in m_work.
    const bool company = m_category == 1;
    for (int id : kCompanyBlock)
        Control(id)->setVisible(company);
    const bool japanese = m_language == 0;
    for (int id : {int(IDC_POSTAL_LABEL), int(IDC_POSTAL), int(IDC_ADDRESS_SEARCH)})
        Control(id)->setVisible(japanese);
}

// ---- The working record -------------------------------------------------------------------------

void CPersonDataDialog::LoadRecord(int index, bool show)
{
    // -2 empties the working record; any other index copies that record, so edits stay out of the
    // list until CommitWorkRecord. If there is no such record, m_work and m_unsavedNew keep their
    // values. m_current is not changed here: the caller has to set it to match.
    if (index == -2) {
        CPersonDataList::ClearRecord(&m_work);
        m_unsavedNew = false;
    } else if (const CPersonRecord* r = m_list.GetRecord(index)) {
        m_work = *r;
        m_unsavedNew = false;
    }
    if (show)
        PushValues();
}

// Reads the working copy, so the result includes what has been typed but not committed. For a kind
// field it is the whole stored value, with the label in front.
std::string CPersonDataDialog::DisplayField(int display) const
{
    const int stored = CPersonDataList::GetDisplayIndex(m_category, display);
    return m_work.fields[m_category][m_language][stored];
}

// Shows m_work in all the edits, combos and the photo. m_loading is raised meanwhile, so setting
// the texts neither marks the record as changed nor reports characters that cannot be kept.
void CPersonDataDialog::PushValues()
{
    ++m_loading;
    for (const auto& n : kNameFields)
        Edit(n.edit)->setText(Q(m_work.names[n.language][n.index]));
    for (const auto& f : kPlainFields)
        Edit(f.edit)->setText(Q(DisplayField(f.display)));
    for (int k = 0; k < kKindCount; ++k) {
        QComboBox* combo = Combo(kKinds[k].combo);
        // Starts from the present choice because SplitKindText leaves the selection alone for an
        // empty value: a label picked before its text is typed survives a redraw.
        int selection = combo->currentIndex();
        std::string text;
        SplitKindText(k, DisplayField(kKinds[k].display), text, selection);
        combo->setCurrentIndex(selection);
        Edit(kKinds[k].edit)->setText(Q(text));
    }
    --m_loading;
    ShowPhotoOfWork();
}

void CPersonDataDialog::SetWorkField(int index, const std::string& text, int category, int language)
{
    // For the two categories index is a display index and is translated below; for names and
    // extras it is the stored index itself. Extra 0 holds the path of the photo.
    const int lang = language ? 1 : 0;
    if (category == kNames) {
        if (index >= 0 && index < 2)
            m_work.names[lang][index] = text;
    } else if (category == kExtra) {
        if (index >= 0 && index < CPersonRecord::kExtras)
            m_work.extra[index] = text;
    } else if (category == 0 || category == 1) {
        const int stored = CPersonDataList::GetDisplayIndex(category, index);
        if (stored >= 0 && stored < CPersonRecord::kFields)
            m_work.fields[category][lang][stored] = text;
    }
    m_modified = 1;
    // With no row current the text belongs to a new person. This flag is what later allows
    // CommitWorkRecord to append the record.
    if (m_current < 0)
        m_unsavedNew = true;
}

QString CPersonDataDialog::FieldName(int id) const
{
    // The names have fixed label strings: language 1 with index 1 gives 42118, language 0 with
    // index 0 gives 42115. The other edits take the field label of the current category and
    // language, and an id found in neither table gives an empty string.
    for (const auto& n : kNameFields)
        if (n.edit == id)
            return ResString(n.language ? (n.index ? 42118 : 42116) : (n.index ? 42117 : 42115));
    int display = -1;
    for (const auto& f : kPlainFields)
        if (f.edit == id)
            display = f.display;
    for (const auto& k : kKinds)
        if (k.edit == id)
            display = k.display;
    const auto* labels = CPersonDataList::GetFieldLabel(m_category, m_language, nullptr);
    const int stored = CPersonDataList::GetDisplayIndex(m_category, display);
    return display >= 0 && labels && stored >= 0 && stored < int(labels->size())
        ? Q((*labels)[std::size_t(stored)])
        : QString();
}

void CPersonDataDialog::OnFieldChanged(int id)
{
    // What the user types is told about before it goes into the record, where characters that
    // the record file cannot keep would become '?'.
    if (const QLineEdit* edit = Edit(id)) {
        // Keeps the last text of each edit for the next comparison. It is brought up to date
        // during loading too, so the user's first keystroke is compared with the text the program
        // put there and not with the previous person's.
        QString& before = m_fieldTexts[id];
        const QString text = edit->text();
        if (!m_loading && m_initialized)
            TellUnencodable(FieldName(id), before, text);
        before = text;
    }
    if (m_loading || !m_initialized)
        return;
    // The three tables are searched in turn, and the first that knows the id writes the field.
    // Names go to the same place in every view, so they pass their own language and not
    // m_language.
    for (const auto& n : kNameFields)
        if (n.edit == id) {
            SetWorkField(n.index, C(Edit(id)->text()), kNames, n.language);
            UpdateButtons();
            return;
        }
    for (const auto& f : kPlainFields)
        if (f.edit == id) {
            SetWorkField(f.display, C(Edit(id)->text()), m_category, m_language);
            return;
        }
    // Edit and combo of a kind lead to the same step: the stored value is put together anew from
    // both, whichever of them changed.
    for (int k = 0; k < kKindCount; ++k)
        if (kKinds[k].edit == id || kKinds[k].combo == id) {
            SetWorkField(kKinds[k].display, ComposeKindText(k, C(Edit(kKinds[k].edit)->text())),
                         m_category, m_language);
            return;
        }
}

// Joins the chosen label and the text, the reverse of SplitKindText. With the labels A, B and the
// closing no-label entry, selection 1 and text 123 give B123, while selection 2 gives 123. An
// empty text stays empty, so a label alone never makes a field count as filled.
std::string CPersonDataDialog::ComposeKindText(int kind, const std::string& text) const
{
    if (text.empty() || kind < 0 || kind >= kKindCount)
        return text;
    const auto& list = GetKindLabels(kind, m_language);
    const int selection = Combo(kKinds[kind].combo)->currentIndex();
    if (selection < 0 || selection >= int(list.size()) || IsNoLabel(list, selection))
        return text;
    return list[std::size_t(selection)] + text;
}

// Takes a stored value apart into label and text. With the labels A, B and the closing entry, B123
// gives selection 1 and text 123, while 123 matches no label and gives selection 2 with the whole
// value. The first match wins, so a label that begins like a longer one must stand behind it in
// the list. For an empty value selection is left untouched.
void CPersonDataDialog::SplitKindText(int kind, const std::string& value, std::string& text,
                                      int& selection) const
{
    text.clear();
    if (value.empty())
        return;
    const auto& list = GetKindLabels(kind, m_language);
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (value.compare(0, list[i].size(), list[i]) == 0) {
            selection = int(i);
            text = value.substr(list[i].size());
            return;
        }
    selection = int(list.size()) - 1;
    text = value;
}

// Brings the working record into the list and returns true only if the list changed. With a
// current row it replaces that record; without one it appends, provided the caller allows it,
// something was entered and the record is not empty.
bool CPersonDataDialog::CommitWorkRecord(bool appendAllowed)
{
    if (m_current < 0) {
        if (!appendAllowed || !m_unsavedNew || CPersonDataList::IsEmptyRecord(&m_work))
            return false;
        m_list.Add(std::make_unique<CPersonRecord>(m_work));
        // The appended record becomes the current row. A caller that wants empty fields next has
        // to set m_current back to -1 itself, as OnNew does.
        m_current = m_list.GetCount() - 1;
        m_unsavedNew = false;
        m_modified = 1;
        // Before OnInitDialog the table has no columns or rows; FillList will show the record
        // then.
        if (m_initialized) {
            m_table->setRowCount(m_list.GetCount());
            FillRow(m_current);
        }
        return true;
    }
    // An emptied working record is not written over the stored one: clearing the fields does not
    // remove a person, only OnDelete does. An unchanged record is skipped as well, so it does not
    // count as a modification.
    if (CPersonDataList::IsEmptyRecord(&m_work) || m_list.IsSameRecord(m_current, &m_work))
        return false;
    m_list.SetAt(m_current, new CPersonRecord(m_work));
    m_modified = 1;
    if (m_initialized)
        FillRow(m_current);
    return true;
}

// ---- The list -----------------------------------------------------------------------------------

void CPersonDataDialog::FillList()
{
    // Rebuilding the rows can change the table's selection, which must not look like the user
    // choosing a record. The guard is a counter because MarkRow raises it again inside: 1, 2, 1
    // and then 0 at the end.
    ++m_selectionSuspended;
    m_table->clearContents();
    m_table->setRowCount(m_list.GetCount());
    for (int r = 0; r < m_list.GetCount(); ++r)
        FillRow(r);
    MarkRow(m_current);
    --m_selectionSuspended;
}

// Rewrites the cells of one row from the stored record, reusing items that exist and creating the
// others. The row must already be in the table, so callers that add a record raise the row count
// first.
void CPersonDataDialog::FillRow(int row)
{
    const CPersonRecord* record = m_list.GetRecord(row);
    if (!record || row >= m_table->rowCount())
        return;
    const auto& columns = Columns();
    for (int c = 0; c < int(columns.size()); ++c) {
        const Column& col = columns[std::size_t(c)];
        const std::string value =
            CPersonDataList::GetField(record, col.category, col.language, col.index);
        auto* item = m_table->item(row, c);
        if (!item) {
            item = new QTableWidgetItem;
            m_table->setItem(row, c, item);
        }
        item->setText(Q(value));
    }
}

// Shows row as selected without running OnListSelection. Any row outside the table, such as -1,
// clears the selection. m_current is left to the caller.
void CPersonDataDialog::MarkRow(int row)
{
    ++m_selectionSuspended;
    if (row >= 0 && row < m_table->rowCount()) {
        m_table->selectRow(row);
        m_table->setCurrentCell(row, 0);
    } else {
        m_table->clearSelection();
    }
    --m_selectionSuspended;
}

void CPersonDataDialog::ScrollToRow(int row)
{
    if (row >= 0 && row < m_table->rowCount())
        if (auto* item = m_table->item(row, 0))
            m_table->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CPersonDataDialog::OnListSelection()
{
    if (m_selectionSuspended)
        return;
    const auto rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // The row is taken before the commit below. It stays valid because a commit either replaces a
    // record in place or appends at the end, and so moves no other row.
    const int row = rows.first().row();
    if (row == m_current)
        return;
    // What was typed is kept: over the record it belongs to, or as a new record.
    CommitWorkRecord(true);
    LoadRecord(row, true);
    // Set only after the commit, which still needs the old value to write the typed data over the
    // right record.
    m_current = row;
    MarkRow(row);
    UpdateButtons();
}

// Detaches the fields from the list but leaves their contents. The next change goes through
// SetWorkField with m_current at -1, so the contents are then kept as a new record and the one
// they came from is not overwritten.
void CPersonDataDialog::OnListClickEmpty()
{
    m_current = -1;
    MarkRow(-1);
    UpdateButtons();
}

// Makes a row current from outside the table, as the find dialog does through IPersonRowOwner. The
// working record is replaced without a commit; OnSearch commits before it opens that dialog. A row
// outside the list is ignored.
void CPersonDataDialog::SelectRow(int row)
{
    if (row < 0 || row >= m_list.GetCount())
        return;
    m_current = row;
    LoadRecord(row, true);
    MarkRow(row);
    ScrollToRow(row);
    UpdateButtons();
}

// ---- Commands -----------------------------------------------------------------------------------

void CPersonDataDialog::UpdateButtons()
{
    // Adding depends on the working record, the row commands on m_current. With three records and
    // row 2 current, up is enabled and down is not, since 2 is the last index. The photo's delete
    // button is hidden, not disabled, while extra 0 holds no path.
    const bool work = !CPersonDataList::IsEmptyRecord(&m_work);
    const bool valid = m_current >= 0 && m_current < m_list.GetCount();
    Control(IDC_ADD)->setEnabled(work);
    Control(IDC_NEW)->setEnabled(work && m_current >= 0);
    Control(IDC_DELETE)->setEnabled(valid);
    Control(IDC_UP)->setEnabled(valid && m_current > 0);
    Control(IDC_DOWN)->setEnabled(valid && m_current < m_list.GetCount() - 1);
    Control(IDC_DEFAULT)->setEnabled(!m_multiPerson && valid);
    Control(IDC_IMPORT)->setEnabled(true);
    Control(IDC_EXPORT)->setEnabled(true);
    Control(IDC_SEARCH)->setEnabled(m_list.GetCount() >= 2);
    Control(IDC_SORT)->setEnabled(m_list.GetCount() >= 2);
    Control(IDC_IMAGE_DELETE)->setVisible(!m_work.extra[0].empty());
}

// Appends a copy of the working record even when a row is current. That row keeps its stored
// contents, so a changed record can be added beside the one it came from.
void CPersonDataDialog::OnAdd()
{
    m_list.Add(std::make_unique<CPersonRecord>(m_work));
    const int added = m_list.GetCount() - 1;
    m_table->setRowCount(m_list.GetCount());
    FillRow(added);
    ScrollToRow(added);
    // The fields are emptied for the next person; they belong to no record, so what is typed
    // next is added, never written over the record just added.
    m_current = -1;
    MarkRow(-1);
    LoadRecord(-2, true);
    m_modified = 1;
    UpdateButtons();
    Control(IDC_NAME)->setFocus();
}

void CPersonDataDialog::OnNew()
{
    // Works for both cases: changes to a current record are stored in its row, and a newly typed
    // person is appended. m_current points at the row concerned when it is scrolled into view.
    if (CommitWorkRecord(true))
        ScrollToRow(m_current);
    m_current = -1;
    MarkRow(-1);
    LoadRecord(-2, true);
    UpdateButtons();
    Control(IDC_NAME)->setFocus();
}

void CPersonDataDialog::OnDelete()
{
    if (m_current < 0 || m_current >= m_list.GetCount())
        return;
    if (AfxMessageBox(42191u, MB_YESNO) != IDYES)
        return;
    // Removing the row makes the table move its selection. Unguarded, OnListSelection would run
    // with an m_current that no longer fits the list and commit the deleted person's data into it.
    ++m_selectionSuspended;
    m_list.RemoveAt(m_current);
    m_table->removeRow(m_current);
    --m_selectionSuspended;
    if (m_list.GetCount() > 0) {
        // The row number is kept, which selects the record that followed. Only after deleting the
        // last one does it go back: with three records, deleting row 2 leaves two, and row 1
        // becomes current. LoadRecord then drops whatever had been typed for the deleted person.
        if (m_current >= m_list.GetCount())
            m_current = m_list.GetCount() - 1;
        LoadRecord(m_current, true);
        MarkRow(m_current);
        ScrollToRow(m_current);
    } else {
        m_current = -1;
        LoadRecord(-2, true);
    }
    UpdateButtons();
    m_modified = 1;
}

void CPersonDataDialog::OnMoveUp()
{
    if (m_current <= 0 || m_current >= m_list.GetCount())
        return;
    // The typed changes must be in the list before the swap, because LoadRecord below reads the
    // record back from there. A row is current at this point, so there is nothing to append.
    CommitWorkRecord(false);
    m_list.Swap(m_current, m_current - 1);
    --m_current;
    LoadRecord(m_current, true);
    // Two rows have changed, and the table is filled again as a whole; FillList also marks the new
    // m_current.
    FillList();
    ScrollToRow(m_current);
    m_modified = 1;
    UpdateButtons();
}

void CPersonDataDialog::OnMoveDown()
{
    // The last row cannot go down: with three records the highest row allowed here is 1, which
    // becomes 2. The rest runs as in OnMoveUp.
    if (m_current < 0 || m_current >= m_list.GetCount() - 1)
        return;
    CommitWorkRecord(false);
    m_list.Swap(m_current, m_current + 1);
    ++m_current;
    LoadRecord(m_current, true);
    FillList();
    ScrollToRow(m_current);
    m_modified = 1;
    UpdateButtons();
}

void CPersonDataDialog::OnDefaultPerson()
{
    // These are the conditions under which UpdateButtons enables the button, checked again for
    // calls that do not come from it.
    if (m_multiPerson || m_current < 0 || m_current >= m_list.GetCount())
        return;
    m_list.SetCurrent(m_current, TRUE);
    // The working copy takes the new flags, so that writing it back keeps the mark.
    m_work.flags = m_list.GetRecord(m_current)->flags;
    m_modified = 1;
}

// ---- Photo --------------------------------------------------------------------------------------

QString CPersonDataDialog::ChooseImageFile(const QString& folder)
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("イメージファイルの読み込み"), folder,
                                        QStringLiteral("イメージ (*.bmp *.jpg *.jpeg *.png *.tif "
                                                       "*.tiff *.gif *.wmf *.emf *.pcd);;"
                                                       "すべてのファイル (*)"));
}

void CPersonDataDialog::OnChooseImage()
{
    const QString section = QStringLiteral("Inport"), entry = QStringLiteral("ImageFileDirectory");
    QString folder = CProfile::GetProfileText(section, entry);
    if (folder.isEmpty())
        folder = CProgramFolder::ProgramDir();
    const QString path = ChooseImageFile(folder);
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if that file is then refused, so
    // the next choice starts there.
    CProfile::WriteProfileText(section, entry, QFileInfo(path).absolutePath());
    // The record keeps the photo by its path alone, in CP932: a path it cannot hold would lead
    // nowhere when the card is drawn.
    if (const QStringList lost = cp932::Unencodable(path); !lost.isEmpty()) {
        ShowMessageBox(QStringLiteral("イメージファイルの場所（フォルダ名またはファイル名）に、シフ"
                                      "トJISにない文字があるため登録できません。\n%1\n%2\n別の"
                                      "場所のファイルを選ぶか、名前を変えてください。")
                           .arg(path, UnencodableList(lost)),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // -2 means the file exists but gives no picture. The record then keeps its earlier photo, and
    // LoadPreviewImage has left the preview as it was.
    if (LoadPreviewImage(path) != -2) {
        SetWorkField(0, C(path), kExtra, 0);
        UpdateButtons();
    }
}

// Shows the picture at path and returns what it found: 1 for a bitmap, 2 for a metafile, 0 for an
// empty path, -1 if there is no such file and -2 if it gives no picture. 0 and -1 clear the
// preview; -2 leaves the old one standing, and the caller decides what becomes of it.
int CPersonDataDialog::LoadPreviewImage(const QString& path)
{
    if (path.isEmpty()) {
        ClearPreview();
        return 0;
    }
    if (!QFileInfo(path).isFile()) {
        ClearPreview();
        return -1;
    }
    // The same table of picture files as flow-in frames load.
    QImage image;
    int result = -2;
    CDIB bitmap;
    CWMF wmf;
    cardpicture::Kind kind = cardpicture::Kind::Bitmap;
    if (cardpicture::Load(path, nullptr, bitmap, wmf, &kind)) {
        if (kind == cardpicture::Kind::Metafile) {
            CGlobalMem rendered;
            // A metafile has no pixels of its own, so it is first drawn into a 96 by 96 bitmap; 0
            // is the result for success. From here on both kinds are handled as an image.
            if (wmf.RenderToDIB(96, 96, rendered) == 0) {
                image = dib::PackedToImage(rendered.Data(), rendered.Size());
                result = 2;
            }
        } else if (!bitmap.IsEmpty()) {
            image = dib::PackedToImage(bitmap.GetHandle().Data(), bitmap.GetHandle().Size());
            result = 1;
        }
    }
    if (result < 0 || image.isNull())
        return -2;
    m_preview = image;
    // The proportions are kept: a picture of 200 by 100 in the area of 88 by 112 becomes 88 by 44.
    // m_preview holds the image at its full size.
    m_previewButton->setIcon(QIcon(QPixmap::fromImage(
        image.scaled(m_previewButton->iconSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    m_previewButton->setText(QString());
    return result;
}

void CPersonDataDialog::ClearPreview()
{
    m_preview = QImage();
    if (m_previewButton) {
        m_previewButton->setIcon(QIcon());
        m_previewButton->setText(QStringLiteral("イメージ"));
    }
}

void CPersonDataDialog::ShowPhotoOfWork()
{
    // A photo that cannot be read shows nothing rather than the previous person's.
    if (LoadPreviewImage(Q(m_work.extra[0])) == -2)
        ClearPreview();
    if (Control(IDC_IMAGE_DELETE))
        Control(IDC_IMAGE_DELETE)->setVisible(!m_work.extra[0].empty());
}

// Only the path in the working record is emptied; the picture file itself is not touched. The
// change reaches the list with the next commit.
void CPersonDataDialog::OnDeleteImage()
{
    SetWorkField(0, std::string(), kExtra, 0);
    ClearPreview();
    UpdateButtons();
}

// ---- Address completion -------------------------------------------------------------------------

void CPersonDataDialog::OnAddressSearch()
{
    // The dialog also runs without a postal dictionary; the search then does nothing.
    if (!m_pPostalDict)
        return;
    // postal and address go in as they stand in the record and come back completed; company is
    // only filled by the search. They are copies, so the record is unchanged until the
    // SetWorkField calls below.
    std::string postal = DisplayField(0), address = DisplayField(1), company, text;
    CAddressCompleter completer(m_pPostalDict, &m_pPostalDict->Block());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int done = completer.Complete(postal, address, company, text);
    QApplication::restoreOverrideCursor();
    if (!done)
        return;
    // An address that already contains the one found is left alone, so a street number typed
    // behind the town is not lost. The comparison is made on QString because a search by bytes in
    // CP932 could match from the second byte of a character.
    if (!address.empty() && !Q(DisplayField(1)).contains(Q(address))) {
        SetWorkField(1, address, m_category, m_language);
        // The company found goes into display field 8, the first company line, which belongs to
        // the company category only.
        if (m_category == 1 && !company.empty())
            SetWorkField(8, company, m_category, m_language);
        PushValues();
    }
    // Only a complete code replaces the typed one: 1000001 has 7 bytes and is taken, a bare 100 is
    // not. SetWorkField changes m_work alone, so the edits are refreshed afterwards.
    if (postal != DisplayField(0) && postal.size() >= 7) {
        SetWorkField(0, postal, m_category, m_language);
        PushValues();
    }
    // Puts the cursor behind the address without selecting it, so the user can go on typing the
    // rest.
    Edit(IDC_ADDRESS1)->end(false);
}

// ---- Import, export, search and sort -----------------------------------------------------------

int CPersonDataDialog::RunModal(QDialog& dialog)
{
    // ImportFile, OnSearch and OnSort start their dialogs through this one place.
    return dialog.exec();
}

QString CPersonDataDialog::ChooseImportFile(const QString& folder)
{
    return QFileDialog::getOpenFileName(
        this, QStringLiteral("データ読み込み"), folder,
        QStringLiteral("データファイル (*.csv *.txt *.xls *.CSV *.TXT *.XLS);;"
                       "テキストファイル (*.csv *.txt *.CSV *.TXT);;"
                       "Excelファイル (*.xls *.XLS)"));
}

QString CPersonDataDialog::ChooseExportFile(const QString& folder)
{
    QFileDialog dialog(this, QStringLiteral("データ保存"), folder,
                       QStringLiteral("データファイル(*.CSV,*.TXT) (*.csv *.txt *.CSV *.TXT)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets CSV. Cancelling gives an empty string, which OnExport
    // takes as no choice.
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CPersonDataDialog::OnImport()
{
    // Typed data must be in the list first: ImportFile empties the working record after adding the
    // new ones. In replace mode the committed record goes with the others.
    CommitWorkRecord(true);
    const QString path = ChooseImportFile(FileDialogStartFolder(QString()));
    if (path.isEmpty() || RefuseNotRegularFile(path, ResString(42193)))
        return;
    // The last three characters in capitals decide, so list.csv and LIST.CSV are treated alike.
    const QString kind = path.right(3).toUpper();
    if (kind == QLatin1String("XLS")) {
        // A workbook is first turned into a CSV file in a temporary folder and then takes the same
        // way as any other. The folder lives until the end of this block, so the file is still
        // there while ImportFile reads it.
        QTemporaryDir temp;
        const QString csv = temp.isValid() ? temp.filePath(QStringLiteral("~Tx.csv")) : QString();
        if (csv.isEmpty())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const int converted = ConvertXlsToCsv(path, csv);
        // Restored before ImportFile, which opens a dialog of its own and would otherwise show it
        // under the wait cursor.
        QApplication::restoreOverrideCursor();
        if (converted)
            ImportFile(csv);
        return; // the temporary folder goes with its file
    }
    if (kind != QLatin1String("CSV") && kind != QLatin1String("TXT")) {
        AfxMessageBox(42192u, MB_OK);
        return;
    }
    ImportFile(path);
}

// Reads the file, lets the user assign its columns, builds all the records and only then changes
// the list. Every return of 0 lies before that change, so a refused or cancelled import leaves
// m_list as it was. 1 means the records were taken.
int CPersonDataDialog::ImportFile(const QString& path)
{
    CsvSource source;
    switch (ReadCsvFile(path, source)) {
    case CsvReadResult::Ok: break;
    case CsvReadResult::CannotOpen: AfxMessageBox(42193u, MB_OK); return 0;
    case CsvReadResult::TooLarge:
        AfxMessageBox("ファイルが大きすぎるため読み込めません。", MB_OK);
        return 0;
    case CsvReadResult::Damaged:
        AfxMessageBox("ファイルの内容が正しくないため読み込めません。", MB_OK);
        return 0;
    case CsvReadResult::Empty: AfxMessageBox("読み込むデータがありません。", MB_OK); return 0;
    }
    // The dialog keeps a reference to source, not a copy, so source has to outlive it; being
    // declared first, it is destroyed last.
    CCsvAssignDialog assign(source, this);
    if (RunModal(assign) != QDialog::Accepted)
        return 0;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::unique_ptr<CPersonRecord>> records;
    std::vector<RecordLoss> losses; // of the records that lose something
    records.reserve(source.records.size());
    for (std::size_t i = 0; i < source.records.size(); ++i) {
        auto record = std::make_unique<CPersonRecord>();
        RecordLoss loss;
        FillRecordFromSource(*record, source, i, assign.m_assign, &loss);
        if (!loss.Empty())
            losses.push_back(std::move(loss));
        records.push_back(std::move(record));
    }
    // Characters the records cannot keep are told before anything is taken, so that the user
    // can change them in the file instead; fields only shortened are told after the import.
    const bool unencodable = HasUnencodable(losses);
    if (unencodable) {
        // Override cursors are stacked, so each one set needs exactly one restore. The wait cursor
        // is taken off for the question, which leaves nothing to restore if the user says no, and
        // is set again for the rest.
        QApplication::restoreOverrideCursor();
        if (AfxMessageBox(ImportLossText(losses), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Mode 1 replaces the records, mode 0 adds behind them. The new records are complete by now,
    // so emptying the list cannot leave it without its replacement.
    if (assign.m_mode == 1)
        m_list.RemoveAll();
    for (auto& record : records)
        m_list.Add(std::move(record));
    // The old row number may belong to a record that is gone. The fields are emptied and no row is
    // selected, so what is typed next becomes a new person.
    m_current = -1;
    LoadRecord(-2, true);
    m_unsavedNew = false;
    FillList();
    m_modified = 1;
    UpdateButtons();
    QApplication::restoreOverrideCursor();
    // If there were characters that cannot be kept, the question above has already listed the
    // losses, so they are not told twice.
    if (!unencodable && !losses.empty())
        AfxMessageBox(ImportLossText(losses), MB_OK | MB_ICONINFORMATION);
    return 1;
}

void CPersonDataDialog::OnExport()
{
    // The export is built from the list, so without this the last typed changes would be missing
    // from the file.
    CommitWorkRecord(true);
    const QString path = ChooseExportFile(FileDialogStartFolder(QString()));
    if (path.isEmpty())
        return;
    ExportCsv(path);
}

// Returns 0 only when the file could not be written; having nothing to save is reported to the
// user but counts as 1. The text is complete before the file is opened, so an empty list never
// touches an existing file.
int CPersonDataDialog::ExportCsv(const QString& path)
{
    std::string text;
    std::vector<RecordLoss> shortened;
    if (!BuildExportText(m_list, text, &shortened)) {
        AfxMessageBox("保存するデータが入力されていません", MB_OK);
        return 1;
    }
    CAtomicFile file(path);
    // The three steps run in this order and stop at the first that fails, so Commit is reached
    // only after the whole text was written. ErrorString supplies the reason for the message
    // below.
    if (file.Open() && file.Write(text.data(), qint64(text.size())) && file.Commit()) {
        // The file keeps fewer bytes of a field than the records do: said once, when written.
        if (!shortened.empty())
            AfxMessageBox(ExportLossText(shortened), MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    ShowMessageBox(QStringLiteral("保存ができませんでした\n%1\n%2").arg(path, file.ErrorString()),
                   MB_OK);
    return 0;
}

void CPersonDataDialog::OnSearch()
{
    if (m_list.GetCount() < 2)
        return;
    // The search reads the list, and a hit replaces the working record through SelectRow. The
    // commit makes typed data searchable and keeps it from being lost.
    CommitWorkRecord(true);
    CFindStringDialog dlg(this, &m_list, this);
    RunModal(dlg);
}

void CPersonDataDialog::OnSort()
{
    if (m_list.GetCount() < 2)
        return;
    // Sorting moves the stored records only, so the typed data has to be among them first.
    CommitWorkRecord(true);
    CPersonSortDialog dlg(this);
    if (RunModal(dlg) != QDialog::Accepted)
        return;
    // When the sort reports false, the current row and the working record stay as they are.
    if (!SortPersonRecords(m_list, dlg.m_keys))
        return;
    m_modified = 1;
    // After sorting, the old row number points at a different person. Keeping it would let the
    // next commit write this working record over someone else's.
    m_current = -1;
    LoadRecord(-2, true);
    m_unsavedNew = false;
    FillList();
    UpdateButtons();
}

// ---- OK, cancel and the keyboard ----------------------------------------------------------------

void CPersonDataDialog::OnOkButton()
{
    // What was typed last counts without pressing the add button: it is stored over the current
    // record or appended as a new one.
    CommitWorkRecord(true);
    QDialog::accept();
}

// The cancel button, Escape and closing the window all come here, so each asks the same question
// once something was changed. Any answer but yes keeps the dialog open.
void CPersonDataDialog::reject()
{
    if (m_modified && AfxMessageBox(42180u, MB_YESNO) != IDYES)
        return;
    QDialog::reject();
}

bool CPersonDataDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // A press outside the cells gives an invalid index and detaches the fields. Returning
        // false lets the table handle the press as usual in either case.
        if (!m_table->indexAt(me->position().toPoint()).isValid())
            OnListClickEmpty();
        return false;
    }
    if (m_ime && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The names always take Japanese; the addresses and the company block only in the
        // Japanese view. Leaving any of them gives the user's input state back.
        static constexpr int kNames[] = {IDC_NAME, IDC_READING};
        static constexpr int kOthers[] = {IDC_ADDRESS1, IDC_ADDRESS2, IDC_COMPANY1, IDC_COMPANY2,
                                          IDC_SECTION1, IDC_SECTION2, IDC_POSITION};
        auto among = [&](const auto& ids) {
            return std::any_of(std::begin(ids), std::end(ids),
                               [&](int id) { return Control(id) == watched; });
        };
        const bool name = among(kNames), other = among(kOthers);
        // The address and company fields are restored on leaving in both views, although the mode
        // is set for them only in the Japanese one.
        if (event->type() == QEvent::FocusIn && (name || (other && m_language == 0)))
            m_ime->SetConversionMode(2, 1, static_cast<QWidget*>(watched), 0);
        else if (event->type() == QEvent::FocusOut && (name || other))
            m_ime->RestoreState();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(event);
        // Enter works like Tab in the fields and presses the button that has the focus; a disabled
        // button is passed over. With Ctrl or Alt the key goes on unchanged.
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QWidget* focus = QApplication::focusWidget();
            if (focus == m_okButton)
                OnOkButton();
            else if (auto* b = qobject_cast<QPushButton*>(focus); b && b->isEnabled())
                b->click();
            else
                focusNextChild();
            // The key ends here. Passed on, it could reach QDialog, which would answer Enter with
            // a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
