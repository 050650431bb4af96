// The numbering part: the number picture, the stored form, alignment and drawing with the
// site's number.
#include "BarcodeTestUtil.h"

#include "carddata/CTxNumberingParts.h"
#include "carddata/CardDataClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "graphics/StorableClasses.h"
#include "model/CTxEditSite.h"
#include "model/ModelClasses.h"

#include <QByteArray>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FileVersion : public CArchiveDocument {
public:
    explicit FileVersion(int v) : m_version(v) { }
    int GetFileVersion() const override { return m_version; }

private:
    int m_version;
};

QByteArray Store(CObject& obj)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(&obj);
    ar.Close();
    return out;
}

std::unique_ptr<CTxNumberingParts> Load(const QByteArray& bytes, int version = 0x3000)
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterCardDataClasses();
    QByteArray copy = bytes;
    FileVersion doc(version);
    CArchive ar(&copy, CArchive::load);
    ar.m_pDocument = &doc;
    return std::unique_ptr<CTxNumberingParts>(
        static_cast<CTxNumberingParts*>(ar.ReadObject(RUNTIME_CLASS(CTxNumberingParts))));
}

// A site that numbers like the canvas: start + step x label, "%f".
class NumberSite : public CTxEditSite {
public:
    int label = 0;
    int GetNumberText(int, const std::string& start, const std::string& step,
                      std::string& out) override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f",
                      std::atof(start.c_str()) + std::atof(step.c_str()) * label);
        out = buffer;
        return 1;
    }
};

std::string Fmt(const std::string& picture, const std::string& value,
                const std::string& start = "1", const std::string& step = "1")
{
    return CTxNumberingParts::FormatNumberText(picture, start, step, value);
}

} // namespace

