// The print panel over the document's print settings (load, store, the copies per person), the
// printer and its setup, the summary of the sheet, the offset preview and its print command (persons check, roll-paper and photo-paper corrections for the job only); the person
// selection panel's marks and modes.
#include "TestPictures.h"
#include "UserClick.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewSelectPerson.h"

#include "model/CPaperInfo.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "print/CPaperPreviewFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the print panel and the person selection panel against a fake document and printer. The
// fake holds the settings, frame options, records and printer answers; the panels read them when
// the site is set or on LoadFromDocument(), and write back as controls change. The tests prepare
// the fake's fields, work the controls by object name and then read the fake again. Where a field
// is changed after the site is set, another load, a page change or a printer setup brings it to
// the controls. For printing, the fake notes the offsets in force while the job is sent.
class CPrintPanelSiteFake : public IPrintPanelSite {
public:
    CPrintSettings settings;
    // SetPrintFrameOptions() stores copies, yet GetPrintFrameOptions() does not hand them back, so
    // the panel cannot load the count from here.
    int frameKind = 0, guideLines = 0, bleed = 0, copies = 1;
    // When one person fills the sheet, the labels per person are set to this label count, 10 by
    // default.
    int labels = 10, pagePerBlock = 0;
    CPersonDataList store;
    // A zero in persons lets the print go on; -1 and 1 stop it with a message. An orientation of 1
    // is upright and 2 sideways in the summary, and it also picks the axis of the roll paper
    // offset.
    int persons = 0, roll = 0, photo = 0, orientation = 1, rollOffset = 25, builtIn = 1;
    int overhang = 0;
    std::vector<UINT> messages;
    std::vector<QString> texts;
    // The -1 marks a call that was not made; 0 would not do, being a value the panel really passes
    // as the roll flag and the print check.
    int printCopies = 0, handedRoll = -1, handedCopies = -1, printCheck = -1, prints = 0;
    int repaints = 0, recordsChanged = 0;
    int offsetXWhilePrinting = 0, offsetYWhilePrinting = 0;
    QString printerName = QStringLiteral("Queue-A"), nameAfterSetup = QStringLiteral("Queue-B");
    int setupAnswer = 0, setups = 0;
    CPaperInfo paper;
    bool hasPaper = false, hasMetrics = false;
    RECT printable{};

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
    int GetPagePerBlock() override { return pagePerBlock; }
    CPersonDataList* GetPersonDataList() override { return &store; }
    void RecordsChanged() override { ++recordsChanged; }
    const CPaperInfo* GetPaper() override { return hasPaper ? &paper : nullptr; }
    QString GetPrinterName() override { return printerName; }
    int DoPrinterSetup() override
    {
        ++setups;
        // Only an answer of 1 switches the printer; with another answer the name stays, as after a
        // cancelled dialog.
        if (setupAnswer == 1)
            printerName = nameAfterSetup;
        return setupAnswer;
    }
    bool GetPrintableArea(RECT& area) override
    {
        // The rectangle is filled in even when the answer is false, so the return value alone says
        // whether it counts.
        area = printable;
        return hasMetrics;
    }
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
        // Read at the moment of the job: OnPrint() has its corrections in the settings now and has
        // taken them out again by the time it returns.
        offsetXWhilePrinting = settings.GetPrintOffsetX();
        offsetYWhilePrinting = settings.GetPrintOffsetY();
        return 1;
    }
    void RepaintCanvas() override { ++repaints; }
    void ShowMessage(UINT id) override { messages.push_back(id); }
    void ShowMessageText(const QString& text) override { texts.push_back(text); }
};

