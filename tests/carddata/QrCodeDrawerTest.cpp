#include "QrTestSupport.h"

#include "carddata/CQRmakerPro.h"
#include "carddata/CQrCodeDrawer.h"
#include "carddata/QrSettings.h"
#include "graphics/SjisString.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"

#include <cmath>
#include <gtest/gtest.h>

using qrtest::AppControl;
using qrtest::Decode;
using qrtest::MakePart;
using qrtest::Page;

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

struct Text {
    const char* what;
    std::string data;
};

std::vector<Text> CardTexts()
{
    const std::string name = S("山田 太郎"), reading = S("ヤマダ タロウ");
    const std::string tel = "03-1234-5678", mobile = "090-1111-2222", mail = "taro@example.jp";
    return {
        {"phone-book MECARD", BuildMecardText(name, reading, tel, mobile, mail, "", "")},
        {"phone-book MEMORY", BuildMemoryText(name, reading, tel, mobile, mail, "", S("営業部"))},
        // 髙 lies outside the Kanji mode's rows: the name mixes Kanji and byte segments.
        {"Kanji name", S("髙橋 一郎（東京都千代田区）")},
        {"URL", "https://www.example.co.jp/card?id=12345&lang=ja"},
    };
}

// The default settings at a level, in a box just holding the code with its margin.
QrSettings AtLevel(int level)
{
    QrSettings s = DefaultQrSettings();
    s.level = level;
    return s;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string Letters(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += char('a' + i % 26);
    return s;
}

} // namespace

TEST(QrCodeDrawer, PrintedCodesDecodeToTheTextAtEveryLevelTurnAndResolution)
{
    AppControl app;
    struct Turn {
        double angle;
        zbar::zbar_orientation_t orientation;
    };
    // Quarter turns are counter-clockwise: the code's top comes to face left.
    const Turn turns[] = {{0.0, zbar::ZBAR_ORIENT_UP},
                          {90.0, zbar::ZBAR_ORIENT_LEFT},
                          {180.0, zbar::ZBAR_ORIENT_DOWN}};
    for (const Text& t : CardTexts())
        for (int level = 0; level <= 3; ++level)
            for (int dpi : {300, 400})
                for (const Turn& turn : turns) {
                    SCOPED_TRACE(testing::Message() << t.what << " level " << level << " at " << dpi
                                                    << " dpi turned " << turn.angle);
                    QrSettings s = AtLevel(level);
                    const double side = GetQrSide(s, true).x;
                    auto part = MakePart(side, side, turn.angle);
                    Page page(dpi, side + 40, side + 40, true);
                    EXPECT_EQ(CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), s, t.data), 0);
                    const auto found = Decode(page.image);
                    ASSERT_EQ(found.size(), 1u);
                    EXPECT_EQ(found[0].data, t.data);
                    EXPECT_EQ(found[0].orientation, turn.orientation);
                    // The code, grown or not, has the side of its settings without margin
                    // (its square's corners are whole design units).
                    const QRect dark = page.DarkBounds();
                    EXPECT_NEAR(dark.width(), GetQrSide(s, false).x * dpi / 254.0,
                                2 * dpi / 254.0 + 1);
                }
}

TEST(QrCodeDrawer, ScreenCodeFollowsTheZoomAndDecodes)
{
    AppControl app;
    const std::string text = CardTexts()[0].data;
    QrSettings s = AtLevel(1);
    const double side = GetQrSide(s, true).x;
    auto part = MakePart(side, side);

    for (double zoom : {200.0, 400.0}) {
        SCOPED_TRACE(zoom);
        qrtest::ZoomWindow window(zoom);
        CTxEditSite site(&window);
        // A screen of 96 dpi; the view's mapping zooms.
        Page page(int(96 * zoom / 100), side + 40, side + 40, false, 96);
        const QrSettings before = s;
        EXPECT_EQ(CQrCodeDrawer::DrawQr(&page.dc, &site, part.get(), s, text), 0);
        EXPECT_EQ(s, before); // the screen never changes the settings
        const auto found = Decode(page.image);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].data, text);

        // Cells of trunc(1000 dpi x 0.38 mm / 25.4 x zoom) dots; the side the control reports
        // comes back to design units through the zoom.
        const int dots = int(1000 * 0.38 / 25.4 * zoom / 100);
        EXPECT_EQ(app.control.GetProperty(CQRmakerPro::kPropCellDots), dots);
        const int cells = app.control.GetSymbolWidth();
        const double units = double(dots * cells * 254 / 1000) / (zoom / 100);
        EXPECT_EQ(CQrCodeDrawer::GetQrControlSize().x, double(dots * cells * 254 / 1000));
        // The square's corners are whole design units.
        EXPECT_NEAR(page.DarkBounds().width(), units * 96 * zoom / 100 / 254, 3.0);
    }
}

