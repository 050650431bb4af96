// CWMF: loading plain, placeable and enhanced metafiles (and refusing bad headers), copying,
// the stored form, and rendering into a bitmap.
#include "graphics/CWMF.h"
#include "ArchiveTestUtil.h"
#include "platform/ImageLoaders.h"
#include "platform/MetafileBuilder.h"
#include "platform/WinGdi.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mftest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// One red rectangle over the left half of a 1000 x 1000 window.
std::vector<BYTE> HalfRedWmf()
{
    Wmf w(1);
    // The brush takes object slot 0 and the pen slot 1, which the two 0x012D records select. Pen
    // style 5 draws no line, so no outline covers the red. The rectangle's values run bottom,
    // right, top, left, so 500 ends it at the middle of the window.
    w.Rec(0x020C, {1000, 1000})
        .Rec(0x02FC, {0, 0x00FF, 0x0000, 0})
        .Rec(0x012D, {0})
        .Rec(0x02FA, {5, 0, 0, 0, 0})
        .Rec(0x012D, {1})
        .Rec(0x041B, {1000, 500, 0, 0})
        .Rec(0x0626, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); // an escape, skipped
    return w.Build();
}

std::vector<BYTE> SmallEmf()
{
    // The frame is in hundredths of a millimetre, which Load reports unchanged as the box at 2540
    // units per inch.
    Emf e(0, 0, 2000, 1000);
    e.Rec(43, {0, 0, 10, 10});
    return e.Build();
}

// Returns an altered copy, low byte first, and leaves the caller's bytes alone: 0x200 at 4 becomes
// 00 02. Both at and at + 1 must lie inside b.
std::vector<BYTE> WithWord(std::vector<BYTE> b, std::size_t at, int v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(unsigned(v) >> 8);
    return b;
}

std::vector<BYTE> WithDword(std::vector<BYTE> b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = BYTE(v >> (8 * i));
    return b;
}