template <class T>
T* Find(QWidget* panel, const char* name)
{
    // Searches nested children too. A missing control is reported by its name here, before the
    // caller uses the pointer.
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

struct PrintPanel {
    // Declared before the panel, so it is built first and destroyed last; the panel works through
    // a pointer to it.
    CPrintPanelSiteFake site;
    CViewPrint panel;
    explicit PrintPanel(const CPrintSettings& s = CPrintSettings())
    {
        // Set before the site is handed over, so the first load already shows these values. It is
        // a copy, since s is often a temporary.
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
    // The second row has both sides and the offsets -200 and 200, which are 20.0 mm each way. Its
    // 3 copies per person are shown and stored unchanged although there is no page per block:
    // loading displays the document's value and does not work it out anew.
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
                         .SetPrintOffsetY(c.offsetY)
                         // A footer from the file: the panel leaves it as it is.
                         .SetFooterPos(2)
                         .SetFooter("p %n"));
        // The frame options are not part of CPrintSettings, hence these fields and the second load
        // after them.
        p.site.frameKind = c.frameKind;
        p.site.guideLines = c.guide;
        p.site.bleed = c.bleed;
        p.panel.LoadFromDocument();
        QWidget* w = &p.panel;
        static const char* const kSides[] = {"sidesFront", "sidesBack", "sidesBoth"};
        EXPECT_TRUE(Find<QRadioButton>(w, kSides[c.sides])->isChecked());
        // Which side goes first matters only when both are printed, so the box is enabled with
        // sides 2 alone.
        EXPECT_EQ(Find<QCheckBox>(w, "backFirst")->isEnabled(), c.sides == 2);
        EXPECT_EQ(Find<QCheckBox>(w, "backFirst")->isChecked(), c.backFirst != 0);
        // The box is the reverse of the setting: ticked means FrontsThenBacks is 0.
        EXPECT_EQ(Find<QCheckBox>(w, "alternate")->isChecked(), c.frontsThenBacks == 0);
        EXPECT_EQ(Find<QRadioButton>(w, "severalPersons")->isChecked(), c.severalPersons != 0);
        EXPECT_EQ(Find<QSpinBox>(w, "copiesPerPerson")->value(), c.perPerson);
        // The settings count tenths of a millimetre and the boxes show millimetres: 15 appears as
        // 1.5 and -7 as -0.7.
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(w, "offsetX")->value(), c.offsetX / 10.0);
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(w, "offsetY")->value(), c.offsetY / 10.0);
        static const char* const kFrames[] = {"frameNone", "frameSolid", "frameDotted",
                                              "frameCorners"};
        EXPECT_TRUE(Find<QRadioButton>(w, kFrames[c.frameKind])->isChecked());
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
    Find<QRadioButton>(w, "sidesBoth")->setChecked(true);
    Find<QCheckBox>(w, "alternate")->setChecked(false);
    Find<QCheckBox>(w, "backFirst")->setChecked(true);
    Find<QDoubleSpinBox>(w, "offsetX")->setValue(-3.4);
    Find<QSpinBox>(w, "copies")->setValue(7);
    Find<QRadioButton>(w, "frameSolid")->setChecked(true);
    // StoreToDocument() is not called here, so the values must have come through the controls' own
    // change signals.
    EXPECT_EQ(p.site.settings.GetPrintSides(), 2);
    EXPECT_EQ(p.site.settings.GetFrontsThenBacks(), 1);
    EXPECT_EQ(p.site.settings.GetBackFirst(), 1);
    EXPECT_EQ(p.site.settings.GetPrintOffsetX(), -34);
    // The number of copies travels with the frame options, not in CPrintSettings.
    EXPECT_EQ(p.site.copies, 7);
    EXPECT_EQ(p.site.frameKind, 1);
    Find<QPushButton>(w, "resetOffsets")->click();
    EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 0);
    EXPECT_EQ(p.site.settings.GetPrintOffsetY(), 0);
}

TEST(PrintPanel, CopiesPerPersonFollowTheModeAndThePagePerBlock)
{
    // Several persons with a page per label block: the document's own value is shown and kept.
    CPrintSettings several = CPrintSettings().SetPersonPerLabel(1).SetLabelsPerPerson(4);
    PrintPanel p(several);
    p.site.pagePerBlock = 1;
    // The page per block was set after the panel was built, so another load is needed for the
    // panel to take it into account.
    p.panel.LoadFromDocument();
    QWidget* w = &p.panel;
    auto* perPerson = Find<QSpinBox>(w, "copiesPerPerson");
    EXPECT_EQ(perPerson->value(), 4);
    EXPECT_TRUE(perPerson->isEnabled());
    perPerson->setValue(6);
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 6);
    // One person fills the sheet.
    Find<QRadioButton>(w, "onePerson")->setChecked(true);
    EXPECT_EQ(p.site.settings.GetPersonPerLabel(), 0);
    // The 6 typed above is replaced by the fake's label count; the box is then locked, because the
    // sheet fixes the number.
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 10);
    EXPECT_FALSE(perPerson->isEnabled());

    // Without a page per block a person takes one label, whatever the file held.
    PrintPanel q(several);
    EXPECT_FALSE(Find<QSpinBox>(&q.panel, "copiesPerPerson")->isEnabled());
    // Switching the mode is what works the number out anew: one person makes it 10, and going back
    // to several makes it 1, so the 4 from the file is gone.
    Find<QRadioButton>(&q.panel, "onePerson")->setChecked(true);
    Find<QRadioButton>(&q.panel, "severalPersons")->setChecked(true);
    EXPECT_EQ(q.site.settings.GetLabelsPerPerson(), 1);
    // The boxes that reading a file would switch back on are not offered.
    for (QCheckBox* box : q.panel.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->text().contains(QStringLiteral("人"))) << box->text().toStdString();
}