TEST(NumberingParts, PictureFormatting)
{
    const struct {
        const char* picture;
        const char* start;
        const char* step;
        const char* value;
        const char* expected;
    } cases[] = {
        {"No.0###", "1", "1", "7.000000", "No.007"},
        {"#,###", "1", "1", "1234567.000000", "1234,567"}, // a comma only where the picture has one
        {"#,###", "1", "1", "999.000000", "999"},
        {"#,###", "1", "1", "1000.000000", "1,000"},
        {"0#,###", "1", "1", "5.000000", "0,005"},
        {"0#,###,###", "1", "1", "1234567.000000", "1,234,567"},
        {"###", "1", "1", "12345.000000", "12345"},
        {"No.###", "1", "1", "5.000000", "No.  5"},
        {"No.###", "1", "1", "12345.000000", "No.12345"},
        {"#", "0.5", "1", "1.500000", "1.5"},
        {"#", "1.25", "0.5", "1.750000", "1.75"},
        {"###,", "1", "1", "5.000000", "5"},   // trailing comma consumed, no suffix
        {"#,,#", "1", "1", "5.000000", "5,#"}, // the second comma ends the field
        {"No.# mai", "1", "1", "3.000000", "No.3 mai"},
        {"", "1", "1", "5.000000", "5"},
        {"No.", "1", "1", "5.000000", "5"}, // no '#': printed plainly
        {"", "1", "", "not a number", "0"}, // reads as 0
        // Counting down below zero.
        {"0##", "2", "-1", "2.000000", "02"},
        {"0##", "2", "-1", "0.000000", "00"},
        {"0##", "2", "-1", "-1.000000", "-1"},
        {"#,###", "1", "1", "-1234.000000", "-1,234"},
        {"#,###", "1", "1", "-123.000000", "-123"}, // no mark right after the sign
        // A number wider than its zero-padded field is printed whole (the field widens).
        {"0###", "1", "1", "12345.000000", "12345"},
        {"0##", "1", "1", "12345.000000", "12345"},
        {"0##", "2", "-1", "-12.000000", "-12"},
        {"No.0#,###", "1", "1", "123456.000000", "No.123,456"},
        // Sixteen or more integer digits with integer start and step: the text as given.
        {"0#", "1", "1", "12345678901234567", "12345678901234567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt(c.picture, c.value, c.start, c.step), c.expected)
            << c.picture << " " << c.value;
}

TEST(NumberingParts, OversizedPicturesFromFiles)
{
    // More than 17 group marks: the further ones are ignored.
    std::string picture = "#";
    for (int i = 0; i < 30; ++i)
        picture += ",#";
    const NumberPicture p = NumberPicture::Parse(picture);
    EXPECT_EQ(p.markCount, NumberPicture::kMaxMarks);
    EXPECT_EQ(p.digits, 31);
    EXPECT_EQ(Fmt(picture, "123.000000"), "123");
    // Digit positions are capped, so a huge picture cannot make a huge field.
    const std::string wide = "0" + std::string(100000, '#');
    EXPECT_EQ(Fmt(wide, "7.000000").size(), std::size_t(NumberPicture::kMaxDigits));
    // A picture without '#' is emptied by the part.
    CTxNumberingParts part;
    part.m_strPicture = "No.";
    part.m_strStart = part.m_strStep = "1";
    part.FormatNumber("5.000000");
    EXPECT_EQ(part.m_strPicture, "");
    EXPECT_EQ(part.m_strFormatted, "5");
}

TEST(NumberingParts, AlignText)
{
    const struct {
        int alignment, n, target, text, spacing, offset;
    } cases[] = {
        {0, 3, 100, 40, 0, 0},  {1, 3, 100, 40, 0, 30},   {2, 3, 100, 40, 0, 60},
        {3, 3, 100, 40, 30, 0}, {0, 3, 100, 131, -15, 0}, {1, 1, 100, 131, 0, 0},
    };
    for (const auto& c : cases) {
        CTxNumberingParts p;
        p.m_style.alignment = c.alignment;
        p.AlignText(c.n, c.target, 50, c.text, 40);
        EXPECT_EQ(p.m_nSpacing, c.spacing) << c.alignment << " " << c.text;
        EXPECT_EQ(p.m_nStartOffset, c.offset) << c.alignment << " " << c.text;
    }
}

TEST(NumberingParts, StoredFormRoundTrips)
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterCardDataClasses();
    CTxNumberingParts p;
    p.SetRect(DRect{10, 20, 310, 80});
    p.m_nContentWidth = 300;
    p.m_nContentHeight = 60;
    p.m_strStart = "100";
    p.m_strStep = "2";
    p.m_strPicture = "No.0###";
    p.m_nSpacing = -3;
    p.m_nStartOffset = 7;
    std::strcpy(p.m_style.face, "Sans");
    p.m_style.size = 180;
    p.m_style.style = 5;
    p.m_style.alignment = 3;
    p.m_style.color = 0x2040F0;
    p.m_barcode.m_nSymbology = CTxBarcodeParts::kCode128;
    p.m_barcode.m_code128.count = 2;
    p.m_barcode.m_code128.codes[1] = -1;
    p.m_barcode.m_nReserved = 9;
    p.m_barcode.m_strModule = "0.25";

    const QByteArray bytes = Store(p);
    auto back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRect().right, 310);
    EXPECT_EQ(back->m_nContentWidth, 300);
    EXPECT_EQ(back->m_nContentHeight, 60);
    EXPECT_EQ(back->m_strStart, "100");
    EXPECT_EQ(back->m_strStep, "2");
    EXPECT_EQ(back->m_strPicture, "No.0###");
    EXPECT_EQ(back->m_nSpacing, -3);
    EXPECT_EQ(back->m_nStartOffset, 7);
    EXPECT_EQ(std::memcmp(&back->m_style, &p.m_style, sizeof p.m_style), 0);
    EXPECT_EQ(back->m_barcode.m_nSymbology, CTxBarcodeParts::kCode128);
    EXPECT_EQ(back->m_barcode.m_code128.codes[1], -1);
    EXPECT_EQ(back->m_barcode.m_nReserved, 9);
    EXPECT_EQ(back->m_barcode.m_strModule, "0.25");
    EXPECT_EQ(Store(*back), bytes);

    // Documents of version 0x400 and older have no reserved word in the barcode block.
    p.m_barcode.m_nSymbology = CTxBarcodeParts::kText;
    p.m_barcode.m_nReserved = 0;
    QByteArray old = Store(p);
    const int tail = 4 + 32; // CODE 128 cursor and digit face follow the reserved word
    old.remove(old.size() - tail - 4, 4);
    auto older = Load(old, 0x400);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->m_barcode.m_nSymbology, CTxBarcodeParts::kText);
    EXPECT_EQ(older->m_strPicture, "No.0###");

    // Files of the first layout (schema 0) have no barcode block: the number draws as text.
    p.m_barcode.m_nSymbology = CTxBarcodeParts::kJan13;
    p.m_barcode.m_strBarHeight.clear();
    p.m_barcode.m_strModule.clear();
    p.m_barcode.m_strRatio.clear();
    QByteArray first = Store(p);
    const int block = 8 + 4 + 1 + 1 + 12 + 1 + 4 + 4 + 4 + 4 + 32; // empty texts: one byte each
    first.chop(block);
    const int header = first.indexOf(QByteArray("\xFF\xFF\x05\x00", 4));
    ASSERT_GE(header, 0);
    first[header + 2] = 0;
    // The base of that layout has no screen-only flag and block effect (14 bytes before the
    // angle and the flags).
    const int content = first.indexOf(QByteArray("\x2C\x01\x00\x00\x3C\x00\x00\x00", 8));
    ASSERT_GE(content, 24);
    first.remove(content - 10 - 14, 14);
    auto schema0 = Load(first);
    ASSERT_TRUE(schema0);
    EXPECT_EQ(schema0->m_barcode.m_nSymbology, CTxBarcodeParts::kText);
    EXPECT_EQ(schema0->m_strPicture, "No.0###");
    EXPECT_EQ(schema0->m_nStartOffset, 7);

    // A clone keeps every stored field.
    std::unique_ptr<CTxParts> clone(p.Clone(0));
    EXPECT_EQ(Store(*clone), Store(p));
}

