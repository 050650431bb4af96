// The bars drawn for each symbology decode to the data (with the check digits the standards
// add), whichever way the code is drawn: screen-like, on a printer at its resolution, turned a
// quarter.
#include "BarcodeTestUtil.h"
#include "TestPictures.h"

#include "carddata/BarcodeRenderer.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace barcodetest;

namespace {

struct Case {
    int symbology;
    std::string data;
    const char* module;
    const char* ratio;
    int check;
    const char* zbarType;
    std::string expected;
    int markerCode = 64 + 9; // what a marker byte of CODE 128 data stands for (HT)
};

// A stand-alone part of the symbology sized to its natural size on dc, at the origin.
std::unique_ptr<CTxBarcodeParts> MakePart(const Case& c, CDC& dc)
{
    auto part = std::make_unique<CTxBarcodeParts>();
    part->m_nSymbology = c.symbology;
    part->m_strData = c.data;
    part->m_strModule = c.module;
    part->m_strBarHeight = "1.00";
    part->m_strRatio = c.ratio;
    part->m_bCheckChar = c.check;
    const SIZE s = part->GetCodeSize(&dc);
    part->SetRect(DRect{0, 0, double(s.cx + 1), double(s.cy + 1)});
    part->m_nRequestWidth = s.cx + 1;
    part->m_nRequestHeight = s.cy + 1;
    return part;
}

std::vector<Case> Cases()
{
    std::string withTab = "AB\xDB"
                          "cd";
    return {
        {0, "4901234", "0.33", "", 1, "EAN-8", "49012347"},
        {1, "490123456789", "0.33", "", 1, "EAN-13", "4901234567894"},
        {1, "4901234567894", "0.33", "", 1, "EAN-13", "4901234567894"}, // typed check digit cut
        {4, "01234567890", "0.33", "", 1, "UPC-A", "012345678905"},
        {5, "123456", "0.33", "", 1, "UPC-E", "01234565"},
        {2, "ABC-12 $", "0.25", "2.5", 0, "CODE-39", "ABC-12 $"},
        {2, "CODE39", "0.25", "3.0", 1, "CODE-39", "CODE39W"}, // mod 43 check character
        {3, "Quorvi-128", "0.25", "", 1, "CODE-128", "Quorvi-128"},
        {3, withTab, "0.25", "", 1, "CODE-128", "AB\tcd"},      // control code HT from the record
        {3, "ab\xDB", "0.25", "", 1, "CODE-128", "ab\x7F", 95}, // code 95 is DEL in set B
        // FNC1 first: GS1-128, a separator where a variable-length element string ends.
        {3,
         "\xDB"
         "10AB12\xDB"
         "21XY",
         "0.25", "", 1, "CODE-128",
         "10AB12\x1D"
         "21XY",
         -1},
        {6, "A123456B", "0.25", "2.5", 0, "Codabar", "A123456B"},
        {6, "c0-9:/d", "0.25", "3.0", 0, "Codabar", "C0-9:/D"},
        {7, "123456", "0.25", "2.5", 0, "I2/5", "123456"},
        {7, "12345", "0.25", "3.0", 1, "I2/5", "123457"}, // check digit makes it even
    };
}

// Every marker of CODE 128 data stands for the case's code (none recorded for code 0).
void Prepare(CTxBarcodeParts& part, const Case& c)
{
    if (c.symbology != CTxBarcodeParts::kCode128 || c.markerCode == 0)
        return;
    part.m_code128.count = int(std::count(c.data.begin(), c.data.end(), '\xDB'));
    for (int i = 0; i < part.m_code128.count; ++i)
        part.m_code128.codes[i] = c.markerCode;
}

void ExpectDecodes(const QImage& image, const Case& c)
{
    const auto found = Decode(image);
    ASSERT_EQ(found.size(), 1u) << c.zbarType << " " << c.data;
    EXPECT_EQ(found[0].type, c.zbarType);
    EXPECT_EQ(found[0].data, c.expected);
}

} // namespace