// The persons check comes before the corrections in OnPrint(), so a refusal shows one message and
// sends no job: -1 gives 42253 and 1 gives 42252.
TEST(PrintPanel, PrintNeedsPersonsAndChangesNothingWithout)
{
    for (int answer : {-1, 1}) {
        PrintPanel p(CPrintSettings().SetPrintOffsetX(5));
        p.site.persons = answer;
        // Roll paper is switched on so that a roll setting applied too early would show.
        p.site.roll = 1;
        EXPECT_EQ(p.panel.OnPrint(), 0);
        ASSERT_EQ(p.site.messages.size(), 1u);
        EXPECT_EQ(p.site.messages[0], answer < 0 ? 42253u : 42252u);
        EXPECT_EQ(p.site.prints, 0);
        EXPECT_EQ(p.site.settings.GetPrintOffsetX(), 5);
        // Still the starting value, so EnablePrintCheck() was not reached.
        EXPECT_EQ(p.site.printCheck, -1);
    }
}

TEST(PrintPanel, RollPaperOffsetAndCopiesHoldOnlyForTheJob)
{
    struct Case {
        int orientation, sides, severalPersons, dx, dy, viewCopies, rollCopies;
    };
    // The roll offset of 30 goes to X for orientation 1 and to Y for orientation 2: 10 becomes 40,
    // or -10 becomes 20. One person printed on the front gives the view 1 copy and the roll flag
    // 1; two sides or several persons give the view the 5 typed copies and the roll flag 0.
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
        // The typed number is handed over in every row, whether or not the view makes the copies
        // itself.
        EXPECT_EQ(p.site.handedCopies, 5);
        // The correction must not stay in the document, or a second print would add it again.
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
    // Orientation and overhang together choose the correction, which is added to the user's (7,
    // 8). Orientation 2 with overhang 2 adds (0, -10) and prints at (7, -2); orientation 1 with
    // overhang 3 adds (-17, 4) and prints at (-10, 12). Overhangs -1 and 4 lie outside the table
    // and add nothing.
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
        // The canvas is repainted only when the offsets really moved for the job.
        EXPECT_EQ(p.site.repaints, (c.dx || c.dy) ? 1 : 0);
        // Photo paper turns the paper check off even in the rows where no correction applies.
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
    // Blanks and a sign may lead, reading stops at the first character that is not a digit, and
    // text without a number counts as 0. So the blanks and the x around -12 do no harm.
    const std::pair<const char*, int> cases[] = {{"25", 25}, {"30mm", 30}, {"  -12x", -12},
                                                 {"+7", 7},  {"abc", 0},   {"", 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CViewPrint::ParseOffset(QString::fromUtf8(text)), value) << text;
}

TEST(PrintPanel, PrinterNameAndPrinterSetup)
{
    PrintPanel p;
    auto* name = Find<QLineEdit>(&p.panel, "printerName");
    // No load was asked for: setting the site has already filled in the name.
    EXPECT_EQ(name->text(), QStringLiteral("Queue-A"));
    // Cancelled: nothing changes.
    Find<QPushButton>(&p.panel, "printerSetup")->click();
    EXPECT_EQ(p.site.setups, 1);
    EXPECT_EQ(name->text(), QStringLiteral("Queue-A"));
    EXPECT_EQ(p.site.repaints, 0);
    // Confirmed: the new printer is shown and the canvas repainted.
    p.site.setupAnswer = 1;
    Find<QPushButton>(&p.panel, "printerSetup")->click();
    EXPECT_EQ(name->text(), QStringLiteral("Queue-B"));
    EXPECT_EQ(p.site.repaints, 1);
    // No printer information: told once, the name stays.
    p.site.nameAfterSetup.clear();
    // The answer is still 1, so the setup counts as confirmed, but the site now returns an empty
    // name. The panel reports 42186 and keeps the last name it could show.
    Find<QPushButton>(&p.panel, "printerSetup")->click();
    EXPECT_EQ(name->text(), QStringLiteral("Queue-B"));
    EXPECT_EQ(p.site.messages, (std::vector<UINT>{42186}));
}

TEST(PrintPanel, SummaryOfTheSheetAndTheOffsets)
{
    // The size code is left at its default until the loop over the sizes; the expected texts show
    // that default as A4.
    CPaperInfo paper;
    // The paper holds its names as CP932 bytes, so the summary has to decode them.
    paper.m_strCompanyName = cp932::FromUtf8("ｴｰ社");
    paper.m_strProductName = "MX-10";
    // The unit decides how the size is read: 2 is tenths of a millimetre (2100 becomes 210.0), 0
    // is millimetres, 1 is inches, and an unknown unit such as 5 leaves the measurements out.
    // Offsets are tenths, so 15 and -5 give 1.5 and -0.5. A single zero is printed as 0.0; only
    // two zeros give the wording for no offset.
    const struct {
        int unit;
        double width, height;
        int orientation, x, y;
        const char* text;
    } cases[] = {
        {2, 2100, 2970, 2, 0, 0,
         "ﾒｰｶｰ : ｴｰ社 / 型番 : MX-10\n用紙 : A4 / 210.0×297.0 mm / 横置き\n"
         "印刷位置微調整\t指定なし"},
        {0, 91, 55, 1, 15, -5,
         "ﾒｰｶｰ : ｴｰ社 / 型番 : MX-10\n用紙 : A4 / 91.0×55.0mm / 縦置き\n"
         "印刷位置微調整\t 横=1.5, 縦=-0.5"},
        {1, 8.5, 11, 1, 0, 200,
         "ﾒｰｶｰ : ｴｰ社 / 型番 : MX-10\n用紙 : A4 / 8.5×11.0inch / 縦置き\n"
         "印刷位置微調整\t 横=0.0, 縦=20.0"},
        {5, 1, 1, 2, 0, 0,
         "ﾒｰｶｰ : ｴｰ社 / 型番 : MX-10\n用紙 : A4 / 横置き\n印刷位置微調整\t指定なし"},
    };
    for (const auto& c : cases) {
        paper.m_nUnit = c.unit;
        paper.m_dWidth = c.width;
        paper.m_dHeight = c.height;
        EXPECT_EQ(CViewPrint::SummaryText(&paper, c.orientation, c.x, c.y),
                  QString::fromUtf8(c.text))
            << c.unit;
    }
    // The paper's size name by its code; codes outside the table are free sizes.
    const std::pair<int, const char*> sizes[] = {
        {1, "A3"},       {2, "A4"}, {3, "A5"},  {4, "B4"},     {5, "B5"},  {6, "葉書"},
        {7, "往復葉書"}, {8, "A2"}, {9, "ﾚﾀｰ"}, {10, "ﾘｰｶﾞﾙ"}, {0, "ﾌﾘｰ"}, {11, "ﾌﾘｰ"}};
    // The loop above ended on the unknown unit 5, so a known one is set again.
    paper.m_nUnit = 2;
    for (const auto& [code, name] : sizes) {
        paper.m_nSizeCode = code;
        const QString text = CViewPrint::SummaryText(&paper, 1, 0, 0);
        // The fixed text on both sides makes the whole name count: 葉書 could not pass for 往復葉書.
        EXPECT_TRUE(text.contains(QStringLiteral("用紙 : %1 / ").arg(QString::fromUtf8(name))))
            << code << " " << text.toStdString();
    }
    // GetPaper() returns null while there is no paper, and the summary is then empty.
    EXPECT_EQ(CViewPrint::SummaryText(nullptr, 1, 0, 0), QString());

    // The panel shows it for the document, again when the page becomes active (the offsets
    // changed on the offset page) and after the printer setup (the paper may have changed).
    PrintPanel p;
    p.site.paper = paper;
    p.site.hasPaper = true;
    p.panel.LoadFromDocument();
    auto* summary = Find<QPlainTextEdit>(&p.panel, "printSummary");
    EXPECT_TRUE(summary->isReadOnly());
    EXPECT_TRUE(summary->toPlainText().endsWith(QStringLiteral("指定なし")));
    auto* sheet = Find<QTabWidget>(&p.panel, "printSheet");
    // The offset page is the last tab and the summary is on the first.
    sheet->setCurrentIndex(sheet->count() - 1);
    Find<QDoubleSpinBox>(&p.panel, "offsetX")->setValue(1.2);
    // The offset is stored at once, but the summary is not rebuilt until its page becomes active
    // again.
    EXPECT_TRUE(summary->toPlainText().endsWith(QStringLiteral("指定なし")));
    sheet->setCurrentIndex(0);
    EXPECT_TRUE(summary->toPlainText().endsWith(QStringLiteral("横=1.2, 縦=0.0")))
        << summary->toPlainText().toStdString();
    // The panel is not told of this change; the confirmed setup below makes it read the paper
    // again.
    p.site.paper.m_nSizeCode = 6;
    p.site.setupAnswer = 1;
    Find<QPushButton>(&p.panel, "printerSetup")->click();
    EXPECT_TRUE(summary->toPlainText().contains(QStringLiteral("用紙 : 葉書")));
    if (!FolderToLookAt().isEmpty()) {
        p.panel.resize(CViewPrint::FirstPageSize().width() + 20, 640);
        p.panel.show();
        // Lets pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        KeepPictureToLookAt(&p.panel, QStringLiteral("print-summary.png"));
    }
}

namespace {

// A 100 x 60 mm sheet with one 80 x 40 mm label in its middle.
CPaperInfo PreviewSheet()
{
    CPaperInfo paper;
    paper.m_nUnit = 2;
    // Sizes are tenths of a millimetre. 1000 - 100 - 800 leaves 100 on the right, as on the left,
    // and 600 - 100 - 400 leaves 100 below, as above.
    paper.m_dWidth = 1000;
    paper.m_dHeight = 600;
    paper.SetLayoutKind(kPaperLayoutFixed);
    CPaperFixedBlock b;
    b.m_nShape = kPaperShapeRect;
    b.m_dWidth = 800;
    b.m_dHeight = 400;
    b.m_HorzPos = {100};
    b.m_VertPos = {100};
    paper.m_Front.m_Blocks = {b};
    // Both sides carry the same label, so the picture does not depend on which side the preview
    // draws.
    paper.m_Back.m_Blocks = {b};
    return paper;
}

// The leftmost column with a pixel of the colour in the middle row band, -1 when none.
int LeftmostColumn(const QImage& image, bool (*match)(QRgb))
{
    // Columns are the outer loop, so the first hit is the leftmost one. Every row of a column is
    // searched before the next column.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (match(image.pixel(x, y)))
                return x;
    return -1;
}

bool IsRed(QRgb c)
{
    // The limits leave room for slightly blended edge pixels but reject pale ones, where green and
    // blue are high.
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

bool IsDark(QRgb c)
{
    // Pure red has a qGray of 87 and so counts as dark too. The label's edge is therefore measured
    // only in pictures without the printable area.
    return qGray(c) < 100;
}

} // namespace

TEST(PrintPanel, OffsetPreviewMovesTheSheetAndShowsThePrintableArea)
{
    PrintPanel p;
    p.site.paper = PreviewSheet();
    p.site.hasPaper = true;
    p.panel.LoadFromDocument();
    const QSize size(220, 140);
    const QImage plain = p.panel.RenderOffsetPreview(size);
    EXPECT_EQ(LeftmostColumn(plain, IsRed), -1) << "no printer metrics, no printable area";
    // The label's outline: its left edge moves right with a positive offset.
    auto labelLeft = [](const QImage& image) {
        // Skip the frame of the preview area (the first dark columns at the very edge).
        QImage inner = image.copy(8, 8, image.width() - 16, image.height() - 16);
        // The column is counted in the cropped image. The same 8 pixels are cut from both
        // pictures, so their difference is not affected.
        return LeftmostColumn(inner, IsDark);
    };
    // 20 mm is a fifth of the sheet's width, enough to move the label by more than the 10 pixels
    // asked for below.
    Find<QDoubleSpinBox>(&p.panel, "offsetX")->setValue(20.0);
    const QImage moved = p.panel.RenderOffsetPreview(size);
    EXPECT_GT(labelLeft(moved), labelLeft(plain) + 10);

    p.site.hasMetrics = true;
    // Fifty units in from each edge of the 1000 x 600 sheet, so the red outline should start close
    // to the left side.
    p.site.printable = RECT{50, 50, 950, 550};
    const QImage area = p.panel.RenderOffsetPreview(size);
    const int red = LeftmostColumn(area, IsRed);
    // Rules out both -1, nothing red at all, and an outline on the very edge of the picture.
    EXPECT_GT(red, 0);
    EXPECT_LT(red, size.width() / 4);
    KeepPictureToLookAt(area, QStringLiteral("offset-preview.png"));
    // The panel shows it.
    EXPECT_NE(Find<CPaperPreviewFrame>(&p.panel, "offsetPreview"), nullptr);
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
        // Mode 0 is one person and 1 several. Like the records, it is in place before the site is
        // set, so the first load sees it.
        site.settings.SetPersonPerLabel(mode).SetGroupLabels(0);
        panel = view.Panel();
        panel->SetPrintSite(&site);
    }
    std::vector<int> StoreMarks()
    {
        // Reads the store and not the list, which proves that a mark has reached the document.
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
    // With one person, marking row 2 takes the mark away from row 0; toggling the marked row again
    // leaves none.
    p.panel->ToggleRow(2);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 1}));
    p.panel->ToggleRow(2);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 0}));
    // Called directly, past the disabled button: the handler itself has to refuse in this mode.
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
    // With several persons a toggle changes its own row and leaves the other marks alone.
    p.panel->ToggleRow(1);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(p.site.settings.GetLabelsPerPerson(), 1);
    Find<QRadioButton>(&p.view, "onePerson")->setChecked(true);
    EXPECT_EQ(p.site.settings.GetPersonPerLabel(), 0);
    // All marks go, not all but one; message 42204 then tells the user to choose a person.
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.site.messages, (std::vector<UINT>{42204}));
}

