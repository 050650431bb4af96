/*
 * Drives the EPSON and Canon BJ printer adapters against a scripted driver held in memory, so no
 * real printer is needed. A test that needs a driver builds its own, sometimes edits the queue's
 * lists or features, attaches an adapter by queue name, calls a setter and reads the result back
 * through State() or a getter. The driver is shared by pointer, so an edit made through it can be
 * seen by an adapter that is already attached. Attaching comes first: an unattached adapter has no
 * settings to change. The last test carries the settings on into job options and a QPrinter.
 */
#include "ScriptedPrinterDriver.h"
#include "model/CPaperInfo.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintJobOptions.h"

#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// Builds a fresh driver with one EPSON queue, one Canon queue and one queue of a make that neither
// adapter takes. Tests may change the result freely, since no other test holds it. Many expected
// values below are these numbers, so changing one here means checking the cases that use it.
std::shared_ptr<ScriptedPrinterDriver> MakeDriver()
{
    auto driver = std::make_shared<ScriptedPrinterDriver>();
    ScriptedQueue& ep = driver->queues[QStringLiteral("EP-Office")];
    ep.make = QStringLiteral("EPSON PX-1");
    // Program paper code 257 maps to 282 here, and 256 is the user-defined size that SetPaperSize
    // falls back to when 282 is not listed.
    ep.lists[DriverList::PaperSize] = {
        {9, "A4"}, {282, "ロール紙 89mm"}, {256, "ユーザー定義サイズ"}, {43, "はがき"}};
    ep.lists[DriverList::PaperSource] = {
        {7, "オートシートフィーダ"}, {257, "ロール紙"}, {4, "CD-R トレイ"}};
    ep.lists[DriverList::MediaType] = {{1, "普通紙"}, {7, "写真用紙"}, {283, "CD-R"}};
    // Sizes are in tenths of a millimetre: 2100 by 2970 is A4. The entry for 43 lets a user size
    // of 1000 by 1480 be recognised as that named paper.
    ep.dimensions = {{9, {2100, 2970}}, {43, {1000, 1480}}};
    // Media 7 takes no fast mode, which is what makes IsFastMode answer 0 for it.
    ep.slowMedia = {7};

    ScriptedQueue& bj = driver->queues[QStringLiteral("BJ-Photo")];
    bj.make = QStringLiteral("Canon BJ F1");
    bj.lists[DriverList::PaperSize] = {
        {9, "A4"}, {1054, "L判"}, {256, "ユーザー定義"}, {1100, "CD-Rトレイ A"}};
    bj.lists[DriverList::PaperSource] = {{7, "オートシートフィーダ"}};
    bj.lists[DriverList::Cartridge] = {{1, "カラー"}, {2, "フォト"}};
    bj.lists[DriverList::MediaType] = {{1, "普通紙"}, {5, "光沢紙"}, {31, "CD-R"}};
    bj.lists[DriverList::BorderlessMedia] = {{5, "光沢紙"}};
    bj.lists[DriverList::Quality] = {{1, ""}, {2, ""}, {3, ""}};
    // Maps a paper number the Canon adapter asks for to the driver's own number. Without the entry
    // for 54 there is no photo paper, and borderless printing is refused.
    bj.numbers = {{54, 1054}, {9, 9}};
    bj.features = {DriverFeature::Borderless, DriverFeature::Overhang, DriverFeature::DiscTray};
    bj.dimensions = {{1054, {890, 1270}}};

    driver->queues[QStringLiteral("Laser")].make = QStringLiteral("HP LaserJet");
    return driver;
}

// Stands in for the program's media table: 123 gives the candidates 5 and 7, 200 gives a number
// neither queue lists, and other codes give null. The lists are static so the returned pointers
// stay valid after the call.
const CIntList* MediaTable(int code)
{
    static const CIntList photo{5, 7};
    static const CIntList unknown{99};
    return code == 123 ? &photo : code == 200 ? &unknown : nullptr;
}

