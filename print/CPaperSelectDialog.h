// The paper selection dialog "用紙の設定": a group tab, a maker, a product with its layout, the
// orientation of the sheet, one design for all cards or one per card, one person or several,
// and a preview of the chosen sheet. It remembers the last choice of each group in the profile
// section "Paper".
//
// Callers: the new-card flow (which takes the paper for the next new card) and the paper
// command of an open card. Both construct the dialog, set the starting values, load the paper
// files (LoadStandardFiles, or LoadPaperFile one by one), run it and read the result after OK.
#pragma once

#include "model/CPaperInfo.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;

class CPaperSelectDialog : public QDialog {
    Q_OBJECT

public:
    // Dialog and control ids.
    enum : int {
        IDD = 552,
        IDC_GROUP_TAB = 908,
        IDC_MAKER_LIST = 1970,
        IDC_PRODUCT_LIST = 1971,
        IDC_PORTRAIT = 1355,
        IDC_LANDSCAPE = 1249,
        IDC_SAME_DESIGN = 1391,
        IDC_DESIGN_PER_CARD = 1068,
        IDC_ONE_PERSON = 1071,
        IDC_SEVERAL_PERSONS = 1074,
        IDC_PREVIEW = 1398,
        IDC_PAPER_INFO = 1240,
        IDC_USER_SHEET = 1610,
        IDC_SEARCH = 1141,
        IDC_CLEAR_SEARCH = 1142,
    };

    // The settings of an open card that the first paper shown takes over.
    struct OpenCard {
        int portrait = 1;     // the card's orientation flag (1 upright as defined)
        int pagePerBlock = 1; // 0: every label has its own design
        int personsMode = 0;  // 0 one person, 1 several
    };

    explicit CPaperSelectDialog(QWidget* parent = nullptr);
    ~CPaperSelectDialog() override;

    // ---- Set before the run ----
    int m_bStartFromPaper = 0; // look up the starting paper when the lists are filled first
    int m_bOptionsSet = 0;     // 0: the first paper shown takes the open card's settings
    int m_bPersonsLocked = 0;  // the card uses no card records: the persons choice is off
    int m_bPhotoCard = 0;      // the card being made is a photo card
    // Radio values: orientation 0 縦置き / 1 横置き; design 0 全て同じ / 1 名刺単位; persons
    // 0 一人分 / 1 複数人分.
    int m_nOrientation = 0;
    int m_nDesign = 0;
    int m_nPersons = 0;

    // The starting paper and its flags (after OK: the chosen paper, as the result).
    CPaperInfo m_StartPaper;
    int m_bStartPortrait = 1;
    int m_bStartSameDesign = 1;
    // The result after OK.
    CPaperInfo m_Result;
    int m_bResultPortrait = 1;
    int m_bResultSameDesign = 1;

    // An open card: its paper and settings are the starting values, and the lists open on its
    // paper.
    void SetOpenCard(const CPaperInfo& paper, const OpenCard& card);
    // The new-card flow: the pattern's page-per-block, person-per-label and no-card-data values
    // and whether it makes a photo card; fromStartUp: the program is starting (no open card's
    // settings are taken). Without an open card the lists open on the group's remembered paper.
    void SetNewCardPattern(int pagePerBlock, int personPerLabel, int noCardData, int photoCard,
                           int fromStartUp);

    // What the new-card flow takes after OK: the chosen paper with its orientation flag
    // (1 upright), page-per-block value, label-reversal value, and the pattern choices.
    struct NewCardChoice {
        CPaperInfo paper;
        int portrait = 1;
        int pagePerBlock = 1;
        int labelReverse = 0;
        int perLabel = 0;       // the design radio: every card its own design
        int personPerLabel = 0; // the persons radio: several persons
    };
    NewCardChoice GetNewCardChoice() const;

    // The version word of the definition text being read.
    WORD m_wVersion = 0x502;
    // Config "LabelReverse", read at construction; the preview's turning direction.
    int m_nLabelReverse = 0;