TEST(BarcodeBars, EverySymbologyDecodesToItsData)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.zbarType + std::string(" ") + c.data);
        Canvas probe(10, 10);
        auto part = MakePart(c, probe.dc);
        Prepare(*part, c);
        const SIZE s = part->GetCodeSize(&probe.dc);
        Canvas canvas(s.cx, s.cy);
        part->Draw(&canvas.dc, nullptr);
        ExpectDecodes(canvas.image, c);
    }
}

TEST(BarcodeBars, PrintedAtPrinterResolutionAndTurnedStillDecode)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.zbarType + std::string(" ") + c.data);
        Canvas probe(10, 10, 40.0, true);
        auto part = MakePart(c, probe.dc);
        Prepare(*part, c);
        part->Rotate(90.0, nullptr);
        const SIZE s = part->GetCodeSize(&probe.dc);
        const double side = std::max(s.cx, s.cy) + 2.0;
        Canvas canvas(side, side, 40.0, true);
        // Centre the turned part on the canvas.
        const DRect box = part->GetRect();
        part->Offset(side / 2 - (box.left + box.right) / 2, side / 2 - (box.top + box.bottom) / 2);
        part->Draw(&canvas.dc, nullptr);
        ExpectDecodes(canvas.image, c);
    }
}

TEST(BarcodeBars, MirroredCodesReadWhenTheirPictureIsMirroredBack)
{
    const Case c = Cases()[1]; // JAN-13
    for (int mirror : {1, 2}) {
        SCOPED_TRACE(mirror);
        Canvas probe(10, 10);
        auto part = MakePart(c, probe.dc);
        if (mirror == 1)
            part->FlipHorizontal();
        else
            part->FlipVertical();
        const SIZE s = part->GetCodeSize(&probe.dc);
        Canvas canvas(s.cx, s.cy);
        part->Draw(&canvas.dc, nullptr);
        ExpectDecodes(canvas.image.mirrored(mirror == 1, mirror == 2), c);
    }
}

TEST(BarcodeBars, FittedJanDigitsStayApartFromEachOtherAndTheGuards)
{
    // However small the bars are fitted, the 13 digits of a JAN-13 code and the 6 guard bars
    // that reach into the digit line stay 19 separate runs of ink along the line.
    for (const char* module : {"0.33", "0.20", "0.15"}) {
        SCOPED_TRACE(module);
        Canvas probe(10, 10);
        auto part =
            MakePart({1, "490123456789", module, "", 1, "EAN-13", "4901234567894"}, probe.dc);
        const SIZE s = part->GetCodeSize(&probe.dc);
        Canvas canvas(s.cx, s.cy);
        part->Draw(&canvas.dc, nullptr);
        KeepPictureToLookAt(canvas.image, QStringLiteral("jan_%1.png").arg(module));
        ExpectDecodes(canvas.image, {1, "", module, "", 1, "EAN-13", "4901234567894"});
        const CTxBarcodeParts::Metrics mt = part->ComputeMetrics(&canvas.dc);
        POINT line[2] = {{0, mt.barHeight + 2}, {s.cx, s.cy}};
        canvas.dc.LPtoDP(line, 2);
        int runs = 0;
        bool inked = false;
        for (int x = line[0].x; x <= line[1].x; ++x) {
            bool dark = false;
            for (int y = line[0].y; y <= line[1].y && !dark; ++y)
                dark = qGray(canvas.image.pixel(x, y)) < 128;
            runs += dark && !inked;
            inked = dark;
        }
        EXPECT_EQ(runs, 19);
    }
}