TEST(PrinterAdapter, AttachRules)
{
    auto driver = MakeDriver();
    driver->queues[QStringLiteral("EP-Locked")] = driver->queues[QStringLiteral("EP-Office")];
    // The make is still EPSON, so only the unreadable defaults can make this queue fail to attach.
    driver->queues[QStringLiteral("EP-Locked")].defaultsReadable = false;
    struct Case {
        const char* queue;
        int epson, bj;
    } cases[] = {{"EP-Office", 1, 0}, {"BJ-Photo", 0, 1}, {"Laser", 0, 0},
                 {"Gone", 0, 0},      {"", 0, 0},         {"EP-Locked", 0, 0}};
    for (const auto& c : cases) {
        // New adapters for each queue keep an earlier successful attach from hiding a failed one.
        CEPPrinterSetting ep(driver);
        CBJPrinterSetting bj(driver);
        EXPECT_EQ(ep.AttachPrinter(c.queue, 0), c.epson) << c.queue;
        EXPECT_EQ(bj.AttachPrinter(c.queue, 0), c.bj) << c.queue;
        EXPECT_EQ(ep.PrinterName().isEmpty(), c.epson == 0) << c.queue;
    }
}

TEST(PrinterAdapter, EpsonMapsProgramPaperCodes)
{
    // The mapping must be applied once only: 261 gives 257, which is itself a program code and
    // would become 282 on a second pass. Codes outside the table, such as 9 and 258, pass through
    // unchanged.
    const std::pair<int, int> table[] = {{256, 256}, {257, 282}, {259, 263}, {260, 264},
                                         {261, 257}, {9, 9},     {258, 258}};
    for (auto [in, out] : table)
        EXPECT_EQ(CEPPrinterSetting::MapPaperCode(in), out) << in;
}

TEST(PrinterAdapter, EpsonUnattachedDoesNothing)
{
    CEPPrinterSetting ep(MakeDriver());
    EXPECT_EQ(ep.SetCopies(3), 0);
    // SetPaperSize returns 1 even with no printer attached, unlike SetCopies, so its result does
    // not tell whether a queue is there.
    EXPECT_EQ(ep.SetPaperSize(9, 1, 0, 0), 1);
    EXPECT_EQ(ep.ApplyMediaSettings(0, "123", 0), 0);
    EXPECT_EQ(ep.CreatePrinterDC(), nullptr);
    EXPECT_EQ(ep.GetOrientation(), 0);
}

TEST(PrinterAdapter, EpsonMediaChoice)
{
    auto driver = MakeDriver();
    struct Case {
        const char* media;
        bool named7;
        int tray, expectedMedia, expectedSource;
    } cases[] = {
        {"123XYZ", true, 0, 7, 7}, // first named number of {5, 7}
        {"123", false, 0, 1, 7},   // none named: media 1
        {"200", true, 0, 1, 7},    // table entry names nothing the driver has
        {"999", true, 0, 1, 7},    // no table entry
        {"", true, 0, 1, 7},       // no media code: media unchanged
        {"123", true, 1, 7, 4},    // the tray keeps its source
    };
    for (const auto& c : cases) {
        // The list belongs to the driver shared by all the cases, so it is rebuilt on each pass;
        // otherwise media 7 from one case would remain in the next.
        auto& list = driver->queues[QStringLiteral("EP-Office")].lists[DriverList::MediaType];
        list = {{1, "普通紙"}, {283, "CD-R"}};
        if (c.named7)
            list.push_back({7, "写真用紙"});
        CEPPrinterSetting ep(driver);
        ep.SetMediaLookup(MediaTable);
        ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
        // For "123XYZ" the leading digits give 123, whose candidates are 5 and 7. This queue has
        // no 5, so 7 is chosen. In the tray case the media found this way also wins over the disc
        // media 283.
        EXPECT_EQ(ep.ApplyMediaSettings(c.tray, c.media, 0), 1) << c.media;
        EXPECT_EQ(ep.State().mediaType, c.expectedMedia) << c.media;
        EXPECT_EQ(ep.State().source, c.expectedSource) << c.media;
    }
}

