// Printer metrics in tenths of a millimetre, the print resolution setting, the paper code
// table of SetMediaType with what it does to the printer settings, and the printer adapter's
// setup handed over for a print job.
#include "AppTestSupport.h"

#include "../print/ScriptedPrinterDriver.h"
#include "CPrintPanelSite.h"
#include "CQuorvi3Doc.h"
#include "platform/Profile.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"

#include <QPrinter>
#include <gtest/gtest.h>

TEST(AppPrinter, MetricsAreTenthsOfAMillimetreRoundedHalfAway)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    // The first six numbers go in as device pixels, the last four are expected back as pixels *
    // 254 / dpi, each axis with its own resolution. In the third row 45 * 254 / 360 = 31.75 must
    // give 32, so plain truncation would fail.
    const struct {
        int dpiX, dpiY, offX, offY, horz, vert;
        int physX, physY, width, height;
    } cases[] = {
        {600, 600, 100, 100, 4800, 6600, 42, 42, 2032, 2794},
        {300, 600, 0, 118, 2400, 7000, 0, 50, 2032, 2963}, // 49.95 -> 50; 2963.3 -> 2963
        {360, 360, 45, 17, 2880, 4080, 32, 12, 2032, 2879},
    };
    // One app takes the rows in turn, so each call has to replace the metrics left by the row
    // before.
    for (const auto& c : cases) {
        app.SetPrinterCaps(c.dpiX, c.dpiY, c.offX, c.offY, c.horz, c.vert);
        EXPECT_EQ(app.m_bPrinterInfo, 1);
        EXPECT_EQ(app.m_nPrinterDpiX, c.dpiX);
        EXPECT_EQ(app.m_nPrinterDpiY, c.dpiY);
        EXPECT_EQ(app.m_nPhysOffsetX, c.physX);
        EXPECT_EQ(app.m_nPhysOffsetY, c.physY);
        EXPECT_EQ(app.m_nPrintableWidth, c.width);
        EXPECT_EQ(app.m_nPrintableHeight, c.height);
    }
    // A device without a resolution changes nothing.
    app.SetPrinterCaps(0, 0, 1, 1, 1, 1);
    // 360 is the resolution of the last row above; a new last row changes the number expected
    // here.
    EXPECT_EQ(app.m_nPrinterDpiX, 360);

    // From the application's printer: its paper lies inside the sheet.
    app.ReadPrinterMetrics(1);
    EXPECT_EQ(app.m_bPrinterInfo, 1);
    EXPECT_GT(app.m_nPrinterDpiX, 0);
    EXPECT_GT(app.m_nPrintableWidth, 0);
    // Offset and width are each rounded to a tenth, so their sum can pass the true sheet width
    // slightly; the added 1 allows for that.
    EXPECT_LE(
        app.m_nPhysOffsetX + app.m_nPrintableWidth,
        int(app.GetPrinter()->pageLayout().fullRect(QPageLayout::Millimeter).width() * 10 + 1));
}

TEST(AppPrinter, PrintResolutionSetting)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    EXPECT_EQ(app.GetPrintResolution(), 400) << "default";
    // Only 1 selects 2400; the values outside 0 and 1 fall back to 400 just as 0 does.
    const std::pair<int, int> cases[] = {{0, 400}, {1, 2400}, {2, 400}, {-1, 400}};
    for (auto [value, dpi] : cases) {
        // The same app must see each value just written, so a resolution read once and kept would
        // fail here.
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PrintResolution"),
                                  value);
        EXPECT_EQ(app.GetPrintResolution(), dpi) << value;
    }
}

