/*
 * Lets the user pick a label paper by group, maker and product, and keeps the choice for the
 * caller. m_papers owns the papers read from the definition files; m_fullView and m_searchList
 * only point into it. A refill runs down one chain, FillLists, FillCompanyList, FillProductList
 * and UpdatePaperOptions, steered by the texts m_strGroup, m_strMaker and m_strProduct.
 * StoreFromControls brings the user's changes back into the members, and m_filling mutes the slots
 * while code changes the controls. Papers and card settings must be in place before the first
 * show, when the lists are first filled.
 */
#include "CPaperSelectDialog.h"

#include "CPaperFileLoader.h"
#include "CPaperInfoDialog.h"
#include "CPaperSearchDialog.h"
#include "CUserSheetListDialog.h"

#include "model/CPaperDefFile.h"
#include "model/DefinitionText.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// One tab of the group bar: the text to compare with papers and the text to show.
struct GroupRow {
    const char* group; // compared with a paper's group field
    const char* caption;
};
// The order is the tab order, so OnTabChanged can index this table with the tab number. Only
// groups listed here have their last choice stored and recalled.
constexpr GroupRow kGroupTable[] = {
    {"名刺", "名刺ラベル"},
    {"ﾕｰｻﾞｰｼｰﾄ", "ユーザーシート"},
};

// The group that stands for every paper of the active list.
const std::string kAllGroups = "all";

// Literals in this source are UTF-8 while paper texts are CP932, so a literal is converted before
// it is compared with a paper's field or joined to a list entry.
std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// The modeless window shown while a paper file is read.
class PaperLoadWindow {
public:
    PaperLoadWindow()
    {
        m_label.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_label.setMargin(16);
        Set(CPaperFileLoader::ProgressText(0));
        m_label.show();
    }
    ~PaperLoadWindow() { Set(QString()); }
    void Set(const QString& text)
    {
        m_label.setText(text);
        // Draws at once. A queued update would wait for the event loop, which does not run while
        // the file is being read.
        m_label.repaint();
    }

private:
    QLabel m_label;
};

// Widens a list so that its longest entry shows whole; a list never narrows again while the
// dialog is open, so that the dialog does not jump as the lists are filled.
void FitListToContents(QListWidget* list)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
    // Room for the text, both frame edges, a vertical scroll bar and some slack. With a widest
    // text of 120, a frame of 1, a scroll bar of 16 and an average character of 7 this gives 120 +
    // 2 + 16 + 14 + 8 = 160 pixels.
    const int width = widest + 2 * list->frameWidth() +
        list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
        2 * metrics.averageCharWidth() + 8;
    if (width > list->minimumWidth())
        list->setMinimumWidth(width);
}

} // namespace