TEST(PrinterAdapter, EpsonTraySetsA4PortraitAndDiscMedia)
{
    CEPPrinterSetting ep(MakeDriver());
    ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
    // Starts from landscape so that the 1 expected below proves the tray forces portrait, rather
    // than just finding it already set.
    ep.SetOrientation(2);
    EXPECT_EQ(ep.ApplyMediaSettings(1, "", 0), 1);
    EXPECT_EQ(ep.State().source, 4);
    EXPECT_EQ(ep.State().paperCode, 9);
    EXPECT_EQ(ep.State().orientation, 1);
    EXPECT_EQ(ep.State().mediaType, 283);
}

TEST(PrinterAdapter, EpsonRollPaperFlags)
{
    auto driver = MakeDriver();
    CEPPrinterSetting ep(driver);
    ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
    // The third argument asks for roll paper, which selects the source 257 listed by the driver.
    ep.ApplyMediaSettings(0, "", 1);
    EXPECT_EQ(ep.State().source, 257);
    EXPECT_EQ(ep.State().rollFlags, 4 | 8); // the driver's other bits are dropped
    EXPECT_EQ(ep.IsRollPaperMode(), 1);

    // Without a roll source the normal source is taken.
    driver->queues[QStringLiteral("EP-Office")].lists[DriverList::PaperSource] = {
        {7, "オートシートフィーダ"}};
    // A second adapter starts from the driver's defaults, so source 257 chosen by the first cannot
    // affect the result.
    CEPPrinterSetting plain(driver);
    ASSERT_TRUE(plain.AttachPrinter("EP-Office", 0));
    plain.ApplyMediaSettings(0, "", 1);
    EXPECT_EQ(plain.State().source, 7);
    EXPECT_EQ(plain.IsRollPaperMode(), 0);
}

TEST(PrinterAdapter, EpsonPaperSize)
{
    // Width and length stay 0 when a named paper is chosen and are filled in only for user size
    // 256. In the clamped case 100 rises to the minimum width 500 and 9000 drops to the maximum
    // length 4830. A size of 1000 by 1480 equals the dimensions of paper 43, so that paper is used
    // instead.
    struct Case {
        const char* what;
        int code, width, length;
        bool rollNamed, hasRange;
        int paper, expectW, expectL;
    } cases[] = {
        // A named roll paper stays named: the user size does not overwrite it.
        {"roll named", 257, 890, 1270, true, true, 282, 0, 0},
        {"roll unnamed: user size", 257, 890, 1270, false, true, 256, 890, 1270},
        {"user size clamped", 256, 100, 9000, true, true, 256, 500, 4830},
        {"user size matching a named paper", 256, 1000, 1480, true, true, 43, 0, 0},
        {"standard code", 9, 0, 0, true, true, 9, 0, 0},
        // Without the driver's limits the size goes over unclamped, never garbage.
        {"range query fails", 256, 100, 9000, true, false, 256, 100, 9000},
    };
    for (const auto& c : cases) {
        auto driver = MakeDriver();
        ScriptedQueue& q = driver->queues[QStringLiteral("EP-Office")];
        q.hasRange = c.hasRange;
        // Leaves out 282 but keeps 256, so code 257 has no named roll paper to go to.
        if (!c.rollNamed)
            q.lists[DriverList::PaperSize] = {{9, "A4"}, {256, "ユーザー定義サイズ"}};
        CEPPrinterSetting ep(driver);
        ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
        // The orientation passed in, 2, must survive whichever way the paper is resolved,
        // including when the range query fails.
        EXPECT_EQ(ep.SetPaperSize(c.code, 2, c.width, c.length), 1) << c.what;
        EXPECT_EQ(ep.State().paperCode, c.paper) << c.what;
        EXPECT_EQ(ep.State().width, c.expectW) << c.what;
        EXPECT_EQ(ep.State().length, c.expectL) << c.what;
        EXPECT_EQ(ep.GetOrientation(), 2) << c.what;
    }
}

