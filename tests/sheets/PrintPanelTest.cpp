// The print panel over the document's print settings (load, store, the copies per person) and
// its print command (persons check, roll-paper and photo-paper corrections for the job only);
// the person selection panel's marks and modes.
#include "sheets/CViewPrint.h"
#include "sheets/CViewSelectPerson.h"

#include "model/CPersonDataList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CPrintPanelSiteFake : public IPrintPanelSite {
public:
    CPrintSettings settings;
    int frameKind = 0, guideLines = 0, bleed = 0, copies = 1;
    int labels = 10;
    CPersonDataList store;
    int persons = 0, roll = 0, photo = 0, orientation = 1, rollOffset = 25, builtIn = 1;
    int overhang = 0;
    std::vector<UINT> messages;
    int printCopies = 0, handedRoll = -1, handedCopies = -1, printCheck = -1, prints = 0;
    int repaints = 0, recordsChanged = 0;
    int offsetXWhilePrinting = 0, offsetYWhilePrinting = 0;

    CPrintSettings GetPrintSettings() override { return settings; }
    void SetPrintSettings(const CPrintSettings& s) override { settings = s; }
    void GetPrintFrameOptions(int& k, int& g, int& b) override
    {
        k = frameKind;
        g = guideLines;
        b = bleed;
    }
    void SetPrintFrameOptions(int k, int g, int b, int c) override
    {
        frameKind = k;
        guideLines = g;
        bleed = b;
        copies = c;
    }
    int GetLabelCount() override { return labels; }
    CPersonDataList* GetPersonDataList() override { return &store; }
    void RecordsChanged() override { ++recordsChanged; }
    int CheckPersonsToPrint() override { return persons; }
    void EnablePrintCheck(int e) override { printCheck = e; }
    int IsEpsonRollPrint() override { return roll; }
    int IsBjPhotoPrint() override { return photo; }
    int GetOrientation() override { return orientation; }
    int GetRollPrintOffset() override { return rollOffset; }
    int NeedsBuiltInOffsets() override { return builtIn; }
    int GetOverhang() override { return overhang; }
    void SetPrintCopies(int c) override { printCopies = c; }
    void HandOverPrinterSetup(int r, int c) override
    {
        handedRoll = r;
        handedCopies = c;
    }
    int SendPrintCommand() override
    {
        ++prints;
        offsetXWhilePrinting = settings.GetPrintOffsetX();
        offsetYWhilePrinting = settings.GetPrintOffsetY();
        return 1;
    }
    void RepaintCanvas() override { ++repaints; }
    void ShowMessage(UINT id) override { messages.push_back(id); }
};

template <class T>
T* Find(QWidget* panel, const char* name)
{
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

struct PrintPanel {
    CPrintPanelSiteFake site;
    CViewPrint panel;
    explicit PrintPanel(const CPrintSettings& s = CPrintSettings())
    {
        site.settings = s;
        panel.SetPrintSite(&site);
    }
};

} // namespace