class CWMFTest : public ::testing::Test {
protected:
    // Replaces any file of that name in the test's own directory. f is closed, and so flushed,
    // when it goes out of scope, before Load opens the path.
    QString Write(const QString& name, const std::vector<BYTE>& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CWMFTest, LoadsPlainPlaceableAndEnhancedMetafiles)
{
    const std::vector<BYTE> plain = HalfRedWmf();
    struct Case {
        const char* name;
        QString file;
        std::vector<BYTE> bytes;
        RECT box;
        WORD upi;
        std::size_t size;
        bool enhanced;
    };
    // The placeable header takes 22 bytes, and the metafile header behind it holds its size at
    // offset 6 in 16-bit words; the variant below therefore writes at 28 and halves the byte
    // count.
    const std::vector<BYTE> placeable = Wmf::Placeable(plain, 0, 0, 1000, 500, 1000);
    // A placeable file whose metafile size counts the placeable header as well.
    const std::vector<BYTE> counted =
        WithDword(placeable, 22 + 6, std::uint32_t(placeable.size() / 2));
    // Without a usable box Load falls back on 254 units per inch: a plain file gets 254 units, one
    // inch, and left = right gets 2540. The mixed-case extensions check that case does not matter.
    const std::vector<Case> cases = {
        {"plain: one inch square", "a.wmf", plain, {0, 0, 254, 254}, 254, plain.size(), false},
        {"placeable", "b.WMF", placeable, {0, 0, 1000, 500}, 1000, plain.size(), false},
        {"placeable, size with its header",
         "c.wmf",
         counted,
         {0, 0, 1000, 500},
         1000,
         plain.size(),
         false},
        {"placeable with left = right: ten inches",
         "d.wmf",
         Wmf::Placeable(plain, 7, 0, 7, 500, 1000),
         {0, 0, 2540, 2540},
         254,
         plain.size(),
         false},
        {"enhanced", "e.Emf", SmallEmf(), {0, 0, 2000, 1000}, 2540, SmallEmf().size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWMF w;
        ASSERT_EQ(w.Load(Write(c.file, c.bytes)), 0);
        EXPECT_EQ(w.GetBox(), c.box);
        EXPECT_EQ(w.GetWidth(), c.box.right - c.box.left);
        EXPECT_EQ(w.GetHeight(), c.box.bottom - c.box.top);
        EXPECT_EQ(w.GetUnitsPerInch(), c.upi);
        EXPECT_EQ(w.GetSize(), c.size);
        EXPECT_EQ(w.IsEnhanced(), c.enhanced);
        // The kept bits leave out the placeable header, so a file longer than them is compared
        // from byte 22.
        const std::size_t start = c.bytes.size() > c.size && !c.enhanced ? 22 : 0;
        EXPECT_EQ(std::memcmp(w.GetBits(), c.bytes.data() + start, c.size), 0);
    }
}

TEST_F(CWMFTest, RefusesBadHeaders)
{
    const std::vector<BYTE> plain = HalfRedWmf();
    const std::vector<BYTE> emf = SmallEmf();
    struct Case {
        const char* name;
        QString file;
        std::vector<BYTE> bytes;
        int result;
    };
    // 3 is a header with a wrong value, 4 a file too short for what it claims. Plain offsets: 0
    // type, 2 header size, 4 version, 6 total in words. Enhanced offsets: 4 record size, 40
    // signature, 44 version, 48 total in bytes. The plain file named .emf shows that the extension
    // picks the reader.
    const std::vector<Case> cases = {
        {"placeable without units per inch", "a.wmf", Wmf::Placeable(plain, 0, 0, 100, 100, 0), 3},
        {"disk metafile", "b.wmf", WithWord(plain, 0, 2), 3},
        {"unknown version", "c.wmf", WithWord(plain, 4, 0x200), 3},
        {"header size below the header", "d.wmf", WithWord(plain, 2, 8), 3},
        {"metafile size below the header", "e.wmf", WithDword(plain, 6, 5), 3},
        {"metafile size beyond the file", "f.wmf", WithDword(plain, 6, 0x7FFFFFFF), 4},
        {"shorter than the placeable header", "g.wmf",
         std::vector<BYTE>(plain.begin(), plain.begin() + 20), 4},
        {"a Windows metafile named .emf", "h.emf", plain, 3},
        {"enhanced: wrong signature", "i.emf", WithDword(emf, 40, 0x12345678), 3},
        {"enhanced: wrong version", "j.emf", WithDword(emf, 44, 0x20000), 3},
        {"enhanced: total below the header", "k.emf", WithDword(emf, 48, 60), 3},
        {"enhanced: header record below 88 bytes", "l.emf", WithDword(emf, 4, 40), 3},
        {"enhanced: total beyond the file", "m.emf", WithDword(emf, 48, 0xFFFFFFF0u), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWMF w;
        EXPECT_EQ(w.Load(Write(c.file, c.bytes)), c.result);
        EXPECT_TRUE(w.IsEmpty());
        // After a failed Load the empty object has a ten-inch box, 2540 / 254; after Free it has a
        // zero box and 100 units instead.
        EXPECT_EQ(w.GetBox(), (RECT{0, 0, 2540, 2540}));
        EXPECT_EQ(w.GetUnitsPerInch(), 254);
    }
    CWMF w;
    EXPECT_EQ(w.Load(m_dir.filePath("missing.wmf")), 4);
}

TEST_F(CWMFTest, CopyAndFree)
{
    CWMF a;
    // The box starts at 10, 20, so a copy that kept only width and height would show.
    ASSERT_EQ(a.Load(Write("a.wmf", Wmf::Placeable(HalfRedWmf(), 10, 20, 110, 70, 500))), 0);
    CWMF b;
    // Copy answers 1 for success, unlike Load's 0, and an empty source succeeds too.
    ASSERT_EQ(b.Copy(a), 1);
    EXPECT_EQ(b.GetBox(), a.GetBox());
    EXPECT_EQ(b.GetUnitsPerInch(), 500);
    ASSERT_EQ(b.GetSize(), a.GetSize());
    EXPECT_NE(b.GetBits(), a.GetBits());
    EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), a.GetSize()), 0);
    a.Free();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetUnitsPerInch(), 100);
    EXPECT_EQ(a.GetBox(), RECT{});
    CWMF c;
    ASSERT_EQ(c.Copy(a), 1);
    EXPECT_TRUE(c.IsEmpty());
}