// The screen shows the code the print makes: the version grown as far as the print grows it
// (with the auto-correct flag up to 10, without it not at all), the whole text in both. Text
// beyond that shows the crossed box on the screen, and a print fails saying how much the code
// holds, rather than leave the code out; the settings stay as they were.
TEST(QrCodeDrawer, ScreenAndPrintShowTheSameCodeOrNoneBeyondWhatThePrintMayGrowTo)
{
    AppControl app;
    struct Case {
        const char* what;
        std::string text;
        int autoCorrect;
        int printedVersion; // 0: beyond what the print may grow to
        std::size_t holds;  // then: the bytes of its leading part that fit
    };
    // Level M holds 106 bytes in version 6, 152 in 8, 213 in 10; 131 Kanji in 10.
    const Case cases[] = {
        {"fits version 6", Letters(106), 1, 6, 0},
        {"grows to 8", Letters(130), 1, 8, 0},
        {"grows to 10", Letters(213), 1, 10, 0},
        {"one byte beyond 10", Letters(214), 1, 0, 213},
        {"Kanji up to 10", Repeat(S("漢"), 131), 1, 10, 0},
        {"one Kanji beyond 10: whole characters fit", Repeat(S("漢"), 132), 1, 0, 262},
        {"beyond what version 40 holds", Letters(3000), 1, 0, 213},
        {"without auto-correct: fits version 6", Letters(106), 0, 6, 0},
        {"without auto-correct: beyond version 6", Letters(107), 0, 0, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QrSettings s = AtLevel(1);
        s.autoCorrect = c.autoCorrect;
        const QrSettings before = s;
        const double side = GetQrSide(s, true).x;
        auto part = MakePart(side, side);

        // On the screen, zoomed so that the cells read back.
        qrtest::ZoomWindow window(400);
        CTxEditSite site(&window);
        Page screen(384, side + 40, side + 40, false, 96);
        const int shown = CQrCodeDrawer::DrawQr(&screen.dc, &site, part.get(), s, c.text);
        EXPECT_EQ(s, before); // the screen never changes the settings
        const auto onScreen = Decode(screen.image);

        Page paper(600, side + 40, side + 40, true);
        const CQrCodeDrawer::PrintFit fit = CQrCodeDrawer::PrintFitOf(s, c.text);
        EXPECT_EQ(fit.bytes, c.text.size());
        EXPECT_EQ(fit.version, c.autoCorrect ? 10 : 6);
        EXPECT_EQ(fit.level, 1);
        if (c.printedVersion) {
            EXPECT_EQ(shown, 0);
            ASSERT_EQ(onScreen.size(), 1u);
            EXPECT_EQ(onScreen[0].data, c.text);
            EXPECT_TRUE(fit.fits);
            EXPECT_EQ(CQrCodeDrawer::DrawQr(&paper.dc, nullptr, part.get(), s, c.text), 0);
            const auto printed = Decode(paper.image);
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_EQ(printed[0].data, c.text);
            EXPECT_EQ(s.version, c.printedVersion); // a printed code keeps its grown version
            continue;
        }
        // The crossed box: its centre and its corners are black.
        EXPECT_EQ(shown, -1);
        EXPECT_TRUE(onScreen.empty());
        EXPECT_LT(qGray(screen.image.pixel(screen.image.width() / 2, screen.image.height() / 2)),
                  128);
        EXPECT_NEAR(screen.DarkBounds().width(), side * 384 / 254, 2.0);

        EXPECT_FALSE(fit.fits);
        EXPECT_EQ(fit.holds, c.holds);
        // What fits is a leading part of whole characters; a character more does not fit.
        QrSettings largest = s;
        largest.version = fit.version;
        EXPECT_EQ(
            CQrCodeDrawer::CheckQrVersion(nullptr, largest, 600, c.text.substr(0, c.holds), 1), 0);
        const std::size_t more = c.holds + cp932::CharLength(c.text, c.holds);
        EXPECT_EQ(CQrCodeDrawer::CheckQrVersion(nullptr, largest, 600, c.text.substr(0, more), 1),
                  -1);
        try {
            CQrCodeDrawer::DrawQr(&paper.dc, nullptr, part.get(), s, c.text);
            ADD_FAILURE() << "printed without a word";
        } catch (const CQrCodeDrawer::DataTooLong& e) {
            EXPECT_EQ(e.Fit().holds, c.holds);
            const std::string why = e.what();
            for (const std::string& said :
                 {std::to_string(c.text.size()) + " バイト",
                  "バージョン " + std::to_string(fit.version) + "、誤り訂正 M(15%)",
                  "入るのは " + std::to_string(c.holds) + " バイトまで"})
                EXPECT_NE(why.find(said), std::string::npos) << why;
        }
        EXPECT_EQ(paper.DarkPixels(), 0);
        EXPECT_EQ(s, before);
    }
}

TEST(QrCodeDrawer, VersionGrowsWhenPrintingWithCellsNeverBelowTheSmallestDots)
{
    AppControl app;
    struct Case {
        const char* what;
        int preset, version; // version: when not 0, replaces the preset's
        int dpi;
        std::size_t letters; // text length at level M
        int answer;
        int wantVersion;
        double wantCell;
    };
    // Level M holds 106 bytes in version 6, 122 in 7, 152 in 8, 180 in 9, 213 in 10.
    const Case cases[] = {
        {"fits as it is", 0, 0, 600, 100, 0, 6, 0.38},
        {"to 7 at 600 dpi: 8 dots", 0, 0, 600, 110, 1, 7, 0.34},
        {"to 8", 0, 0, 600, 130, 1, 8, 0.34},
        {"to 9", 0, 0, 600, 160, 1, 9, 0.34},
        {"to 10", 0, 0, 600, 190, 1, 10, 0.34},
        {"beyond 10: stops at 10", 0, 0, 600, 250, -1, 10, 0.34},
        {"to 7 at 400 dpi: 6 dots", 0, 0, 400, 110, 1, 7, 0.39},
        {"to 7 at 300 dpi: 4 dots", 0, 0, 300, 110, 1, 7, 0.34},
        {"preset 2 to 9 keeps the side: 11 dots", 2, 0, 600, 160, 1, 9, 0.47},
        {"preset 2 to 10: 10 dots", 2, 0, 600, 190, 1, 10, 0.43},
        {"no growth at version 10", 0, 10, 600, 250, -1, 10, 0.38},
        {"nor above it", 0, 12, 600, 400, -1, 12, 0.38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QrSettings s = DefaultQrSettings();
        SetQrPreset(s, c.preset, 1);
        if (c.version)
            s.version = c.version;
        const QrSettings before = s;
        const std::string text = Letters(c.letters);

        // Test only: the answer of the first try, nothing changed.
        QrSettings tested = s;
        EXPECT_EQ(CQrCodeDrawer::CheckQrVersion(nullptr, tested, c.dpi, text, 1),
                  c.answer == 0 ? 0 : -1);
        EXPECT_EQ(tested, before);

        EXPECT_EQ(CQrCodeDrawer::CheckQrVersion(nullptr, s, c.dpi, text, 0), c.answer);
        EXPECT_EQ(s.version, c.wantVersion);
        EXPECT_NEAR(s.cellSize, c.wantCell, 1e-9);
        EXPECT_EQ(s.level, before.level);
        EXPECT_EQ(s.marginCells, before.marginCells);
        if (s.version != before.version) {
            // The stored cell gives back at least the smallest cell in dots when printed, and
            // the code stays within the side it had, unless that minimum makes it larger.
            const int minDots = int(std::lround(c.dpi * 0.35 / 25.4));
            const int dots = CQrCodeDrawer::CellDots(c.dpi, s.cellSize);
            EXPECT_GE(dots, minDots);
            const double side = GetQrSide(before, false).x / 254.0 * c.dpi;
            if (dots > minDots) {
                EXPECT_LE((4 * s.version + 17) * dots, side);
            }
        }
    }
}

TEST(QrCodeDrawer, BoxTooSmallShowsTheCrossOnTheScreenOnly)
{
    AppControl app;
    const QrSettings s0 = AtLevel(1); // needs 186.2 x 186.2 with its margin
    struct Case {
        const char* what;
        double w, h;
        bool fits;
    };
    const Case cases[] = {
        {"exactly the need", 186.2, 186.2, true},
        {"rounds up to the need", 186.16, 186.16, true},
        {"one unit narrower", 185.2, 186.2, false},
        {"one unit lower", 186.2, 185.2, false},
        {"rounds down below the need", 186.14, 300.0, false},
    };
    for (const Case& c : cases)
        for (bool printing : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (printing ? " printed" : " on screen"));
            QrSettings s = s0;
            auto part = MakePart(c.w, c.h);
            Page page(400, 320, 320, printing);
            EXPECT_EQ(
                CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), s, "https://example.jp/"), 0);
            const auto found = Decode(page.image);
            EXPECT_EQ(found.size(), c.fits ? 1u : 0u);
            if (c.fits)
                continue;
            if (printing) {
                EXPECT_EQ(page.DarkPixels(), 0);
            } else {
                // Sides and diagonals: the centre and the corners of the box are black.
                const QPoint mid(page.image.width() / 2, page.image.height() / 2);
                EXPECT_LT(qGray(page.image.pixel(mid)), 128);
                const QRect dark = page.DarkBounds();
                EXPECT_NEAR(dark.width(), c.w * 400 / 254, 2.0);
                EXPECT_NEAR(dark.height(), c.h * 400 / 254, 2.0);
            }
        }

    // A thumbnail draws no screen-only marks.
    QrSettings s = s0;
    CTxEditSite site;
    site.SetThumbnailFlag(1);
    auto part = MakePart(100, 100);
    Page page(400, 200, 200, false);
    CQrCodeDrawer::DrawQr(&page.dc, &site, part.get(), s, "x");
    EXPECT_EQ(page.DarkPixels(), 0);
}