TEST(PrinterAdapter, EpsonFastModeProbeKeepsQuality)
{
    CEPPrinterSetting ep(MakeDriver());
    ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
    ASSERT_TRUE(ep.SetPrintModeByName(QStringLiteral("きれい")));
    EXPECT_EQ(ep.SetMediaType(1), 1);
    // Answers whether the current media can take fast mode, not whether it is selected: the result
    // is 1 while the quality set above is still 1. Any trial setting made to find out must
    // therefore be undone.
    EXPECT_EQ(ep.IsFastMode(), 1);
    EXPECT_EQ(ep.State().quality, 1);
    EXPECT_EQ(ep.SetMediaType(7), 1); // photo paper takes no fast mode
    EXPECT_EQ(ep.IsFastMode(), 0);
    EXPECT_EQ(ep.State().mediaType, 7);
    EXPECT_EQ(CEPPrinterSetting::PrintModeOfName(QStringLiteral("速い")), 2);
    EXPECT_EQ(CEPPrinterSetting::PrintModeOfName(QStringLiteral("other")), 3);
}

TEST(PrinterAdapter, EpsonRefusedMediaKeepsState)
{
    auto driver = MakeDriver();
    driver->queues[QStringLiteral("EP-Office")].refusedMedia = {7};
    CEPPrinterSetting ep(driver);
    ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
    // A copy of the whole state, because a refused change must leave every field as it was, not
    // just the media. Media 7 is in the queue's list, so being listed does not mean the driver
    // will accept it.
    const CPrinterDriverState before = ep.State();
    EXPECT_EQ(ep.SetMediaType(7), 0);
    EXPECT_EQ(ep.State(), before);
}

TEST(PrinterAdapter, CopyKeepsTheOthersSettings)
{
    auto driver = MakeDriver();
    CEPPrinterSetting ep(driver);
    ASSERT_TRUE(ep.AttachPrinter("EP-Office", 0));
    ep.SetCopies(4);
    CEPPrinterSetting copy(driver);
    ASSERT_TRUE(copy.CopyFrom(&ep));
    EXPECT_EQ(copy.State(), ep.State());
    // Changing the copy must not reach back into the original, so the two may not share one state.
    copy.SetCopies(1);
    EXPECT_EQ(ep.State().copies, 4);
    // Copying from null is not a no-op: it returns 0 and drops the attachment the copy already
    // had.
    EXPECT_EQ(copy.CopyFrom(nullptr), 0);
    EXPECT_FALSE(copy.IsAttached());
}

TEST(PrinterAdapter, BjTranslatesProgramCodes)
{
    auto driver = MakeDriver();
    driver->queues[QStringLiteral("BJ-Photo")].numbers = {
        {54, 1054}, {20, 1020}, {7, 1007}, {9, 9}};
    CBJPrinterSetting bj(driver);
    ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
    // Codes 257 and 258 are the same photo paper, 1054, and differ only in the orientation they
    // force: 2 and 1. For the others the caller's orientation is kept. Code 259 reaches 1020
    // through entry 20 and 261 reaches 1007 through entry 7, while 300 and 43 have no entry and
    // become 256.
    struct Case {
        int code, orientationIn, paper, orientationOut;
    } cases[] = {{257, 1, 1054, 2}, {258, 2, 1054, 1}, {259, 1, 1020, 1}, {261, 1, 1007, 1},
                 {300, 1, 256, 1},  {9, 2, 9, 2},      {43, 1, 256, 1}}; // no such paper: user size
    for (const auto& c : cases) {
        // The orientation is both input and output, so a local copy keeps the case table intact.
        int orientation = c.orientationIn;
        EXPECT_EQ(bj.TranslatePaperCode(c.code, &orientation), c.paper) << c.code;
        EXPECT_EQ(orientation, c.orientationOut) << c.code;
    }
    // Photo paper sets the paper and the orientation whatever was passed.
    bj.SetPaperSize(257, 1, 0, 0);
    EXPECT_EQ(bj.State().paperCode, 1054);
    EXPECT_EQ(bj.GetOrientation(), 2);
    bj.SetPaperSize(258, 2, 0, 0);
    EXPECT_EQ(bj.GetOrientation(), 1);
    // A paper the driver lacks becomes the user size.
    bj.SetPaperSize(300, 1, 550, 910);
    EXPECT_EQ(bj.State().paperCode, 256);
    EXPECT_EQ(bj.State().width, 550);
}

