// The art-text settings record: defaults, stored form and its round trip, the old 660-byte
// form, and damaged records (text too long, wrong character count, missing NULs).
#include "graphics/ArchiveTestUtil.h"

#include "platform/Cp932.h"
#include "text/ArtTextSettings.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(ArtTextSettings, Defaults)
{
    // The record is packed: members are read by value (unary plus), never bound by reference.
    const ArtTextSettings s = DefaultArtTextSettings();
    EXPECT_EQ(std::string(s.faceName), cp932::FromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(+s.size10pt, 200);
    EXPECT_EQ(+s.fillKind, 1);
    EXPECT_EQ(+s.sideColor, 0x00FF0000u);
    EXPECT_EQ(+s.hatchColor, 0x00808080u);
    EXPECT_DOUBLE_EQ(+s.depthMm, 50.0);
    EXPECT_EQ(+s.horizontal, 1);
    PaintStyle paint;
    s.GetGradient(paint);
    EXPECT_EQ(paint.gradKind, 0);
    EXPECT_EQ(paint.raster, 64);
    EXPECT_EQ(paint.stopCount, 2);
    EXPECT_EQ(paint.stopPos[1], 100);
    EXPECT_EQ(paint.stopColor[0], 0x0000FFFFu);
    EXPECT_EQ(paint.stopColor[1], 0x000080FFu);
    // The gradient block sits at byte 94 of the image: kind, then the output setting.
    DWORD raster = 0;
    std::memcpy(&raster, reinterpret_cast<const BYTE*>(&s) + 98, 4);
    EXPECT_EQ(raster, 64u);
}

TEST(ArtTextSettings, TextAndCharacterCount)
{
    ArtTextSettings s;
    // Two double-byte characters and one letter: five bytes, three characters.
    s.SetText(cp932::FromUtf8("文字A"));
    EXPECT_EQ(s.textBytes, 5);
    EXPECT_EQ(s.charCount, 3);
    EXPECT_EQ(CountArtChars(s.text, 5), 3);
    // Longer than 64 bytes: cut on a character boundary (a lead byte at 63 goes with its trail).
    std::string longText = "X";
    for (int i = 0; i < 40; ++i)
        longText += cp932::FromUtf8("あ");
    s.SetText(longText);
    EXPECT_EQ(s.textBytes, 63);
    EXPECT_EQ(s.charCount, 32);
    EXPECT_EQ(s.text[63], '\0');
}

TEST(ArtTextSettings, StoredFormRoundTrip)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.engineMode = 1;
    s.shapeIndex = 17;
    s.extrude = 1;
    s.rotateX = -30.5;
    s.rotateY = 12.25;
    s.fillKind = 3;
    s.SetText(cp932::FromUtf8("名刺Card"));
    s.advances[0] = 40;
    s.descents[5] = 9;
    s.extentCx = 333;
    const QByteArray bytes = Stored([&](CArchive& ar) { StoreArtTextSettings(ar, s); });
    ASSERT_EQ(bytes.size(), 668);
    EXPECT_EQ(std::memcmp(bytes.constData(), &s, 668), 0);
    // Little-endian fields at their offsets.
    EXPECT_EQ(BYTE(bytes[0]), 1);
    EXPECT_EQ(BYTE(bytes[2]), 17);
    EXPECT_EQ(BYTE(bytes[216]), 8); // text bytes
    EXPECT_EQ(BYTE(bytes[218]), 6); // characters
    ArtTextSettings back;
    Loaded(bytes, [&](CArchive& ar) { LoadArtTextSettings(ar, back); });
    EXPECT_EQ(std::memcmp(&back, &s, sizeof(s)), 0);
    // Cut short: the archive's error, the record untouched.
    ArtTextSettings untouched;
    EXPECT_NE(
        ArchiveCause(bytes.left(600), [&](CArchive& ar) { LoadArtTextSettings(ar, untouched); }),
        -1);
    const ArtTextSettings fresh;
    EXPECT_EQ(std::memcmp(&untouched, &fresh, sizeof(fresh)), 0);
}

TEST(ArtTextSettings, OldFormIsConverted)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText("OLD");
    s.extentCx = 1234;
    const auto* image = reinterpret_cast<const BYTE*>(&s);
    // The old form: bytes 0..193, four bytes the new form drops, then what is now 206..667.
    QByteArray old(reinterpret_cast<const char*>(image), 194);
    old.append("\x11\x22\x33\x44", 4);
    old.append(reinterpret_cast<const char*>(image) + 206, 668 - 206);
    ASSERT_EQ(old.size(), 660);
    ArtTextSettings back;
    Loaded(old, [&](CArchive& ar) { LoadArtTextSettings(ar, back, true); });
    EXPECT_EQ(std::memcmp(&back, image, 194), 0);
    const auto* b = reinterpret_cast<const BYTE*>(&back);
    for (int i = 194; i < 206; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(back.extentCx, 1234);
    EXPECT_EQ(back.Text(), "OLD");
    EXPECT_EQ(back.charCount, 3);
}

TEST(ArtTextSettings, DamagedRecordsAreClamped)
{
    struct Case {
        const char* name;
        WORD textBytes;
        WORD charCount;
        std::string text; // the 64 stored bytes (padded with NULs)
        WORD wantBytes;
        WORD wantChars;
    };
    std::string full(64, 'x');
    std::string leadAtEnd(63, 'y');
    leadAtEnd += '\x82'; // a lead byte whose trail byte would lie past the field
    const Case cases[] = {
        {"length over 64", 500, 500, full, 64, 64},
        {"count too large", 3, 60, "abc", 3, 3},
        {"count too small", 5, 1, cp932::FromUtf8("文字A"), 5, 3},
        {"length past the text's NUL", 40, 40, "short", 5, 5},
        {"lead byte cut off", 64, 64, leadAtEnd, 63, 63},
        {"sound record", 5, 3, cp932::FromUtf8("文字A"), 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArtTextSettings s = DefaultArtTextSettings();
        std::memset(s.text, 0, 64);
        std::memcpy(s.text, c.text.data(), std::min<std::size_t>(c.text.size(), 64));
        s.textBytes = c.textBytes;
        s.charCount = c.charCount;
        const QByteArray bytes = Stored([&](CArchive& ar) { StoreArtTextSettings(ar, s); });
        ArtTextSettings back;
        Loaded(bytes, [&](CArchive& ar) { LoadArtTextSettings(ar, back); });
        EXPECT_EQ(back.textBytes, c.wantBytes);
        EXPECT_EQ(back.charCount, c.wantChars);
        for (int i = back.textBytes; i < 64; ++i)
            EXPECT_EQ(back.text[i], '\0') << i;
        EXPECT_EQ(SanitizeArtTextSettings(back), true) << "a second pass changes nothing";
    }
    // A face name without its NUL is ended inside the field.
    ArtTextSettings s;
    std::memset(s.faceName, 'F', sizeof(s.faceName));
    EXPECT_FALSE(SanitizeArtTextSettings(s));
    EXPECT_EQ(std::strlen(s.faceName), 31u);
}