CPaperSelectDialog::CPaperSelectDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    m_StartPaper.Reset();
    m_nLabelReverse =
        CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("LabelReverse"), 0);
    setWindowTitle(QStringLiteral("用紙の設定"));
    QFont f(QStringLiteral("IPAPGothic"));
    f.setPointSize(10);
    setFont(f);

    m_tab = new QTabBar(this);
    m_tab->setObjectName(QString::number(IDC_GROUP_TAB));
    m_tab->setExpanding(true);
    m_makerList = new QListWidget(this);
    m_makerList->setObjectName(QString::number(IDC_MAKER_LIST));
    m_productList = new QListWidget(this);
    m_productList->setObjectName(QString::number(IDC_PRODUCT_LIST));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QString::number(IDC_PREVIEW));
    m_preview->setMinimumSize(200, 240);
    // Keeps the pixmap's size out of the layout. Otherwise each rendered preview would become the
    // label's size hint and could hold the dialog at that size or push it larger.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    // The radios stand in pairs at 0 and 1, 2 and 3, 4 and 5. The even one means value 0 and the
    // odd one value 1, which LoadToControls and StoreFromControls rely on.
    const int radioIds[6] = {IDC_PORTRAIT,        IDC_LANDSCAPE,  IDC_SAME_DESIGN,
                             IDC_DESIGN_PER_CARD, IDC_ONE_PERSON, IDC_SEVERAL_PERSONS};
    const char* radioTexts[6] = {"縦置き",           "横置き",
                                 "全て同じデザイン", "名刺単位にデザイン",
                                 "一人分を作る",     "複数人分を作る"};
    for (int i = 0; i < 6; ++i) {
        m_radios[i] = new QRadioButton(QString::fromUtf8(radioTexts[i]), this);
        // The object name carries the control id as a number; Radio and Button search by it.
        m_radios[i]->setObjectName(QString::number(radioIds[i]));
    }
    auto makeButton = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press the one with the focus instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    m_ok = makeButton(IDOK, "OK");
    m_ok->setDefault(true);
    m_cancel = makeButton(IDCANCEL, "キャンセル");
    m_info = makeButton(IDC_PAPER_INFO, "用紙情報(&I)");
    m_userSheet = makeButton(IDC_USER_SHEET, "ユーザーシート作成(&U)");
    m_search = makeButton(IDC_SEARCH, "検索(&S)");
    m_clearSearch = makeButton(IDC_CLEAR_SEARCH, "検索解除(&N)");

    // Layout.
    auto* lists = new QGridLayout;
    // The headings carry the lists' mnemonics.
    auto* makerHeading = new QLabel(QStringLiteral("会社名(&C)"), this);
    makerHeading->setBuddy(m_makerList);
    auto* productHeading = new QLabel(QStringLiteral("型番・面付け(&T)"), this);
    productHeading->setBuddy(m_productList);
    lists->addWidget(makerHeading, 0, 0);
    lists->addWidget(productHeading, 0, 1);
    lists->addWidget(m_makerList, 1, 0);
    lists->addWidget(m_productList, 1, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(m_tab);
    left->addLayout(lists);

    auto* orientationBox = new QGroupBox(QStringLiteral("用紙方向"), this);
    auto* ob = new QHBoxLayout(orientationBox);
    ob->addWidget(m_radios[0]);
    ob->addWidget(m_radios[1]);
    auto* designRow = new QHBoxLayout;
    designRow->addWidget(m_radios[2]);
    designRow->addWidget(m_radios[3]);
    auto* personsRow = new QHBoxLayout;
    personsRow->addWidget(m_radios[4]);
    personsRow->addWidget(m_radios[5]);
    auto* options = new QVBoxLayout;
    options->addWidget(orientationBox);
    options->addLayout(designRow);
    options->addLayout(personsRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(m_preview, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_info);
    buttons->addWidget(m_userSheet);
    buttons->addWidget(m_search);
    buttons->addWidget(m_clearSearch);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(options);
    all->addLayout(buttons);

    // Each radio pair is a group of its own.
    for (int i = 0; i < 6; i += 2) {
        // Radios with the same parent exclude one another by default, so without these groups the
        // design pair and the persons pair would share a single check mark.
        auto* g = new QButtonGroup(this);
        g->addButton(m_radios[i], 0);
        g->addButton(m_radios[i + 1], 1);
    }

    connect(m_tab, &QTabBar::currentChanged, this, &CPaperSelectDialog::OnTabChanged);
    connect(m_makerList, &QListWidget::currentRowChanged, this,
            &CPaperSelectDialog::OnMakerChanged);
    connect(m_productList, &QListWidget::currentRowChanged, this,
            &CPaperSelectDialog::OnProductChanged);
    // A click on the entry already selected counts as a choice too.
    connect(m_makerList, &QListWidget::itemClicked, this, &CPaperSelectDialog::OnMakerChanged);
    for (int i : {0, 1})
        connect(m_radios[i], &QRadioButton::toggled, this, [this](bool on) {
            // Switching the pair toggles both buttons, one off and one on. Acting on the "on"
            // signal alone runs the handler once per switch.
            if (on)
                OnOrientationChanged();
        });
    connect(m_ok, &QPushButton::clicked, this, &CPaperSelectDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPaperSelectDialog::reject);
    connect(m_clearSearch, &QPushButton::clicked, this, &CPaperSelectDialog::ClearSearch);
    connect(m_search, &QPushButton::clicked, this, &CPaperSelectDialog::Search);
    connect(m_info, &QPushButton::clicked, this, &CPaperSelectDialog::ShowPaperInfo);
    connect(m_userSheet, &QPushButton::clicked, this, &CPaperSelectDialog::EditUserSheets);
}

CPaperSelectDialog::~CPaperSelectDialog()
{
    ClearPaperLists();
}

// Makes the first show open on the paper and settings of an existing card. The member values are
// radio values, so a true portrait or pagePerBlock becomes 0. Calling it after the first show does
// not move the lists, because OnInitDialog does not run again.
void CPaperSelectDialog::SetOpenCard(const CPaperInfo& paper, const OpenCard& card)
{
    m_StartPaper.Copy(paper);
    m_bStartPortrait = card.portrait;
    m_bStartSameDesign = card.pagePerBlock;
    m_nOrientation = card.portrait ? 0 : 1;
    m_nDesign = card.pagePerBlock ? 0 : 1;
    m_nPersons = card.personsMode ? 1 : 0;
    m_openCard = card;
    m_hasOpenCard = true;
    m_bStartFromPaper = 1;
}

// Sets the starting options for a new card. photoCard also selects the default paper texts in
// FillLists and the profile keys in KeySuffix, so it has to be known before the lists are filled.
void CPaperSelectDialog::SetNewCardPattern(int pagePerBlock, int personPerLabel, int noCardData,
                                           int photoCard, int fromStartUp)
{
    m_nDesign = pagePerBlock ? 0 : 1;
    m_nPersons = personPerLabel ? 1 : 0;
    m_bPersonsLocked = noCardData ? 1 : 0;
    m_bPhotoCard = photoCard ? 1 : 0;
    // At start-up no card is open whose settings the first paper could take; the lists open on
    // the group's remembered paper (only an open card's paper comes before it).
    if (fromStartUp)
        m_bOptionsSet = 1;
}

// Meant to be read after accept, which fills m_Result and the result flags; the design and persons
// values come straight from the members that accept stored from the radios.
CPaperSelectDialog::NewCardChoice CPaperSelectDialog::GetNewCardChoice() const
{
    NewCardChoice c;
    c.paper.Copy(m_Result);
    c.portrait = m_bResultPortrait;
    c.pagePerBlock = m_bResultSameDesign;
    c.labelReverse = m_nLabelReverse;
    // The opposite sense of pagePerBlock: 0 is one design for all labels, 1 a design per label.
    c.perLabel = m_nDesign;
    c.personPerLabel = m_nPersons;
    return c;
}

// ---- Paper lists ------------------------------------------------------------------------------

int CPaperSelectDialog::LoadPaperFile(const QString& name, int clear, int replace)
{
    CWaitCursor wait;
    PaperLoadWindow window;
    // The lists are emptied before the file is tried, so a failed load with clear set leaves no
    // papers behind.
    if (clear)
        ClearPaperLists();

    CPaperDefFile twin;
    // The twin is tried first. The text file is parsed only when the twin does not load, and a new
    // twin is then saved from it.
    if (twin.Load(name, m_papers, replace)) {
        // The view is rebuilt from scratch because a replaced paper would leave a dangling pointer
        // in it. m_searchList is not rebuilt here, so it must be empty before a load that can
        // replace papers.
        m_fullView.clear();
        for (auto& p : m_papers)
            m_fullView.push_back(p.get());
        return 1;
    }

    CPaperInfoList records;
    CPaperFileLoader::Rules rules; // versions 5.0 to 5.2, kept as 5.2
    const int read = CPaperFileLoader::ReadText(name, records, m_wVersion, rules,
                                                [&window](const QString& t) { window.Set(t); });
    if (read == 0)
        return 0;
    // Saved before the merge, so that the twin holds the records of this file alone and not the
    // papers already in the list.
    twin.Save(name, records, m_wVersion);
    // An update file replaces the papers it names whether it was read from its twin or its text.
    CPaperFileLoader::Merge(m_papers, records, replace);
    m_fullView.clear();
    for (auto& p : m_papers)
        m_fullView.push_back(p.get());
    return 1;
}

int CPaperSelectDialog::LoadStandardFiles()
{
    // Has to come first: this load clears the lists, while the later ones add to them or replace
    // papers in them. It is also the one file whose failure ends the loading with a message.
    if (!LoadPaperFile(ResString(42056), 1, 0)) {
        AfxMessageBox(42037, MB_OK);
        return 0;
    }
    // The result is ignored, so the papers of the first file stay usable without an update.
    LoadPaperFile(ResString(42146), 0, 1);
    // The default user sheets stand in only while the user has no user file of their own: a
    // user file without papers means every user sheet was deleted.
    if (!LoadPaperFile(ResString(42057), 0, 0) &&
        !CUserSheetListDialog::IsUserPaperFile(ResString(42057)))
        LoadPaperFile(ResString(42058), 0, 0);
    return 1;
}

// Both views hold plain pointers into m_papers and must never outlive its elements, so all three
// are emptied together.
void CPaperSelectDialog::ClearPaperLists()
{
    m_searchList.clear();
    m_fullView.clear();
    m_papers.clear();
}

// An empty search list means that no search is in force, and every paper is then offered. Callers
// therefore need no test of their own, but a search without hits cannot be shown as an empty list.
const std::vector<CPaperInfo*>& CPaperSelectDialog::ActiveList() const
{
    return m_searchList.empty() ? m_fullView : m_searchList;
}

// With exact set, the whole field must equal the group; otherwise the group may stand anywhere in
// it. The field "A,B" matches the group "B" only when exact is 0.
bool CPaperSelectDialog::GroupMatches(const std::string& field, const std::string& group,
                                      bool exact)
{
    if (group == kAllGroups)
        return true;
    return exact ? field == group : field.find(group) != std::string::npos;
}

// Photo cards keep a remembered choice of their own under shifted keys: item 1 is "_01" for an
// ordinary card and "_04" for a photo card.
std::string CPaperSelectDialog::KeySuffix(int n) const
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "_%02d", m_bPhotoCard ? n + 3 : n);
    return buf;
}