TEST(PrinterAdapter, BjOverhang)
{
    auto driver = MakeDriver();
    CBJPrinterSetting bj(driver);
    ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
    // Values above 3 are limited to 3, as with 7, while a negative one is refused outright.
    const std::pair<short, int> writes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}};
    for (auto [in, out] : writes) {
        EXPECT_EQ(bj.SetOverhang(in), 1) << in;
        EXPECT_EQ(bj.GetOverhang(), out) << in;
    }
    // The driver's count of validations shows whether a call reached it, so an unchanged count
    // proves that -1 was turned away before any write.
    const int validations = driver->validations;
    EXPECT_EQ(bj.SetOverhang(-1), 0);
    EXPECT_EQ(driver->validations, validations); // nothing written
    EXPECT_EQ(bj.GetOverhang(), 3);

    // The adapter is already attached and returned 3 just above, so the change to -1 shows that
    // the feature is looked up on each call, not remembered from attaching.
    driver->queues[QStringLiteral("BJ-Photo")].features.erase(DriverFeature::Overhang);
    // The cast to short makes the check hold whether -1 comes back as a negative number or as
    // 65535.
    EXPECT_EQ(static_cast<short>(bj.GetOverhang()), -1);
    CBJPrinterSetting unattached(driver);
    EXPECT_EQ(static_cast<short>(unattached.GetOverhang()), -1);
}

TEST(PrinterAdapter, BjMediaBorderlessAndDiscTray)
{
    // Borderless needs three things together: the photo flag, a chosen media in the borderless
    // list, and a photo paper the driver knows. With 123 the candidates are 5 and 7, and this
    // queue lists 5. When no candidate is listed the media becomes 0, where the EPSON adapter
    // takes 1.
    struct Case {
        const char* what;
        int tray, photo;
        const char* media;
        bool photoPaperListed;
        int mediaType, borderless, paper;
    } cases[] = {
        {"photo with borderless media", 0, 1, "123", true, 5, 1, 9},
        {"borderless refused without photo paper", 0, 1, "123", false, 5, 0, 9},
        {"not photo paper", 0, 0, "123", true, 5, 0, 9},
        {"no named media", 0, 1, "200", true, 0, 0, 9},
        {"disc tray", 1, 0, "", true, 31, 0, 1100},
    };
    for (const auto& c : cases) {
        auto driver = MakeDriver();
        if (!c.photoPaperListed)
            driver->queues[QStringLiteral("BJ-Photo")].numbers.erase(54);
        CBJPrinterSetting bj(driver);
        bj.SetMediaLookup(MediaTable);
        ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
        // A value other than 0, so that the check below can tell a reset from an overhang left
        // alone. Turning borderless on sets it to 0; the other cases keep 2.
        bj.SetOverhang(2);
        // The third argument means photo paper here, whereas for the EPSON adapter it means roll
        // paper.
        EXPECT_EQ(bj.ApplyMediaSettings(c.tray, c.media, c.photo), 1) << c.what;
        EXPECT_EQ(bj.State().mediaType, c.mediaType) << c.what;
        EXPECT_EQ(bj.IsBorderlessOn(), c.borderless) << c.what;
        EXPECT_EQ(bj.GetOverhang(), c.borderless ? 0 : 2) << c.what;
        EXPECT_EQ(bj.State().paperCode, c.paper) << c.what;
    }

    // Photo paper with a media outside the borderless list leaves borderless printing as it was.
    auto driver = MakeDriver();
    CBJPrinterSetting bj(driver);
    // Gives media 1 for whatever code is asked. The queue lists that media, but not among those
    // for borderless printing.
    bj.SetMediaLookup([](int) {
        static const CIntList plain{1};
        return &plain;
    });
    ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
    bj.SetBorderless(1);
    bj.ApplyMediaSettings(0, "100", 1);
    EXPECT_EQ(bj.IsBorderlessOn(), 1);
    bj.SetPaperSize(257, 1, 0, 0);
    EXPECT_EQ(bj.IsPhotoPaperMode(), 1);
}