TEST(AppPrinter, PaperCodeTable)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    // One roll paper and one photo paper.
    WriteFile(program + QStringLiteral("/ROLLPAP.DAI"),
              "ID = 1.0\r\nCompanyName = R\r\nProductName = ROLL-1\r\nEND\r\n");
    WriteFile(program + QStringLiteral("/PHOTOPAP.DAI"),
              "ID = 1.0\r\nCompanyName = P\r\nProductName = PHOTO-1\r\nEND\r\n");
    ScriptedApp app;
    // The lists are loaded after both files are written, since the roll and photo lookups below
    // depend on their entries.
    app.m_rollPapers.Load();
    app.m_photoPapers.Load();

    CPaperInfo paper;
    // Sizes 1 to 10 have a code whatever the paper's name, which is empty here; numbers outside
    // the table give 0.
    const std::pair<int, int> table[] = {{1, 8},   {2, 9},   {3, 11},  {4, 12}, {5, 13},
                                         {6, 259}, {7, 260}, {8, 261}, {9, 1},  {10, 5},
                                         {11, 0},  {-1, 0},  {99, 0}};
    for (auto [size, code] : table) {
        paper.m_nSizeCode = size;
        EXPECT_EQ(app.PrinterPaperCode(paper, 1), code) << size;
    }

    CPaperInfo roll, photo, plain;
    roll.m_strCompanyName = "R";
    roll.m_strProductName = "ROLL-1";
    photo.m_strCompanyName = "P";
    photo.m_strProductName = "PHOTO-1";
    plain.m_strCompanyName = "X";
    plain.m_strProductName = "Y";
    // Size code 0 takes PrinterPaperCode off the fixed table: the result then depends on the
    // utility mode, the paper's list and, for one pairing, the orientation.
    for (CPaperInfo* p : {&roll, &photo, &plain})
        p->m_nSizeCode = 0;
    // 256 is the fallback. A roll paper gets 257 only in EPSON mode; a photo paper gets 257 or 258
    // only in BJ mode, by orientation. So 257 has no meaning without the mode it was made for.
    const struct {
        int mode;
        const CPaperInfo* paper;
        int orientation;
        int code;
    } zero[] = {
        {CQuorvi3App::kUtilityEpson, &roll, 1, 257}, {CQuorvi3App::kUtilityEpson, &photo, 1, 256},
        {CQuorvi3App::kUtilityBj, &photo, 1, 257},   {CQuorvi3App::kUtilityBj, &photo, 2, 258},
        {CQuorvi3App::kUtilityBj, &roll, 1, 256},    {CQuorvi3App::kUtilityNone, &roll, 1, 256},
        {CQuorvi3App::kUtilityNone, &photo, 2, 256}, {CQuorvi3App::kUtilityEpson, &plain, 1, 256},
    };
    for (const auto& z : zero) {
        // The mode is set directly with no queue attached, so the code must follow from
        // m_nUtilityMode alone.
        app.m_nUtilityMode = z.mode;
        EXPECT_EQ(app.PrinterPaperCode(*z.paper, z.orientation), z.code)
            << z.mode << " " << z.paper->m_strProductName << " " << z.orientation;
    }
    // These papers carry nothing but names and a zero size code, so the match with the loaded
    // lists rests on company and product name.
    EXPECT_TRUE(app.IsRollPaper(roll));
    EXPECT_FALSE(app.IsRollPaper(photo));
    EXPECT_TRUE(app.IsPhotoPaper(photo));
}

TEST(AppPrinter, SetMediaTypeSetsThePrintersPaperWithoutAUtility)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    EXPECT_EQ(app.SetMediaType(), 0) << "no document yet";
    // This gives the app its document; before it SetMediaType had nothing to take a paper from and
    // returned 0.
    app.EnsureMainFrame();
    CQuorvi3Doc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    QPrinter* printer = app.GetPrinter();

    doc->GetPaper().m_nSizeCode = 3; // A5
    // m_bAsDefined at 0 goes with a landscape page, at 1 with a portrait one. The page size keeps
    // its A5 identity in either orientation, as QPageLayout holds the two apart.
    doc->m_bAsDefined = 0;
    EXPECT_EQ(app.SetMediaType(), 1);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);

    // A user size: the record's width and height.
    CPaperInfo& paper = doc->GetPaper();
    paper.m_nSizeCode = 0;
    paper.m_nUnit = 2;
    // With unit 2 the size is in tenths of a millimetre, and the fraction is dropped: 910.7
    // becomes 910, or 91.0 mm. Rounding to 91.1 or keeping 91.07 would both miss the 0.05
    // tolerance below.
    paper.m_dWidth = 910.7;
    paper.m_dHeight = 550;
    doc->m_bAsDefined = 1;
    EXPECT_EQ(app.SetMediaType(), 1);
    const QSizeF mm = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 91.0, 0.05);
    EXPECT_NEAR(mm.height(), 55.0, 0.05);
    // The sheet is wider than it is high and still portrait: the width and height go in as
    // recorded, without a swap.
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(app.m_bPrinterInfo, 1);
}