TEST(PersonSelectPanel, EnterInTheListTogglesTheRowAndEmptyStoreDisablesButtons)
{
    PersonPanel p(2, 1);
    auto* list = Find<QTableWidget>(&p.view, "persons");
    // Enter acts on the current row, so row 1 is made current first.
    list->setCurrentCell(1, 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent straight to the list, so the test does not depend on the window having the focus.
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("  ◎"));
    EXPECT_TRUE(Find<QPushButton>(&p.view, "find")->isEnabled());

    PersonPanel empty(0, 1);
    for (const char* name : {"selectAll", "clearAll", "find"})
        EXPECT_FALSE(Find<QPushButton>(&empty.view, name)->isEnabled()) << name;
}

TEST(PersonSelectPanel, ListShowsTheMarkAndFieldColumnsAndButtonsFollowTheMarks)
{
    PersonPanel p(0, 1);
    for (const char* name : {"山田　太郎", "佐藤　花子"}) {
        auto* record = new CPersonRecord;
        record->names[0][0] = cp932::FromUtf8(name);
        record->fields[1][0][0] = cp932::FromUtf8("株式会社見本");
        p.site.store.Add(record);
    }
    // The records were added after the site was set, so the list is empty until this load.
    p.panel->LoadFromDocument();
    auto* list = Find<QTableWidget>(&p.view, "persons");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("印刷"));
    EXPECT_EQ(list->columnWidth(0), 50);
    // Column 0 holds the print mark, so the record fields start at column 1.
    EXPECT_EQ(list->columnCount(), int(CPersonSelectPanel::Columns().size()) + 1);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("佐藤　花子"));
    // Every field a record offers has its column, the company name among them.
    bool company = false;
    // The company may stand in whichever field column; only the mark column is skipped.
    for (int c = 1; c < list->columnCount(); ++c)
        company |= list->item(0, c)->text() == QStringLiteral("株式会社見本");
    EXPECT_TRUE(company);

    // Shown at the size of a small window; a real click on the second row marks it.
    p.view.resize(330, 600);
    p.view.show();
    QApplication::processEvents();
    auto* all = Find<QPushButton>(&p.view, "selectAll");
    auto* clear = Find<QPushButton>(&p.view, "clearAll");
    EXPECT_TRUE(all->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    const QRect row = list->visualItemRect(list->item(1, 1));
    // visualItemRect() counts in viewport coordinates, so the click goes to the viewport and not
    // to the table.
    UserClick(list->viewport(), row.center());
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("  ◎"));
    // With one of two rows marked, both buttons still have something to do.
    EXPECT_TRUE(all->isEnabled());
    EXPECT_TRUE(clear->isEnabled());
    UserClick(all);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{1, 1}));
    EXPECT_FALSE(all->isEnabled()); // all marked
    UserClick(clear);
    EXPECT_EQ(p.StoreMarks(), (std::vector<int>{0, 0}));
    EXPECT_FALSE(clear->isEnabled()); // none marked
}