// ---- List logic -------------------------------------------------------------------------------

void CPaperSelectDialog::FillLists(int fromStart, int defaults, int choose)
{
    // Collects the distinct group names in order of first appearance. A field may name several
    // groups between commas, so "A,B" yields "A" and "B"; a field without a comma yields itself,
    // even when it is empty.
    m_groups.clear();
    for (CPaperInfo* p : ActiveList()) {
        const std::string& field = p->m_strGroupName;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = field.find(',', start);
            std::string piece =
                field.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (std::find(m_groups.begin(), m_groups.end(), piece) == m_groups.end())
                m_groups.push_back(std::move(piece));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }

    bool found = false;
    if (fromStart) {
        for (CPaperInfo* p : ActiveList()) {
            // The product must be equal, while the start paper's company need only be contained in
            // the listed one. The first such paper wins.
            if (p->m_strProductName == m_StartPaper.m_strProductName &&
                p->m_strCompanyName.find(m_StartPaper.m_strCompanyName) != std::string::npos) {
                m_strGroup = p->m_strGroupName;
                m_strMaker = p->m_strCompanyName;
                m_strProduct = p->m_strProductName;
                // These lines only ever raise the values to 1; a portrait or same-design start
                // leaves whatever SetOpenCard put there.
                if (!m_bStartPortrait)
                    m_nOrientation = 1;
                if (!m_bStartSameDesign)
                    m_nDesign = 1;
                found = true;
                break;
            }
        }
    }
    // With choose at 0 the caller's own group, maker and product stay, as EditUserSheets needs.
    // Otherwise defaults takes the texts from the string table, and without it the first group's
    // first paper is taken.
    if (!found && choose) {
        if (defaults) {
            m_strGroup = LoadResString(42145);
            m_strMaker = LoadResString(m_bPhotoCard ? 42249 : 42143);
            m_strProduct = LoadResString(m_bPhotoCard ? 42250 : 42144);
            m_nOrientation = 0;
        } else if (m_groups.empty()) {
            m_strGroup.clear();
            m_strMaker.clear();
            m_strProduct.clear();
        } else {
            m_strGroup = m_groups.front();
            m_strMaker.clear();
            m_strProduct.clear();
            for (CPaperInfo* p : ActiveList()) {
                if (p->m_strGroupName == m_strGroup) {
                    m_strMaker = p->m_strCompanyName;
                    m_strProduct = p->m_strProductName;
                    break;
                }
            }
        }
    }

    const bool searching = !m_searchList.empty();
    m_clearSearch->setEnabled(searching);
    // User sheets cannot be edited during a search, as the edit removes and reloads papers that
    // the search list may point to.
    m_userSheet->setEnabled(!searching);
    FillCompanyList(fromStart);
}