TEST(BarcodeBars, APrinterGetsTheBarsOfTheCanvas)
{
    // The same code drawn at the same resolution on a printer's context and on the canvas's is
    // the same picture: no element is widened or narrowed for the printer's pixels.
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.zbarType + std::string(" ") + c.data);
        QImage pictures[2];
        for (bool printing : {false, true}) {
            Canvas probe(10, 10, 40.0, printing);
            auto part = MakePart(c, probe.dc);
            Prepare(*part, c);
            const SIZE s = part->GetCodeSize(&probe.dc);
            Canvas canvas(s.cx, s.cy, 40.0, printing);
            part->Draw(&canvas.dc, nullptr);
            pictures[printing] = canvas.image;
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

TEST(BarcodeBars, BadDataNeverReachesTheBars)
{
    // Letters in JAN, a wrong length, a CODE 128 marker without its code or with a code that is
    // no CODE 128 value: the screen shows the crossed box, paper shows nothing, and nothing
    // decodes.
    const std::vector<Case> bad = {
        {1, "49012345678X", "0.33", "", 1, "", "", 0},
        {1, "49012345678901", "0.33", "", 1, "", "", 0},
        {3, "AB\xDB", "0.25", "", 1, "", "", 0},
        {3,
         "AB\xDB"
         "CD",
         "0.25", "", 1, "", "", 10}, // a marker code that is no CODE 128 value
        {6, "A123", "0.25", "2.5", 0, "", "", 0},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.data);
        for (bool printing : {false, true}) {
            Canvas canvas(600, 300, 40.0, printing);
            auto part = std::make_unique<CTxBarcodeParts>();
            part->m_nSymbology = c.symbology;
            part->m_strData = c.data;
            part->m_strModule = c.module;
            part->m_strBarHeight = "1.00";
            part->m_strRatio = c.ratio;
            Prepare(*part, c);
            part->SetRect(DRect{0, 0, 600, 300});
            part->Draw(&canvas.dc, nullptr);
            EXPECT_TRUE(Decode(canvas.image).empty());
            int dark = 0;
            for (int y = 0; y < canvas.image.height(); ++y)
                for (int x = 0; x < canvas.image.width(); ++x)
                    dark += qGray(canvas.image.pixel(x, y)) < 128;
            if (printing)
                EXPECT_EQ(dark, 0);
            else
                EXPECT_GT(dark, 0); // the crossed box
        }
    }
}

namespace {

// The worked example of the postal rules: 〒100-0013, address number 1-3-2-503, padded with
// CC4 to 13 characters; check digit 9. Bars: 1 long, 2 upper semi-long, 3 lower semi-long,
// 4 timing.
const std::vector<int> kWorkedExample = {
    1, 3,    // start
    1, 1, 4, // 1
    1, 4, 4, // 0
    1, 4, 4, // 0
    1, 4, 4, // 0
    1, 4, 4, // 0
    1, 1, 4, // 1
    3, 1, 2, // 3
    1, 1, 4, // 1
    4, 1, 4, // -
    3, 1, 2, // 3
    4, 1, 4, // -
    1, 3, 2, // 2
    4, 1, 4, // -
    1, 4, 1, // 5
    1, 4, 4, // 0
    3, 1, 2, // 3
    4, 3, 2, // CC4
    4, 3, 2, // CC4
    4, 3, 2, // CC4
    4, 3, 2, // CC4
    4, 1, 1, // check digit 9
    3, 1,    // stop
};

} // namespace

TEST(CustomerBarBars, WorkedExampleOfThePostalRules)
{
    ASSERT_EQ(kWorkedExample.size(), 67u);
    EXPECT_EQ(barcode::CustomerBarKinds("10000131-3-2-503"), kWorkedExample);

    CTxCustomerBarParts part;
    part.m_strData = " 10000131-3-2-503 "; // a frame's text, trimmed by the check
    const SIZE s = part.GetCodeSize(nullptr);
    part.SetRect(DRect{0, 0, double(s.cx + 1), double(s.cy + 1)});
    Canvas canvas(s.cx, s.cy);
    part.Draw(&canvas.dc, nullptr);
    EXPECT_EQ(barcodereader::CustomerBarKinds(canvas.image), kWorkedExample);

    // At 10 points the long bar is 3.6 mm, the pitch 1.2 mm: 67 bars over 79.8 mm.
    int left = canvas.image.width(), right = 0, top = canvas.image.height(), bottom = 0;
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x)
            if (qGray(canvas.image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR((right - left + 1) * 25.4 / kDpi, 79.8, 0.15);
    EXPECT_NEAR((bottom - top + 1) * 25.4 / kDpi, 3.6, 0.15);
}