TEST(QrCodeDrawer, OtherAnglesDrawTheCodeUnturnedInTheReducedBox)
{
    AppControl app;
    QrSettings s = AtLevel(1);
    const double side = GetQrSide(s, true).x;
    const std::string text = "https://example.jp/turned";
    // The box of a square turned by 45 degrees, reduced for the turn, is the square again.
    for (double big : {1.05, 0.95}) {
        SCOPED_TRACE(big);
        auto part = MakePart(side * big, side * big, 45.0);
        Page page(400, side * 2.2, side * 2.2, true);
        CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), s, text);
        const auto found = Decode(page.image);
        if (big < 1.0) {
            EXPECT_EQ(page.DarkPixels(), 0); // the reduced box is too small: nothing printed
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].data, text);
        EXPECT_EQ(found[0].orientation, zbar::ZBAR_ORIENT_UP);
        EXPECT_EQ(app.control.GetProperty(CQRmakerPro::kPropRotation), 0);
    }
}

TEST(QrCodeDrawer, WhiteBackgroundFillsTheSquareWithItsMargin)
{
    AppControl app;
    for (int white : {1, 0}) {
        SCOPED_TRACE(white);
        QrSettings s = AtLevel(1);
        s.whiteBackground = white;
        const double side = GetQrSide(s, true).x;
        auto part = MakePart(side + 60, side + 60);
        Page page(300, side + 80, side + 80, true);
        page.image.fill(QColor(0, 0, 255));
        CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), s, "https://example.jp/");
        // A point of the quiet zone, two cells inside the square's left edge, and one outside
        // the square.
        const int cx = page.image.width() / 2, cy = page.image.height() / 2;
        const int inMargin = cx - int((side / 2 - 2 * 3.8) * 300 / 254);
        const int outside = cx - int((side / 2 + 10) * 300 / 254);
        EXPECT_EQ(page.image.pixel(inMargin, cy), white ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
        EXPECT_EQ(page.image.pixel(outside, cy), qRgb(0, 0, 255));
        if (white) {
            EXPECT_EQ(Decode(page.image).size(), 1u);
        }
    }
}