// Lists each maker of the current group once, in paper order, and then goes on to the products.
// m_makerEntries keeps the CP932 text of each row, so that a row index leads back to the exact
// maker text.
void CPaperSelectDialog::FillCompanyList(int fromStart)
{
    m_filling = true;
    m_makerList->clear();
    m_makerEntries.clear();
    if (!m_strGroup.empty()) {
        // A start paper or a search result has already fixed the maker and product, and the
        // remembered choice would overwrite them.
        if (!fromStart && !m_bSearchActive)
            LoadLastChoice(m_strGroup);
        for (CPaperInfo* p : ActiveList()) {
            if (!GroupMatches(p->m_strGroupName, m_strGroup, true))
                continue;
            const std::string& maker = p->m_strCompanyName;
            if (std::find(m_makerEntries.begin(), m_makerEntries.end(), maker) !=
                m_makerEntries.end())
                continue;
            m_makerEntries.push_back(maker);
            m_makerList->addItem(cp932::ToQString(maker));
            // Without a wanted maker, the first one listed becomes current; FillProductList needs
            // it to filter the papers.
            if (m_strMaker.empty())
                m_strMaker = maker;
        }
    }
    const auto it = std::find(m_makerEntries.begin(), m_makerEntries.end(), m_strMaker);
    m_nMakerIndex = it == m_makerEntries.end() ? 0 : int(it - m_makerEntries.begin());
    m_makerList->setCurrentRow(m_makerEntries.empty() ? -1 : m_nMakerIndex);
    FitListToContents(m_makerList);
    m_filling = false;
    FillProductList();
}