TEST(NumberingParts, DrawsTheSiteNumberInsideItsBox)
{
    NumberSite site;
    CTxNumberingParts p;
    p.SetRect(DRect{0, 0, 400, 80});
    p.m_strStart = "1";
    p.m_strStep = "1";
    p.m_strPicture = "No.0###";
    p.m_style.size = 200;
    p.m_style.color = RGB(0, 0, 0);
    p.m_nContentWidth = 400;
    p.m_nContentHeight = 80;

    auto render = [&](int flags, int label) {
        barcodetest::Canvas canvas(400, 80, 20.0);
        p.SetFlags(flags);
        p.UpdateDisplayPoints();
        site.label = label;
        p.Draw(&canvas.dc, &site);
        return canvas.image;
    };
    const QImage plain = render(0, 6);
    EXPECT_EQ(p.m_strFormatted, "No.007");
    // Dark ink only inside the box (20 units of margin around it), left-aligned.
    const int margin = int(20 * barcodetest::kDpi / 254.0);
    int dark = 0, outside = 0, minX = plain.width(), maxX = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qGray(plain.pixel(x, y)) < 128) {
                ++dark;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                if (x < margin - 2 || y < margin - 2 || x > plain.width() - margin + 2 ||
                    y > plain.height() - margin + 2)
                    ++outside;
            }
    EXPECT_GT(dark, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(minX, plain.width() / 4);

    // Another label shows another number; a part mirrored left-right draws its ink at the
    // other end of the box.
    EXPECT_NE(render(0, 7), plain);
    EXPECT_EQ(p.m_strFormatted, "No.008");
    const QImage mirrored = render(1, 6);
    int mirroredMax = 0;
    for (int y = 0; y < mirrored.height(); ++y)
        for (int x = 0; x < mirrored.width(); ++x)
            if (qGray(mirrored.pixel(x, y)) < 128)
                mirroredMax = std::max(mirroredMax, x);
    EXPECT_GT(mirroredMax, plain.width() * 3 / 4);
}