TEST(PrintPanel, ControlsShowTheDocumentsSettingsAndWriteThemBack)
{
    struct Case {
        int sides, backFirst, frontsThenBacks, severalPersons, markedOnly, group, perPerson;
        int offsetX, offsetY, frameKind, guide, bleed;
    };
    const Case cases[] = {{0, 0, 0, 0, 1, 1, 10, 0, 0, 0, 0, 0},
                          {2, 1, 1, 1, 0, 1, 3, -200, 200, 3, 1, 1},
                          {1, 0, 0, 1, 1, 0, 1, 15, -7, 2, 0, 1}};
    for (const Case& c : cases) {
        PrintPanel p(CPrintSettings()
                         .SetPrintSides(c.sides)
                         .SetBackFirst(c.backFirst)
                         .SetFrontsThenBacks(c.frontsThenBacks)
                         .SetPersonPerLabel(c.severalPersons)
                         .SetMarkedOnly(WORD(c.markedOnly))
                         .SetGroupLabels(WORD(c.group))
                         .SetLabelsPerPerson(WORD(c.perPerson))
                         .SetPrintOffsetX(c.offsetX)
                         .SetPrintOffsetY(c.offsetY));
        p.site.frameKind = c.frameKind;
        p.site.guideLines = c.guide;
        p.site.bleed = c.bleed;
        p.panel.LoadFromDocument();
        QWidget* w = &p.panel;
        EXPECT_EQ(Find<QComboBox>(w, "sides")->currentIndex(), c.sides);
        EXPECT_EQ(Find<QCheckBox>(w, "backFirst")->isChecked(), c.backFirst != 0);
        EXPECT_EQ(Find<QCheckBox>(w, "alternate")->isChecked(), c.frontsThenBacks == 0);
        EXPECT_EQ(Find<QRadioButton>(w, "severalPersons")->isChecked(), c.severalPersons != 0);
        EXPECT_EQ(Find<QCheckBox>(w, "markedOnly")->isChecked(), c.markedOnly != 0);
        EXPECT_EQ(Find<QCheckBox>(w, "groupLabels")->isChecked(), c.group != 0);
        EXPECT_EQ(Find<QSpinBox>(w, "copiesPerPerson")->value(), c.perPerson);
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(w, "offsetX")->value(), c.offsetX / 10.0);
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(w, "offsetY")->value(), c.offsetY / 10.0);
        EXPECT_EQ(Find<QComboBox>(w, "frameKind")->currentIndex(), c.frameKind);
        EXPECT_EQ(Find<QCheckBox>(w, "guideLines")->isChecked(), c.guide != 0);
        EXPECT_EQ(Find<QCheckBox>(w, "bleed")->isChecked(), c.bleed != 0);

        // Loading writes nothing; a store gives the same settings back.
        const CPrintSettings before = p.site.settings;
        p.panel.StoreToDocument();
        EXPECT_TRUE(p.site.settings == before);
    }

    // Every control writes at once.
    PrintPanel p;
    QWidget* w = &p.panel;
    Find<QComboBox>(w, "sides")->setCurrentIndex(2);
    Find<QCheckBox>(w, "alternate")->setChecked(false);
    Find<QCheckBox>(w, "backFirst")->setChecked(true);
    Find<QDoubleSpinBox>(w, "offsetX")->setValue(-3.4);
    Find<QSpinBox>(w, "copies")->setValue(7);
    Find<QComboBox>(w, "frameKind")->setCurrentIndex(1);
    Find<QCheckBox>(w, "markedOnly")->setChecked(false);
    EXPECT_EQ(p.site.settings.GetPrintSides(), 2);
    EXPECT_EQ(p.site.settings.GetFrontsThenBacks(), 1);
    EXPECT_EQ(p.site.settings.GetBackFirst(), 1);
    EXPECT_EQ(p.site.settings.GetPrintOffsetX(), -34);
    EXPECT_EQ(p.site.settings.GetMarkedOnly(), 0);
    EXPECT_EQ(p.site.copies, 7);
    EXPECT_EQ(p.site.frameKind, 1);
    Find<QPushButton>(w, "resetOffsets")->click();
    EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 0);
    EXPECT_EQ(p.site.settings.GetPrintOffsetY(), 0);
}

TEST(PrintPanel, CopiesPerPersonFollowTheModeAndKeepTheDocumentsValue)
{
    // Several persons filling blocks of labels: the document's own value is shown and kept.
    PrintPanel p(CPrintSettings().SetPersonPerLabel(1).SetGroupLabels(1).SetLabelsPerPerson(4));
    QWidget* w = &p.panel;
    EXPECT_EQ(Find<QSpinBox>(w, "copiesPerPerson")->value(), 4);
    EXPECT_TRUE(Find<QSpinBox>(w, "copiesPerPerson")->isEnabled());
    p.panel.StoreToDocument();
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 4);
    // Without blocks a person takes one label; one person fills the sheet.
    Find<QCheckBox>(w, "groupLabels")->setChecked(false);
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 1);
    EXPECT_FALSE(Find<QSpinBox>(w, "copiesPerPerson")->isEnabled());
    Find<QRadioButton>(w, "onePerson")->setChecked(true);
    EXPECT_EQ(p.site.settings.GetPersonPerLabel(), 0);
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 10);
}

TEST(PrintPanel, PrintNeedsPersonsAndChangesNothingWithout)
{
    for (int answer : {-1, 1}) {
        PrintPanel p(CPrintSettings().SetPrintOffsetX(5));
        p.site.persons = answer;
        p.site.roll = 1;
        EXPECT_EQ(p.panel.OnPrint(), 0);
        ASSERT_EQ(p.site.messages.size(), 1u);
        EXPECT_EQ(p.site.messages[0], answer < 0 ? 42253u : 42252u);
        EXPECT_EQ(p.site.prints, 0);
        EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 5);
        EXPECT_EQ(p.site.printCheck, -1);
    }
}

TEST(PrintPanel, RollPaperOffsetAndCopiesHoldOnlyForTheJob)
{
    struct Case {
        int orientation, sides, severalPersons, dx, dy, viewCopies, rollCopies;
    };
    const Case cases[] = {{1, 0, 0, 30, 0, 1, 1},
                          {2, 0, 0, 0, 30, 1, 1},
                          {1, 2, 0, 30, 0, 5, 0},
                          {1, 0, 1, 30, 0, 5, 0}};
    for (const Case& c : cases) {
        PrintPanel p(CPrintSettings()
                         .SetPrintOffsetX(10)
                         .SetPrintOffsetY(-10)
                         .SetPrintSides(c.sides)
                         .SetPersonPerLabel(c.severalPersons));
        p.site.roll = 1;
        p.site.orientation = c.orientation;
        p.site.rollOffset = 30;
        Find<QSpinBox>(&p.panel, "copies")->setValue(5);
        EXPECT_EQ(p.panel.OnPrint(), 1);
        EXPECT_EQ(p.site.printCheck, 0);
        EXPECT_EQ(p.site.offsetXWhilePrinting, 10 + c.dx);
        EXPECT_EQ(p.site.offsetYWhilePrinting, -10 + c.dy);
        EXPECT_EQ(p.site.printCopies, c.viewCopies);
        EXPECT_EQ(p.site.handedRoll, c.rollCopies);
        EXPECT_EQ(p.site.handedCopies, 5);
        EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 10);
        EXPECT_EQ(p.site.settings.GetPrintOffsetY(), -10);
        EXPECT_EQ(p.site.repaints, 1);
    }
}