// Builds the text of a product row: the name padded to 15 bytes, two blanks, and for some papers
// the layout. A product "ABC" with one block of 2 columns and 5 rows becomes "ABC", 14 blanks and
// "2×5". GetSelectedPaper matches on the part before the layout, so the padding rule must stay the
// same there.
std::string CPaperSelectDialog::ProductEntry(const CPaperInfo& paper) const
{
    std::string entry = paper.m_strProductName;
    if (entry.size() < 15)
        entry.append(15 - entry.size(), ' ');
    entry += "  ";
    // Depends on the current group, so the same paper can have different rows under different
    // groups.
    if (paper.m_nLayoutKind == kPaperLayoutFixed &&
        (m_strGroup == Sj("タックシール") || m_strGroup == Sj("連続紙"))) {
        if (paper.m_Front.m_Blocks.empty()) {
            entry += Sj("  固定");
        } else {
            bool first = true;
            for (const CPaperFixedBlock& b : paper.m_Front.m_Blocks) {
                if (!first)
                    entry += ", ";
                first = false;
                entry += std::to_string(b.m_HorzPos.size()) + Sj("×") +
                    std::to_string(b.m_VertPos.size());
            }
        }
    }
    return entry;
}

// Lists the products of the current group and maker and selects the wanted one. m_productEntries
// and the list widget are inserted at the same position, so a row number is valid in both.
void CPaperSelectDialog::FillProductList()
{
    m_filling = true;
    m_productList->clear();
    m_productEntries.clear();
    if (!m_strGroup.empty()) {
        for (CPaperInfo* p : ActiveList()) {
            if (!GroupMatches(p->m_strGroupName, m_strGroup, true) ||
                p->m_strCompanyName != m_strMaker)
                continue;
            const std::string entry = ProductEntry(*p);
            // A sorted list: letters compared without regard to case, equal entries in the
            // order they came.
            const std::string key = deftext::UpperCase(entry);
            // The first entry with a strictly greater key is the place to insert, which puts an
            // equal entry after those already there.
            const auto pos =
                std::find_if(m_productEntries.begin(), m_productEntries.end(),
                             [&key](const std::string& e) { return deftext::UpperCase(e) > key; });
            const int row = int(pos - m_productEntries.begin());
            m_productEntries.insert(pos, entry);
            m_productList->insertItem(row, cp932::ToQString(entry));
            // This is the first paper in file order, so the row selected at the start need not be
            // the top row of the sorted list.
            if (m_strProduct.empty())
                m_strProduct = p->m_strProductName;
        }
    }
    m_nProductIndex = 0;
    for (std::size_t i = 0; i < m_productEntries.size(); ++i) {
        // Only the beginning is compared, because the entry goes on with padding and layout. The
        // product "A4" is still found ahead of "A4-2", since the padding blank sorts before the
        // hyphen. With no match row 0 is selected.
        if (m_productEntries[i].compare(0, m_strProduct.size(), m_strProduct) == 0) {
            m_nProductIndex = int(i);
            break;
        }
    }
    m_productList->setCurrentRow(m_productEntries.empty() ? -1 : m_nProductIndex);
    FitListToContents(m_productList);
    m_filling = false;
    UpdatePaperOptions();
}

// Leads from the selected row back to a paper of the active list, or to null when no group is set,
// the row has no entry or no paper fits. Several papers with the same group, maker and product
// text give the first one. A negative product index skips the product test.
CPaperInfo* CPaperSelectDialog::GetSelectedPaper() const
{
    if (m_strGroup.empty())
        return nullptr;
    std::string entry;
    const bool productTest = m_nProductIndex >= 0;
    if (productTest) {
        if (std::size_t(m_nProductIndex) >= m_productEntries.size())
            return nullptr; // no product listed: nothing is chosen
        entry = m_productEntries[std::size_t(m_nProductIndex)];
    }
    for (CPaperInfo* p : ActiveList()) {
        if (!GroupMatches(p->m_strGroupName, m_strGroup, false) ||
            p->m_strCompanyName != m_strMaker)
            continue;
        if (productTest) {
            // "%-15s" and two blanks: the product padded to 15 bytes, then two blanks.
            const std::string mine = ProductEntry(*p).substr(
                0, std::max<std::size_t>(p->m_strProductName.size(), 15) + 2);
            // The two blanks after the name are part of the comparison, so a product cannot match
            // a row whose longer name merely begins with it.
            if (entry.compare(0, mine.size(), mine) != 0)
                continue;
        }
        return p;
    }
    return nullptr;
}

// Takes over the options that follow from the selected paper and shows them. Without a paper
// nothing changes, and the card's settings still wait for the first paper that is found.
void CPaperSelectDialog::UpdatePaperOptions()
{
    CPaperInfo* paper = GetSelectedPaper();
    if (!paper)
        return;
    m_nOrientation = paper->m_nLandscape ? 1 : 0;
    // The open card's settings win once, for the first paper. After that each newly chosen paper
    // brings its own orientation, while design and persons stay as the user left them.
    if (!m_bOptionsSet) {
        if (m_hasOpenCard) {
            m_nOrientation = m_openCard.portrait ? 0 : 1;
            m_nDesign = m_openCard.pagePerBlock ? 0 : 1;
            m_nPersons = m_openCard.personsMode ? 1 : 0;
        }
        m_bOptionsSet = 1;
    }
    // One design or several is a real choice only with at least two labels on a sheet whose layout
    // is not free.
    const bool design = paper->GetLabelCount() >= 2 && paper->m_nLayoutKind != kPaperLayoutFree;
    m_radios[2]->setEnabled(design);
    m_radios[3]->setEnabled(design);
    m_radios[4]->setEnabled(!m_bPersonsLocked);
    m_radios[5]->setEnabled(!m_bPersonsLocked);
    LoadToControls();
}