TEST(PrintPanel, PersonsPageListsTheRecordsWithTheirMarks)
{
    PrintPanel p(CPrintSettings().SetUseCardData(1).SetPersonPerLabel(1));
    for (int i = 0; i < 3; ++i)
        p.site.store.Add(new CPersonRecord);
    // Marked in the store before the load, so the list has to pick the mark up from there.
    p.site.store.SetSelected(2, TRUE);
    p.panel.LoadFromDocument();
    p.panel.resize(330, 700);
    p.panel.show();
    QApplication::processEvents();
    auto* tabs = Find<QTabWidget>(&p.panel, "printSheet");
    int persons = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("流し込み"))
            persons = i;
    // The page is looked up by its caption; -1 means it was not found and must not be used as an
    // index.
    ASSERT_GE(persons, 0);
    ASSERT_TRUE(tabs->isTabVisible(persons));
    tabs->setCurrentIndex(persons);
    // Searching from the page limits the match to the controls on it.
    auto* list = Find<QTableWidget>(tabs->widget(persons), "persons");
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("  ◎"));
    UserClick(list->viewport(), list->visualItemRect(list->item(0, 0)).center());
    EXPECT_TRUE(p.site.store.IsSelected(0));
    // The click on row 0 adds a mark in this mode and keeps the one on row 2.
    EXPECT_TRUE(p.site.store.IsSelected(2));
    // To one person: every mark goes, and the user is told to choose one.
    UserClick(Find<QRadioButton>(tabs->widget(persons), "onePerson"));
    EXPECT_FALSE(p.site.store.IsSelected(0));
    EXPECT_FALSE(p.site.store.IsSelected(2));
    EXPECT_EQ(p.site.messages, (std::vector<UINT>{42204}));
    EXPECT_EQ(p.site.settings.GetPersonPerLabel(), 0);
}