TEST(PrintPanel, PhotoPaperCorrectionByOrientationAndOverhang)
{
    struct Case {
        int orientation, overhang, builtIn, dx, dy;
    };
    const Case cases[] = {{2, 2, 1, 0, -10},
                          {1, 3, 1, -17, 4},
                          {1, 0, 1, 2, -2},
                          // The overhang query failed: no correction, nothing out of the table.
                          {1, -1, 1, 0, 0},
                          {2, 4, 1, 0, 0},
                          // The correction is off.
                          {2, 2, 0, 0, 0}};
    for (const Case& c : cases) {
        PrintPanel p(CPrintSettings().SetPrintOffsetX(7).SetPrintOffsetY(8));
        p.site.photo = 1;
        p.site.orientation = c.orientation;
        p.site.overhang = c.overhang;
        p.site.builtIn = c.builtIn;
        p.panel.OnPrint();
        EXPECT_EQ(p.site.offsetXWhilePrinting, 7 + c.dx);
        EXPECT_EQ(p.site.offsetYWhilePrinting, 8 + c.dy);
        EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 7);
        EXPECT_EQ(p.site.settings.GetPrintOffsetY(), 8);
        EXPECT_EQ(p.site.repaints, (c.dx || c.dy) ? 1 : 0);
        EXPECT_EQ(p.site.printCheck, 0);
    }
    // Plain paper: the paper check stays on and nothing is corrected.
    PrintPanel p;
    p.panel.OnPrint();
    EXPECT_EQ(p.site.printCheck, 1);
    EXPECT_EQ(p.site.printCopies, 1);
    EXPECT_EQ(p.site.repaints, 0);
}

TEST(PrintPanel, RollOffsetSettingIsReadAsADecimalInteger)
{
    const std::pair<const char*, int> cases[] = {{"25", 25}, {"30mm", 30}, {"  -12x", -12},
                                                 {"+7", 7},  {"abc", 0},   {"", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CViewPrint::ParseOffset(QString::fromUtf8(text)), value) << text;
}

namespace {

struct PersonPanel {
    CPrintPanelSiteFake site;
    CViewSelectPerson view;
    CPersonSelectPanel* panel;
    PersonPanel(int records, int mode)
    {
        for (int i = 0; i < records; ++i)
            site.store.Add(new CPersonRecord);
        site.settings.SetPersonPerLabel(mode).SetGroupLabels(0);
        panel = view.Panel();
        panel->SetPrintSite(&site);
    }
    std::vector<int> StoreMarks()
    {
        std::vector<int> m;
        for (int i = 0; i < site.store.GetCount(); ++i)
            m.push_back(site.store.IsSelected(i) ? 1 : 0);
        return m;
    }
};

} // namespace

TEST(PersonSelectPanel, OnePersonKeepsASingleMark)
{
    PersonPanel p(3, 0);
    EXPECT_FALSE(Find<QPushButton>(&p.view, "selectAll")->isEnabled());
    p.panel->ToggleRow(0);
    p.panel->ToggleRow(2);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 1}));
    p.panel->ToggleRow(2);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 0}));
    p.panel->OnSelectAll();
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 0}));
    // One person fills the sheet.
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 10);
    EXPECT_GT(p.site.recordsChanged, 0);
}

TEST(PersonSelectPanel, SeveralPersonsThenOnePersonClearsTheMarks)
{
    PersonPanel p(3, 1);
    Find<QPushButton>(&p.view, "selectAll")->click();
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{1, 1, 1}));
    p.panel->ToggleRow(1);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 1);
    Find<QRadioButton>(&p.view, "onePerson")->setChecked(true);
    EXPECT_EQ(p.site.settings.GetPersonPerLabel(), 0);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.site.messages, (std::vector<UINT>{42204}));
}

TEST(PersonSelectPanel, EnterInTheListTogglesTheRowAndEmptyStoreDisablesButtons)
{
    PersonPanel p(2, 1);
    auto* list = Find<QListWidget>(&p.view, "persons");
    list->setCurrentRow(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(list->item(1)->text().contains(QStringLiteral("◎")));
    EXPECT_TRUE(Find<QPushButton>(&p.view, "find")->isEnabled());

    PersonPanel empty(0, 1);
    for (const char* name : {"selectAll", "clearAll", "find"})
        EXPECT_FALSE(Find<QPushButton>(&empty.view, name)->isEnabled()) << name;
}