// Recalls the maker, product and orientation last accepted for a group. The profile keys are the
// group text plus a suffix, such as "名刺_01" for the maker, and must match those SaveLastChoice
// writes.
void CPaperSelectDialog::LoadLastChoice(const std::string& group)
{
    const bool inTable = std::any_of(std::begin(kGroupTable), std::end(kGroupTable),
                                     [&group](const GroupRow& t) { return Sj(t.group) == group; });
    if (!inTable)
        return;
    const QString section = QStringLiteral("Paper");
    const QString stem = cp932::ToQString(group);
    const std::string maker = CProfile::GetProfileString(
        section, stem + QString::fromLatin1(KeySuffix(1).c_str()), std::string());
    const std::string product = CProfile::GetProfileString(
        section, stem + QString::fromLatin1(KeySuffix(2).c_str()), std::string());
    const int portrait =
        CProfile::GetProfileInt(section, stem + QString::fromLatin1(KeySuffix(3).c_str()), 1);
    // Nothing stored reads as 1, which is portrait, so orientation is set even when the maker and
    // product below are left alone.
    m_nOrientation = portrait == 0 ? 1 : 0;
    if (maker.empty() && product.empty())
        return; // nothing stored: the current maker and product stay
    m_strMaker = maker;
    m_strProduct = product;
}

// Works from m_Result and m_bResultPortrait, so accept has to fill them first.
void CPaperSelectDialog::SaveLastChoice() const
{
    const QString section = QStringLiteral("Paper");
    const QString stem = cp932::ToQString(m_Result.m_strGroupName);
    CProfile::WriteProfileString(section, stem + QString::fromLatin1(KeySuffix(1).c_str()),
                                 m_Result.m_strCompanyName);
    CProfile::WriteProfileString(section, stem + QString::fromLatin1(KeySuffix(2).c_str()),
                                 m_Result.m_strProductName);
    CProfile::WriteProfileInt(section, stem + QString::fromLatin1(KeySuffix(3).c_str()),
                              m_bResultPortrait ? 1 : 0);
}

// Switches the lists to another group. The maker is cleared so that the remembered one, or else
// the group's first, is taken; the product text stays as a wish that FillProductList tries to
// find.
void CPaperSelectDialog::SelectGroup(const std::string& group)
{
    StoreFromControls();
    if (group != kAllGroups) {
        const auto& list = ActiveList();
        if (std::none_of(list.begin(), list.end(),
                         [&group](const CPaperInfo* p) { return p->m_strGroupName == group; }))
            return; // no paper of that group: the lists keep showing the previous one
    }
    m_strGroup = group;
    m_strMaker.clear();
    FillCompanyList(0);
    InvalidatePreview();
}

// ---- Dialog -----------------------------------------------------------------------------------

QRadioButton* CPaperSelectDialog::Radio(int id) const
{
    for (QRadioButton* r : m_radios)
        if (r->objectName().toInt() == id)
            return r;
    return nullptr;
}

QPushButton* CPaperSelectDialog::Button(int id) const
{
    for (QPushButton* b : {m_ok, m_cancel, m_info, m_userSheet, m_search, m_clearSearch})
        if (b->objectName().toInt() == id)
            return b;
    return nullptr;
}

void CPaperSelectDialog::LoadToControls()
{
    // The flag is restored rather than cleared, so a caller that is itself filling keeps the slots
    // muted after this call.
    const bool filling = m_filling;
    m_filling = true;
    if (m_nMakerIndex < m_makerList->count())
        m_makerList->setCurrentRow(m_nMakerIndex);
    if (m_nProductIndex < m_productList->count())
        m_productList->setCurrentRow(m_nProductIndex);
    const int values[3] = {m_nOrientation, m_nDesign, m_nPersons};
    for (int i = 0; i < 3; ++i) {
        // The checked button of an exclusive group ignores a request to uncheck it; checking its
        // partner on the next line is what clears it. Both calls together therefore work for
        // either value.
        m_radios[2 * i]->setChecked(values[i] == 0);
        m_radios[2 * i + 1]->setChecked(values[i] != 0);
    }
    m_filling = filling;
}