TEST(PrintPanel, FrameLineButtonsWithPicturesAndTheGuideLinesKeptOutOfSight)
{
    PrintPanel p;
    p.site.guideLines = 1;
    p.panel.LoadFromDocument();
    p.panel.resize(330, 700);
    p.panel.show();
    QApplication::processEvents();
    EXPECT_FALSE(Find<QCheckBox>(&p.panel, "guideLines")->isVisible());
    EXPECT_EQ(Find<QCheckBox>(&p.panel, "bleed")->text(), QStringLiteral("塗り足しをする(&A)"));
    EXPECT_EQ(Find<QCheckBox>(&p.panel, "backFirst")->text(), QStringLiteral("裏面から(&B)"));
    // Each picture differs from the others.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(CViewPrint::FrameLinePicture(a), CViewPrint::FrameLinePicture(b));
    auto* dotted = Find<QRadioButton>(&p.panel, "frameDotted");
    ASSERT_TRUE(dotted->isVisible());
    EXPECT_FALSE(dotted->icon().isNull());
    // Picture 2 belongs to the dotted line, the same number the site receives as the frame kind.
    EXPECT_EQ(dotted->iconSize(), CViewPrint::FrameLinePicture(2).size()); // not squeezed
    UserClick(dotted);
    EXPECT_EQ(p.site.frameKind, 2);
    EXPECT_EQ(p.site.guideLines, 1); // the hidden box keeps the document's value
    // A label that names a control carries it, so its accelerator works and no "(&" shows.
    for (QLabel* label : p.panel.findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(QStringLiteral("(&"))) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }

    // While roll paper is printed the frame line cannot be chosen.
    p.site.roll = 1;
    // The roll state is taken up on loading, so the buttons change with this call.
    p.panel.LoadFromDocument();
    EXPECT_FALSE(dotted->isEnabled());
}