TEST(NumberingParts, BarcodeThatFailsItsCheckShowsTheCrossedBoxOnScreenOnly)
{
    NumberSite site;
    for (bool printing : {false, true}) {
        barcodetest::Canvas canvas(400, 100, 20.0, printing);
        CTxNumberingParts p;
        p.SetRect(DRect{0, 0, 400, 100});
        p.m_strStart = "123456"; // 6 digits: too short for JAN-8
        p.m_strStep = "1";
        p.m_strPicture = "#";
        p.m_barcode.m_nSymbology = CTxBarcodeParts::kJan8;
        p.Draw(&canvas.dc, &site);
        int blue = 0;
        for (int y = 0; y < canvas.image.height(); ++y)
            for (int x = 0; x < canvas.image.width(); ++x) {
                const QRgb c = canvas.image.pixel(x, y);
                blue += qBlue(c) > 200 && qRed(c) < 80;
            }
        if (printing)
            EXPECT_EQ(blue, 0);
        else
            EXPECT_GT(blue, 0);
    }
}

TEST(NumberingParts, NumberedJanDecodes)
{
    NumberSite site;
    site.label = 4;
    barcodetest::Canvas canvas(600, 300, 60.0);
    CTxNumberingParts p;
    p.SetRect(DRect{0, 0, 600, 300});
    p.m_strStart = "490123456780"; // label 4: ...784
    p.m_strStep = "1";
    p.m_strPicture = "#";
    p.m_barcode.m_nSymbology = CTxBarcodeParts::kJan13;
    p.m_barcode.m_strModule = "0.33";
    p.m_barcode.m_strBarHeight = "2.00";
    p.m_barcode.m_bCheckChar = 1;
    p.Draw(&canvas.dc, &site);
    EXPECT_EQ(p.m_strFormatted, "490123456784");
    const auto decoded = barcodetest::Decode(canvas.image);
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(decoded.front().data.substr(0, 12), "490123456784");
}

TEST(NumberingParts, FitToSizeFollowsTheBox)
{
    barcodetest::Canvas canvas(100, 100);
    CTxNumberingParts p;
    p.m_strFormatted = "No.123";
    p.m_style.size = 100;
    p.m_nContentWidth = 300;
    p.m_nContentHeight = 60;
    // A zero side changes nothing.
    EXPECT_EQ(p.FitToSize(&canvas.dc, SIZE{0, 120}), 0);
    EXPECT_EQ(p.m_style.size, 100);
    // Twice the height: twice the font size; the size is capped.
    EXPECT_EQ(p.FitToSize(&canvas.dc, SIZE{600, 120}), 1);
    EXPECT_EQ(p.m_style.size, 200);
    EXPECT_EQ(p.m_nContentHeight, 120);
    EXPECT_EQ(p.m_style.widthMode, 0);
    p.FitToSize(&canvas.dc, SIZE{600, 120 * 100});
    EXPECT_EQ(p.m_style.size, 9990);
    // Narrower than the text: the characters close up, then narrow (at least 10 percent).
    p.m_style.size = 100;
    p.m_nContentHeight = 60;
    p.FitToSize(&canvas.dc, SIZE{20, 60});
    EXPECT_EQ(p.m_style.widthMode, 1);
    EXPECT_GE(p.m_style.widthPercent, 10);
    EXPECT_LT(p.m_style.widthPercent, 100);
    const SIZE narrowed = p.MeasureText(&canvas.dc, p.m_strFormatted, 0);
    const SIZE plain = [&] {
        CTxNumberingParts q;
        q.m_style.size = 100;
        return q.MeasureText(&canvas.dc, "No.123", 0);
    }();
    EXPECT_LT(narrowed.cx, plain.cx);
}