// The opposite of LoadToControls. It changes the row indexes but not m_strMaker or m_strProduct,
// and OnMakerChanged uses that difference to see whether the maker is new.
void CPaperSelectDialog::StoreFromControls()
{
    m_nMakerIndex = m_makerList->currentRow();
    m_nProductIndex = m_productList->currentRow();
    m_nOrientation = m_radios[1]->isChecked() ? 1 : 0;
    m_nDesign = m_radios[3]->isChecked() ? 1 : 0;
    m_nPersons = m_radios[5]->isChecked() ? 1 : 0;
}

void CPaperSelectDialog::OnInitDialog()
{
    // Adding the first tab to an empty bar makes it current and emits a signal, which must not
    // select a group here.
    m_filling = true;
    while (m_tab->count() > 0)
        m_tab->removeTab(0);
    for (const GroupRow& t : kGroupTable)
        m_tab->addTab(QString::fromUtf8(t.caption));
    m_filling = false;
    m_searchList.clear();
    // Opens on the open card's paper when SetOpenCard was called, and otherwise, or when that
    // paper is not listed, on the default paper.
    FillLists(m_bStartFromPaper, 1, 1);
    m_bStartFromPaper = 0;
    int tab = 0;
    for (int i = 0; i < int(std::size(kGroupTable)); ++i)
        if (Sj(kGroupTable[i].group) == m_strGroup)
            tab = i;
    m_filling = true;
    // Muted, because a tab change would run SelectGroup and replace the maker and product just
    // chosen. A group without a tab leaves the first tab current.
    m_tab->setCurrentIndex(tab);
    m_filling = false;
    LoadToControls();
    m_initialised = true;
    InvalidatePreview();
}

// The lists are filled on the first show rather than in the constructor, so the caller can load
// papers and set the card in between.
void CPaperSelectDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPaperSelectDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_initialised)
        InvalidatePreview();
}

// The index is -1 when the bar has no tabs, hence the range test before the table is read.
void CPaperSelectDialog::OnTabChanged(int index)
{
    if (m_filling || !m_initialised || index < 0 || index >= int(std::size(kGroupTable)))
        return;
    SelectGroup(Sj(kGroupTable[index].group));
}

// Runs for a changed row and for a click, so one click can arrive twice. The second call finds the
// maker unchanged and returns without refilling the products.
void CPaperSelectDialog::OnMakerChanged()
{
    if (m_filling || !isVisible())
        return;
    StoreFromControls();
    if (m_nMakerIndex < 0 || std::size_t(m_nMakerIndex) >= m_makerEntries.size())
        return;
    const std::string& maker = m_makerEntries[std::size_t(m_nMakerIndex)];
    if (maker == m_strMaker)
        return;
    m_strMaker = maker; // the current product stays
    FillProductList();
    InvalidatePreview();
}

void CPaperSelectDialog::OnProductChanged()
{
    if (m_filling || !isVisible())
        return;
    // The widget already shows the new row while the member still holds the old one, so the old
    // value must be kept before StoreFromControls overwrites it.
    const int before = m_nProductIndex;
    StoreFromControls();
    if (m_nProductIndex == before)
        return;
    UpdatePaperOptions();
    InvalidatePreview();
}

void CPaperSelectDialog::OnOrientationChanged()
{
    if (m_filling || !isVisible())
        return;
    StoreFromControls();
    InvalidatePreview();
}

void CPaperSelectDialog::accept()
{
    StoreFromControls();
    CPaperInfo* paper = GetSelectedPaper();
    // With no paper to take, the dialog stays open and earlier results are untouched.
    if (!paper) {
        QApplication::beep();
        return;
    }
    m_StartPaper.Copy(*paper);
    m_Result.Copy(*paper);
    // The flags have the opposite sense of the radio values: value 0 gives 1, portrait here and
    // same design on the next line.
    m_bStartPortrait = m_bResultPortrait = m_nOrientation == 0 ? 1 : 0;
    m_bStartSameDesign = m_bResultSameDesign = m_nDesign == 0 ? 1 : 0;
    QDialog::accept();
    for (const GroupRow& t : kGroupTable) {
        // The whole group field must equal a table entry, since it becomes the profile key that
        // LoadLastChoice later builds from the tab's group.
        if (m_Result.m_strGroupName == Sj(t.group)) {
            SaveLastChoice();
            break;
        }
    }
}

void CPaperSelectDialog::ClearSearch()
{
    if (!isVisible() || m_searchList.empty())
        return;
    m_searchList.clear();
    FillLists(0, 0, 1);
    SyncGroupTab();
    LoadToControls();
    InvalidatePreview();
    // Reset after the refill on purpose: while it is still set, FillCompanyList skips the
    // remembered choice and the lists open on the first group's first paper.
    m_bSearchActive = 0;
}