TEST(QrCodeDrawer, BandBitmapReportingTheScreenResolutionPrintsTheSameCode)
{
    AppControl app;
    const std::string text = Letters(130);
    QrSettings page1 = AtLevel(1), band1 = AtLevel(1);
    const double side = GetQrSide(page1, true).x;
    auto part = MakePart(side, side);
    Page page(400, side + 20, side + 20, true);
    Page band(400, side + 20, side + 20, true, 96);
    CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), page1, text);
    CQrCodeDrawer::DrawQr(&band.dc, nullptr, part.get(), band1, text);
    EXPECT_EQ(page1, band1);
    EXPECT_EQ(page.image, band.image);
    ASSERT_EQ(Decode(band.image).size(), 1u);
}

TEST(QrCodeDrawer, WithoutControlNothingIsDrawnOrTried)
{
    ASSERT_EQ(CQRmakerPro::GetAppControl(), nullptr);
    QrSettings s = AtLevel(1);
    const QrSettings before = s;
    auto part = MakePart(100, 100); // too small: even the cross is not drawn
    Page page(400, 200, 200, false);
    EXPECT_EQ(CQrCodeDrawer::DrawQr(&page.dc, nullptr, part.get(), s, "x"), 0);
    EXPECT_EQ(page.DarkPixels(), 0);
    EXPECT_EQ(CQrCodeDrawer::CheckQrVersion(nullptr, s, 600, Letters(500), 0), 2);
    EXPECT_EQ(s, before);
    EXPECT_EQ(CQrCodeDrawer::GetQrControlSize(), (DPoint{100.0, 100.0}));
}