TEST_F(CWMFTest, StoredFormRoundTripAndRefusal)
{
    CWMF a;
    ASSERT_EQ(a.Load(Write("a.emf", SmallEmf())), 0);
    const QByteArray bytes = Stored([&](CArchive& ar) { a.Serialize(ar); });
    // Units per inch in two bytes, seven 32-bit values, the metafile bits from offset 30, then a
    // 32-bit enhanced flag.
    ASSERT_EQ(std::size_t(bytes.size()), 2 + 4 * 7 + SmallEmf().size() + 4);
    EXPECT_EQ(bytes.left(2), Hex("EC 09"));               // 2540
    EXPECT_EQ(bytes.mid(2, 8), Hex("D0070000 E8030000")); // width, height
    EXPECT_EQ(bytes.right(4), Hex("01000000"));
    CWMF b;
    Loaded(bytes, [&](CArchive& ar) { b.Serialize(ar); });
    EXPECT_TRUE(b.IsEnhanced());
    EXPECT_EQ(b.GetBox(), a.GetBox());
    ASSERT_EQ(b.GetSize(), a.GetSize());
    EXPECT_EQ(std::memcmp(a.GetBits(), b.GetBits(), a.GetSize()), 0);

    // Units per inch 0, or bits that are no metafile: consumed, the object stays empty.
    QByteArray noUnits = bytes;
    noUnits[0] = 0;
    noUnits[1] = 0;
    QByteArray notMetafile = bytes;
    // Overwrites the first byte of the enhanced header's record type, which is 1 in a valid file.
    notMetafile[2 + 28] = 7;
    for (const QByteArray& stored : {noUnits, notMetafile}) {
        CWMF c;
        int after = 0;
        // The extra 2A000000 is 42. Reading it back shows that the refused record was consumed
        // whole; an early stop would put leftover bytes in after.
        Loaded(stored + Hex("2A000000"), [&](CArchive& ar) {
            c.Serialize(ar);
            ar >> after;
        });
        EXPECT_TRUE(c.IsEmpty());
        EXPECT_EQ(after, 42);
    }
    // A size larger than the stream is an archive error, not an allocation.
    QByteArray huge = bytes.left(30);
    huge.append(Hex("FFFFFF7F"));
    EXPECT_EQ(ArchiveCause(huge,
                           [](CArchive& ar) {
                               CWMF d;
                               d.Serialize(ar);
                           }),
              3);
    // Cut ten bytes into the metafile bits; cause 3 is the archive's end-of-file error.
    EXPECT_EQ(ArchiveCause(bytes.left(40),
                           [](CArchive& ar) {
                               CWMF d;
                               d.Serialize(ar);
                           }),
              3);
}

TEST_F(CWMFTest, RenderToDibSizesAndPixels)
{
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int dpi;
        LONG width, height;
    };
    // Pixels are box units times dpi over units per inch: 500 x 96 / 1000 = 48. There the square
    // window is stretched over 96 x 48, so the left half is still red.
    const std::vector<Case> cases = {
        {"one inch at 96 dpi", HalfRedWmf(), 96, 96, 96},
        {"placeable 1000 x 500 at 1000 per inch",
         Wmf::Placeable(HalfRedWmf(), 0, 0, 1000, 500, 1000), 96, 96, 48},
        {"one inch at 200 dpi", HalfRedWmf(), 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWMF w;
        ASSERT_EQ(w.Load(Write("r.wmf", c.file)), 0);
        CGlobalMem dib;
        ASSERT_EQ(w.RenderToDIB(c.dpi, c.dpi, dib), 0);
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib.Data(), sizeof h);
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biBitCount, 24);
        // Left half red, right half white (rows bottom first, pixels blue-green-red).
        const int stride = (c.width * 3 + 3) / 4 * 4;
        // Pixels follow the 40-byte header directly, as 24 bits need no colour table. At width 96
        // the samples are columns 24 and 72, well away from the colour edge at 48.
        const BYTE* row = dib.Data() + 40 + std::size_t(stride) * std::size_t(c.height / 2);
        const BYTE* left = row + 3 * (c.width / 4);
        const BYTE* right = row + 3 * (3 * c.width / 4);
        EXPECT_EQ(RGB(left[2], left[1], left[0]), kRed);
        EXPECT_EQ(RGB(right[2], right[1], right[0]), RGB(255, 255, 255));
    }
    // With nothing to play, rendering gives 3, the same code as a bad header, and no block.
    CWMF empty;
    CGlobalMem dib;
    EXPECT_EQ(empty.RenderToDIB(96, 96, dib), 3);
    EXPECT_TRUE(dib.IsNull());

    // A bitmap one step beyond the rule of every picture (10001 x 10000 at 96 dpi) is refused as
    // too large before it is made.
    CWMF large;
    ASSERT_EQ(large.Load(Write("large.wmf", Wmf::Placeable(HalfRedWmf(), 0, 0, 10000, 9999, 96))),
              0);
    EXPECT_EQ(large.RenderToDIB(96, 96, dib), LOAD_TOOLARGE);
    EXPECT_TRUE(dib.IsNull());
}