// Asks for conditions and narrows the lists to the papers that meet them. A cancelled dialog
// leaves the lists and any earlier search as they were.
void CPaperSelectDialog::Search()
{
    if (!isVisible())
        return;
    StoreFromControls();
    CPaperSearchDialog search(this);
    search.m_pGroups = &m_groups;
    search.m_pPapers = &ActiveList();
    search.SetStatusHandler(m_showStatus);
    if (search.exec() != QDialog::Accepted)
        return;
    // The full view is the source each time, so a new search does not narrow the previous result.
    // It also must not be m_searchList itself, which FilterPapers empties first.
    if (!search.FilterPapers(m_searchList, m_fullView))
        AfxMessageBox(42060, MB_OK);
    // Set before the refill, so that the remembered choice does not displace the papers found.
    // Without a hit the full list returns, and the remembered choice is used again.
    m_bSearchActive = m_searchList.empty() ? 0 : 1;
    FillLists(0, 0, 1);
    SyncGroupTab();
    LoadToControls();
    InvalidatePreview();
}

void CPaperSelectDialog::ShowPaperInfo()
{
    if (!isVisible())
        return;
    StoreFromControls();
    CPaperInfoDialog info(this);
    info.m_pPaper = GetSelectedPaper();
    info.exec();
}

// Runs the user sheet editor and, when it reports a change, swaps the user papers in memory for
// those in the file, leaving the other papers loaded.
void CPaperSelectDialog::EditUserSheets()
{
    if (!isVisible())
        return;
    StoreFromControls();
    if (!CUserSheetListDialog::EditUserSheets(this, [](QDialog& d) { return d.exec(); }))
        return;
    // The user papers of the lists are read again from the file just written.
    const std::string userGroup = Sj("ﾕｰｻﾞｰｼｰﾄ");
    // The search list goes first, because it may point at papers that are about to be deleted.
    m_searchList.clear();
    m_bSearchActive = 0;
    std::erase_if(m_papers, [&userGroup](const std::unique_ptr<CPaperInfo>& p) {
        return p->m_strGroupName == userGroup;
    });
    // Rebuilt here as well as in LoadPaperFile, since a load that fails returns before touching
    // the view and would leave pointers to the deleted papers.
    m_fullView.clear();
    for (auto& p : m_papers)
        m_fullView.push_back(p.get());
    LoadPaperFile(ResString(42057), 0, 0);
    m_strGroup = userGroup;
    m_strMaker.clear();
    m_strProduct.clear();
    // The last 0 keeps the user group set above. With maker and product empty, the remembered
    // choice or else the first user sheet is selected.
    FillLists(0, 0, 0);
    SyncGroupTab();
    LoadToControls();
    InvalidatePreview();
}

void CPaperSelectDialog::SyncGroupTab()
{
    // The tab of the current group, when it has one; the tab bar keeps its place otherwise.
    for (int i = 0; i < int(std::size(kGroupTable)); ++i) {
        if (Sj(kGroupTable[i].group) == m_strGroup) {
            // Without the flag the tab change would reach OnTabChanged, and SelectGroup would
            // clear the maker that was just chosen.
            m_filling = true;
            m_tab->setCurrentIndex(i);
            m_filling = false;
        }
    }
}

// Draws the selected paper into a new image of the given size; with no paper selected, it shows an
// empty white sheet. Orientation comes from the current radio value, not from the paper's own
// setting.
QImage CPaperSelectDialog::RenderPreview(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    RECT rc{1, 1, size.width() - 1, size.height() - 1};
    CBrush white(RGB(255, 255, 255));
    CGdiObject* oldBrush = dc.SelectObject(&white);
    dc.Rectangle(&rc);
    // The brush is a local that is destroyed before dc, so it must not stay selected there.
    if (oldBrush)
        dc.SelectObject(oldBrush);
    // The paper is drawn 4 pixels inside the white sheet. For a size of 200 by 240 the sheet runs
    // from 1,1 to 199,239 and the drawing area from 5,5 to 195,235.
    rc = RECT{rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4};
    if (const CPaperInfo* paper = GetSelectedPaper()) {
        const int upright = m_nOrientation == 0 ? 1 : 0;
        paper->SetupPreviewDC(&dc, rc, nullptr, upright);
        paper->DrawSheetPreview(&dc, rc, upright, m_nLabelReverse, nullptr, 1, nullptr, 0);
    }
    dc.DeleteDC();
    return image;
}

// Renders the preview again at the label's present size. It draws at once, so the members must
// already hold the new choice when it is called.
void CPaperSelectDialog::InvalidatePreview()
{
    const QSize size = m_preview->size();
    // The margins in RenderPreview take 5 pixels from each side, so a width of 12 leaves 2 pixels
    // for the paper and a width of 10 would leave none.
    if (size.width() < 12 || size.height() < 12)
        return;
    m_preview->setPixmap(QPixmap::fromImage(RenderPreview(size)));
}