    // ---- Paper lists ----
    // Reads one paper definition file into the full list: its twin, or its text (versions 5.0
    // to 5.2), whose twin is then written. clear empties the lists first; with replace a paper
    // takes the place of the listed paper with the same group and product (and company, except
    // for standard sizes). 1 when papers were added.
    int LoadPaperFile(const QString& name, int clear, int replace);
    // The files of the program in their order: QUORVI3.VLI (on failure message 42037 and 0),
    // UPDATE.VLI replacing, USER.VLI or, when that adds nothing, DEFAULT.VLI. 1 when loaded.
    int LoadStandardFiles();
    void ClearPaperLists();
    const CPaperInfoList& Papers() const { return m_papers; }

    // ---- List logic ----
    CPaperInfo* GetSelectedPaper() const;
    void FillLists(int fromStart, int defaults, int choose);
    void FillCompanyList(int fromStart);
    void FillProductList();
    void LoadLastChoice(const std::string& group);
    void SaveLastChoice() const;
    // What a tab change does for a group name (also for groups without a tab).
    void SelectGroup(const std::string& group);

    const std::vector<std::string>& Groups() const { return m_groups; }
    const std::string& CurrentGroup() const { return m_strGroup; }
    const std::string& CurrentMaker() const { return m_strMaker; }
    const std::string& CurrentProduct() const { return m_strProduct; }
    // Entries of the lists (CP932) as they stand in the list boxes.
    const std::vector<std::string>& MakerEntries() const { return m_makerEntries; }
    const std::vector<std::string>& ProductEntries() const { return m_productEntries; }

    // The entry of a paper in the product list for the current group.
    std::string ProductEntry(const CPaperInfo& paper) const;

    // Where the search dialog shows its progress while it fills its lists (the caller's status
    // bar); handed to every search dialog this dialog opens.
    void SetStatusHandler(std::function<void(const QString&)> handler)
    {
        m_showStatus = std::move(handler);
    }

    // The preview of the chosen sheet as drawn into a picture of the given size.
    QImage RenderPreview(QSize size) const;

    // Widgets, for the caller's layout and for tests.
    QTabBar* GroupTab() const { return m_tab; }
    QListWidget* MakerList() const { return m_makerList; }
    QListWidget* ProductList() const { return m_productList; }
    QRadioButton* Radio(int id) const;
    QPushButton* Button(int id) const;
    QLabel* PreviewFrame() const { return m_preview; }

    // Dialog data exchange.
    void LoadToControls();
    void StoreFromControls();

public slots:
    void accept() override;
    void ClearSearch();
    // The search dialog over the active list; its result takes the place of the lists.
    void Search();
    // The information dialog of the chosen paper.
    void ShowPaperInfo();
    // The user-sheet list; after it was saved the user papers of the lists are read again.
    void EditUserSheets();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void OnTabChanged(int index);
    void OnMakerChanged();
    void OnProductChanged();
    void OnOrientationChanged();
    void UpdatePaperOptions();
    void InvalidatePreview();
    void SyncGroupTab();
    const std::vector<CPaperInfo*>& ActiveList() const;
    static bool GroupMatches(const std::string& field, const std::string& group, bool exact);
    std::string KeySuffix(int n) const;

    CPaperInfoList m_papers;               // full list, owned
    std::vector<CPaperInfo*> m_fullView;   // the full list as pointers
    std::vector<CPaperInfo*> m_searchList; // search results, not owned
    std::vector<std::string> m_groups;
    std::string m_strGroup, m_strMaker, m_strProduct;
    int m_nMakerIndex = 0;
    int m_nProductIndex = 0;
    int m_bSearchActive = 0;
    bool m_initialised = false;
    bool m_filling = false; // the lists are being filled: their signals change nothing
    OpenCard m_openCard;
    bool m_hasOpenCard = false;
    std::function<void(const QString&)> m_showStatus;

    std::vector<std::string> m_makerEntries;
    std::vector<std::string> m_productEntries;

    QTabBar* m_tab = nullptr;
    QListWidget* m_makerList = nullptr;
    QListWidget* m_productList = nullptr;
    QRadioButton* m_radios[6] = {};
    QLabel* m_preview = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_info = nullptr;
    QPushButton* m_userSheet = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_clearSearch = nullptr;
};