TEST(PrinterAdapter, BjNamesAndLists)
{
    CBJPrinterSetting bj(MakeDriver());
    ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
    bj.LoadPaperSizes();
    bj.LoadMediaTypes();
    bj.LoadCartridges();
    bj.FillQualities();
    ASSERT_EQ(bj.Qualities().size(), 3u);
    EXPECT_EQ(bj.Qualities()[0].name, QStringLiteral("きれい"));
    EXPECT_EQ(bj.Qualities()[1].name, QStringLiteral("標準"));
    EXPECT_EQ(bj.Qualities()[2].name, QStringLiteral("はやい"));
    // Moves away from A4 first, so that the 9 expected after the unknown name shows a real
    // fallback.
    bj.SetPaperSizeByName(QStringLiteral("L判"));
    EXPECT_EQ(bj.State().paperCode, 1054);
    bj.SetPaperSizeByName(QStringLiteral("no such paper"));
    EXPECT_EQ(bj.State().paperCode, 9);
    // An unknown media name gives 0, and so does an unknown cartridge below, while an unknown
    // paper name gives A4. No listed media has the number 0, which sets up the replacement checked
    // next.
    bj.SetMediaTypeByName(QStringLiteral("no such media"));
    EXPECT_EQ(bj.State().mediaType, 0);
    // A current media without a name is replaced by the driver's default.
    EXPECT_EQ(bj.GetMediaTypeName(), QStringLiteral("普通紙"));
    bj.SetQualityByName(QStringLiteral("はやい"));
    EXPECT_EQ(bj.GetQualityName(), QStringLiteral("はやい"));
    bj.SetCartridgeByName(QStringLiteral("nothing"));
    EXPECT_EQ(bj.State().cartridge, 0);
}

TEST(PrinterAdapter, SettingsReachThePrinter)
{
    auto driver = MakeDriver();
    CBJPrinterSetting bj(driver);
    ASSERT_TRUE(bj.AttachPrinter("BJ-Photo", 0));
    // The orientation passed is 1, but code 257 forces landscape, which the QPrinter must show at
    // the end.
    bj.SetPaperSize(257, 1, 0, 0);
    bj.SetCopies(3);
    // Names and values alternate in one flat list. Copies and orientation are not in it; they
    // reach the printer through ApplyToPrinter.
    EXPECT_EQ(bj.JobOptions(), (QStringList{"PageSize", "1054", "MediaType", "1"}));

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(bj.ApplyToPrinter(pdf));
    // The page size is given before rotation, so the width is still 89 mm although the layout is
    // landscape. The driver's 890 by 1270 becomes 89 by 127 mm.
    const QSizeF size = pdf.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(size.width(), 89.0, 0.1);
    EXPECT_NEAR(size.height(), 127.0, 0.1);
    EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(pdf.copyCount(), 3);
}

} // namespace