TEST(QRmakerPro, StatusOfTheFitTest)
{
    CQRmakerPro qr;
    auto status = [&qr](int model, int level, int version, const std::string& data) {
        qr.SetProperty(CQRmakerPro::kPropModel, model);
        qr.SetProperty(CQRmakerPro::kPropLevel, level);
        qr.SetProperty(CQRmakerPro::kPropVersion, version);
        qr.SetData(data);
        return qr.MakeMetafile(nullptr, "", 0);
    };
    const std::string kanji = S("山田太郎"); // 4 Kanji: 52 bits
    EXPECT_EQ(status(2, 3, 1, kanji), 0);
    EXPECT_EQ(qr.GetProperty(CQRmakerPro::kPropStatus), 0);
    EXPECT_EQ(qr.GetSymbolWidth(), 21);
    // Version 1 at level H holds 4 Kanji in Kanji mode but not 9 bytes.
    EXPECT_EQ(status(2, 3, 1, "abcdefghi"), -1);
    EXPECT_EQ(qr.GetSymbolWidth(), 25); // the version that holds it
    EXPECT_EQ(status(2, 0, 40, Letters(3000)), -1);
    EXPECT_TRUE(qr.GetModules().empty());
    EXPECT_EQ(status(1, 1, 6, "x"), CQRmakerPro::kStatusError); // model 1
    EXPECT_EQ(status(2, 4, 6, "x"), CQRmakerPro::kStatusError);
    EXPECT_EQ(status(2, 1, 0, "x"), CQRmakerPro::kStatusError);
    EXPECT_EQ(status(2, 1, 41, "x"), CQRmakerPro::kStatusError);
    EXPECT_EQ(status(2, 1, 6, ""), CQRmakerPro::kStatusError);
    // The size factor follows the version set.
    qr.SetProperty(CQRmakerPro::kPropVersion, 7);
    EXPECT_EQ(qr.GetProperty(CQRmakerPro::kPropSizeFactor), 45);
    EXPECT_EQ(qr.GetProperty(CQRmakerPro::kPropSizeAddend), 0);
}