TEST(AppPrinter, PrintPanelHandsTheAdaptersSetupToOneJob)
{
    ScopedTestFolders folders;
    auto driver = std::make_shared<ScriptedPrinterDriver>();
    driver->queues[QStringLiteral("EP")].make = QStringLiteral("EPSON EP-1");
    ScriptedQueue& canon = driver->queues[QStringLiteral("BJ")];
    canon.make = QStringLiteral("Canon BJ-1");
    canon.features = {DriverFeature::Overhang};
    canon.defaults.overhang = 2;
    CPrinterDriver::SetDefault(driver);
    // Declared before the app, the document and the site, this is destroyed after them, so the
    // scripted driver stays the default for as long as they live. It also runs when an ASSERT
    // leaves the test early.
    struct RestoreDriver {
        ~RestoreDriver() { CPrinterDriver::SetDefault(nullptr); }
    } restore;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CPrintPanelSite site(&doc);

    // EPSON roll paper: the driver repeats the print, and the job's adapter, set up again for
    // the job, takes the copies over.
    ASSERT_TRUE(app.GetEpson()->AttachPrinter(QStringLiteral("EP"), 0));
    app.m_nUtilityMode = CQuorvi3App::kUtilityEpson;
    // The first argument tells who repeats the print: 1 with 5 copies stores 5 for the driver, 0
    // with 5 copies stores 1.
    site.HandOverPrinterSetup(1, 5);
    ASSERT_NE(app.GetDevMode(), nullptr);
    EXPECT_EQ(app.GetDevMode()->copies, 5);
    // Attaching again puts the copies back to 1, so the 5 seen later can only come from
    // AdoptDevMode. For the same reason a job has to adopt the setup after attaching, not before.
    app.GetEpson()->AttachPrinter(QStringLiteral("EP"), 0);
    EXPECT_EQ(app.GetEpson()->State().copies, 1);
    app.AdoptDevMode();
    EXPECT_EQ(app.GetEpson()->State().copies, 5);
    // Any other print is repeated by the print loop: the driver prints each sheet once.
    site.HandOverPrinterSetup(0, 5);
    EXPECT_EQ(app.GetDevMode()->copies, 1);
    // The hand-over lasts one job (here one without a view, which prints nothing).
    EXPECT_EQ(site.SendPrintCommand(), 0);
    EXPECT_EQ(app.GetDevMode(), nullptr);

    // Canon BJ: a copy of the adapter's settings; its overhang feeds the photo correction.
    ASSERT_TRUE(app.GetBj()->AttachPrinter(QStringLiteral("BJ"), 0));
    app.m_nUtilityMode = CQuorvi3App::kUtilityBj;
    EXPECT_EQ(site.GetOverhang(), 2);
    site.HandOverPrinterSetup(0, 3);
    ASSERT_NE(app.GetDevMode(), nullptr);
    EXPECT_TRUE(*app.GetDevMode() == app.GetBj()->State());
    // Ends the Canon hand-over, so that the null setup below is not mixed up with one left from
    // this job.
    site.SendPrintCommand();
    // An adapter without a queue hands nothing over and knows no overhang.
    app.GetBj()->Reset();
    site.HandOverPrinterSetup(0, 3);
    EXPECT_EQ(app.GetDevMode(), nullptr);
    // -1 stands for an unknown overhang, which keeps it apart from a real setting such as the 2
    // above.
    EXPECT_EQ(site.GetOverhang(), -1);
}

TEST(AppPrinter, PrintPanelChangesAskForASaveOnlyWhenTheFileKeepsThem)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CPrintPanelSite site(&doc);
    // A print offset marks the document as modified, the number of sides does not, though both
    // must reach the document's settings.
    const struct {
        const char* name;
        CPrintSettings settings;
        bool modified;
    } cases[] = {
        {"offset", CPrintSettings(doc.GetPrintSettings()).SetPrintOffsetX(12), true},
        {"sides", CPrintSettings(doc.GetPrintSettings()).SetPrintSides(2), false},
    };
    const CPrintSettings original = doc.GetPrintSettings();
    for (const auto& c : cases) {
        doc.SetPrintSettings(original);
        // Cleared after the settings are put back, so the flag checked below reflects the site's
        // call alone.
        doc.SetModifiedFlag(FALSE);
        site.SetPrintSettings(c.settings);
        EXPECT_TRUE(doc.GetPrintSettings() == c.settings) << c.name;
        EXPECT_EQ(doc.IsModified() != 0, c.modified) << c.name;
    }
    // The corrections of a print job come and go without asking for a save.
    doc.SetPrintSettings(original);
    doc.SetModifiedFlag(FALSE);
    // The offset is the very field that asked for a save above; here the job's own setter keeps
    // the flag clear. The original goes back the same way, so the last check covers both calls.
    site.SetPrintSettingsForJob(CPrintSettings(original).SetPrintOffsetX(25));
    EXPECT_EQ(doc.GetPrintSettings().GetPrintOffsetX(), 25);
    site.SetPrintSettingsForJob(original);
    EXPECT_FALSE(doc.IsModified());
}
