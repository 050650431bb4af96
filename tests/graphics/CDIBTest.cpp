/*
 * Checks how CDIB takes bitmaps in and gives them back: from BMP files, from memory blocks, and
 * through an archive in raw and compressed form. The tests describe a bitmap in a BmpFixture; its
 * File() bytes go through a temporary file into LoadBMP, its Packed() bytes, which start at the
 * info header, go into SetBits or are written to an archive by hand. Accepted input must end in
 * one held form: a 40-byte header, uncompressed rows stored bottom first, and 16- or 32-bit pixels
 * brought to 24 bits. Refused input must leave the object empty, with a result code from LoadBMP
 * and SetBits and, for most bad archive data, a CArchiveException.
 */
#include "BmpFixture.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CDIB.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Googletest builds a new fixture object for each test, so the directory and its files are not
// shared between tests. Within a test the loads write to the same t.bmp, so the file holds the
// latest bytes.
class CDIBTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    int Load(const BmpFixture& bmp, CDIB& dib) { return LoadBytes(bmp.File(), dib); }
    // Returns LoadBMP's code unchecked, since the tests of refused files expect codes other than
    // 0. The write is checked with EXPECT because the ASSERT macros cannot be used in a function
    // that returns a value.
    int LoadBytes(const std::vector<std::uint8_t>& bytes, CDIB& dib)
    {
        QString path = dir.filePath(QStringLiteral("t.bmp"));
        EXPECT_TRUE(WriteBytes(path, bytes));
        return dib.LoadBMP(path);
    }
};

// Callers keep the result in a named variable, because SetBits changes the block it is given: it
// becomes null when the bitmap is accepted.
CGlobalMem Block(const std::vector<std::uint8_t>& bytes)
{
    return CGlobalMem::FromBytes(bytes.data(), bytes.size());
}

// The pixels are blue, green, red bytes in stored row order, and the caller supplies the padding
// to a multiple of four: one pixel is 3 bytes plus 1. Nothing checks the length, which lets a test
// pass too few bytes. A negative height means the top row is stored first.
BmpFixture Rgb24(int w, int h, std::vector<std::uint8_t> pixels)
{
    BmpFixture b;
    b.width = w;
    b.height = h;
    b.pixels = std::move(pixels);
    return b;
}

// One row of 16- or 32-bit pixels; bit-field compression when masks are given.
BmpFixture OneRow(int w, std::uint16_t bpp, std::vector<std::uint32_t> masks,
                  std::vector<std::uint8_t> pixels)
{
    BmpFixture b;
    b.width = w;
    b.height = 1;
    b.bpp = bpp;
    // Compression 3 is BI_BITFIELDS, where the colour masks follow the header; 0 is plain BI_RGB,
    // where 16 bits mean 5-5-5.
    b.compression = masks.empty() ? 0 : 3;
    b.masks = std::move(masks);
    b.pixels = std::move(pixels);
    return b;
}

} // namespace

// Every depth the reader takes, with the colour read back from the top-left and bottom-right
// pixels and the colour-table size held.
TEST_F(CDIBTest, ReadsEveryDepth)
{
    // heldBits is the depth after loading, not the file's: the 16- and 32-bit cases expect 24. The
    // two colours are at opposite corners, so a swapped row or column order shows up.
    struct Case {
        const char* name;
        BmpFixture bmp;
        int heldBits;
        std::size_t tableEntries;
        COLORREF topLeft;
        COLORREF bottomRight;
    };
    std::vector<Case> cases;
    {
        // 1 bit, colours used 0 -> 2 entries. Rows bottom first: bottom row 10, top row 01.
        BmpFixture b;
        b.width = 2;
        b.height = 2;
        b.bpp = 1;
        b.palette = {0x000000, 0xFFFFFF};
        b.pixels = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
        // Both corners are index 0: the first bit of the top row 01 and the second bit of the
        // bottom row 10. With the rows exchanged both would read white.
        cases.push_back({"1 bit", b, 1, 2, RGB(0, 0, 0), RGB(0, 0, 0)});
    }
    {
        // 4 bits: high nibble is the even pixel.
        BmpFixture b;
        b.width = 2;
        b.height = 1;
        b.bpp = 4;
        b.palette.assign(16, 0);
        // Palette values are written 0xRRGGBB, so this is blue. A COLORREF keeps red in the low
        // byte, which is why the expected colours go through RGB().
        b.palette[1] = 0x0000FF;
        b.palette[2] = 0xFF0000;
        b.pixels = {0x12, 0, 0, 0};
        cases.push_back({"4 bits", b, 4, 16, RGB(0, 0, 255), RGB(255, 0, 0)});
    }
    {
        // 8 bits with 17 colours used.
        BmpFixture b;
        b.width = 1;
        b.height = 1;
        b.bpp = 8;
        b.clrUsed = 17;
        b.palette.assign(17, 0);
        // Index 16 is the last of the 17 entries, so a table cut at 16 or read with a wrong count
        // would lose this colour.
        b.palette[16] = 0x102030;
        b.pixels = {16, 0, 0, 0};
        cases.push_back(
            {"8 bits, 17 colours", b, 8, 17, RGB(0x10, 0x20, 0x30), RGB(0x10, 0x20, 0x30)});
    }
    {
        // Core header, 4 bits: 16 three-byte entries widened to four.
        BmpFixture b;
        // A 12-byte header is the old core header. The held block gets a 40-byte header instead,
        // so this picture takes 40 + 16 * 4 + 4 = 108 bytes.
        b.headerSize = 12;
        b.width = 2;
        b.height = 1;
        b.bpp = 4;
        b.palette.assign(16, 0);
        b.palette[3] = 0x112233;
        b.palette[15] = 0xABCDEF;
        b.pixels = {0x3F, 0, 0, 0};
        cases.push_back({"core 4 bits", b, 4, 16, RGB(0x11, 0x22, 0x33), RGB(0xAB, 0xCD, 0xEF)});
    }
    {
        // 24 bits, 2 x 2: bottom row blue, red; top row green, white.
        BmpFixture b = Rgb24(2, 2, {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0});
        // A row is 6 bytes of colour and 2 of padding. The top-left pixel comes from the second
        // stored row (0, 255, 0), the bottom-right one from the end of the first (0, 0, 255 is red
        // in blue-green-red order).
        cases.push_back({"24 bits", b, 24, 0, RGB(0, 255, 0), RGB(255, 0, 0)});
    }
    {
        // Top-down 24 bits: the first stored row is the top.
        BmpFixture b = Rgb24(1, -2, {0, 0, 255, 0, 255, 0, 0, 0});
        cases.push_back({"top-down", b, 24, 0, RGB(255, 0, 0), RGB(0, 0, 255)});
    }
    // 16 bits 5-5-5 without masks: white is (248, 248, 248).
    cases.push_back({"16 bits 555", OneRow(2, 16, {}, {0xFF, 0x7F, 0x00, 0x7C}), 24, 0,
                     RGB(248, 248, 248), RGB(248, 0, 0)});
    // 16 bits 5-6-5 through bit fields: white is (248, 252, 248).
    cases.push_back({"16 bits 565",
                     OneRow(2, 16, {0xF800, 0x07E0, 0x001F}, {0xFF, 0xFF, 0xE0, 0x07}), 24, 0,
                     RGB(248, 252, 248), RGB(0, 252, 0)});
    // Masks that spell out the 5-5-5 layout must give the same result as no masks. 0x001F sets the
    // five blue bits: 31 * 8 = 248. A six-bit green, as in the case above, reaches 63 * 4 = 252.
    cases.push_back({"16 bits 555 masks",
                     OneRow(1, 16, {0x7C00, 0x03E0, 0x001F}, {0x1F, 0x00, 0, 0}), 24, 0,
                     RGB(0, 0, 248), RGB(0, 0, 248)});
    // 32 bits: the low three bytes, masks ignored.
    cases.push_back({"32 bits", OneRow(1, 32, {0xFF0000, 0xFF00, 0xFF}, {0x30, 0x20, 0x10, 0xFF}),
                     24, 0, RGB(0x10, 0x20, 0x30), RGB(0x10, 0x20, 0x30)});
    {
        // Data offset 0: the pixels follow the table directly.
        BmpFixture b = Rgb24(1, 1, {1, 2, 3, 0});
        b.zeroOffset = true;
        cases.push_back({"offset 0", b, 24, 0, RGB(3, 2, 1), RGB(3, 2, 1)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB dib;
        ASSERT_EQ(Load(c.bmp, dib), 0);
        EXPECT_EQ(dib.GetBitCount(), c.heldBits);
        const LONG w = c.bmp.width;
        // The fixture's height is negative for a top-down file, while the held height is positive.
        const LONG h = std::abs(c.bmp.height);
        EXPECT_EQ(dib.GetWidth(), w);
        EXPECT_EQ(dib.GetHeight(), h);
        EXPECT_EQ(DibNumColors(dib.GetBits()), c.tableEntries);
        // The size is exact, with nothing left over from the file. For the 17-colour picture: 40 +
        // 4 * 17 + 4 = 112 bytes, the single pixel taking a padded row of 4.
        EXPECT_EQ(dib.GetSize(),
                  40 + 4 * c.tableEntries + std::size_t(DibStride(w, c.heldBits)) * std::size_t(h));
        EXPECT_EQ(ReadInfoHeader(dib.GetBits()).biCompression, BI_RGB);
        // A positive height marks rows stored bottom first, so a top-down file must have had its
        // rows reversed as well as its sign changed.
        EXPECT_GT(ReadInfoHeader(dib.GetBits()).biHeight, 0);
        EXPECT_EQ(dib.GetPixelColor(0, 0), c.topLeft);
        EXPECT_EQ(dib.GetPixelColor(w - 1, h - 1), c.bottomRight);
    }
}

TEST_F(CDIBTest, DecodesRunLengths)
{
    // RLE8, 4 x 3 (bottom row first): row 0 a run; row 1 a literal of 3 with its pad byte;
    // then a move right 1 and up 1 and a run of 2, end of bitmap.
    BmpFixture r8;
    r8.width = 4;
    r8.height = 3;
    r8.bpp = 8;
    r8.compression = 1;
    r8.clrUsed = 4;
    r8.palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    // Read in pairs: 4 1 is a run of four; 0 0 ends the row; 0 3 opens the literal 2 3 1 with a
    // pad byte to keep an even count; 0 0 ends the row and so moves up; 0 2 1 0 moves right 1 and
    // up 0; 2 3 is a run of two; 0 1 ends the bitmap.
    r8.pixels = {4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1};
    CDIB dib;
    ASSERT_EQ(Load(r8, dib), 0);
    EXPECT_EQ(dib.GetBitCount(), 8);
    const COLORREF blue = RGB(0, 0, 255), green = RGB(0, 255, 0), red = RGB(255, 0, 0);
    // The zeros are pixels the stream never writes. They must read as index 0, black in this
    // palette, so the decoder has to start from cleared rows.
    const COLORREF expected8[3][4] = {
        {0, red, red, 0},         // top row (2): after the move right 1
        {green, red, blue, 0},    // row 1: literal 2 3 1
        {blue, blue, blue, blue}, // bottom row
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dib.GetPixelColor(x, y), expected8[y][x]) << x << "," << y;

    // RLE4, 5 x 1: a run of 3 alternating nibbles 1 2 1, a literal of 2 (4 bytes read as 2),
    // then pixels past the width are skipped.
    BmpFixture r4;
    r4.width = 5;
    r4.height = 1;
    r4.bpp = 4;
    r4.compression = 2;
    r4.palette.assign(16, 0);
    r4.palette[1] = 0x0000FF;
    r4.palette[2] = 0x00FF00;
    r4.palette[3] = 0xFF0000;
    // The run 3 0x12 fills columns 0 to 2 with 1 2 1. The literal 0 3 holds the nibbles 3 3 1 in
    // two bytes, so no pad follows; its first two fill columns 3 and 4, and the rest, with the run
    // of four, falls past the width of 5.
    r4.pixels = {3, 0x12, 0, 3, 0x33, 0x10, 4, 0x22, 0, 1};
    ASSERT_EQ(Load(r4, dib), 0);
    const COLORREF expected4[5] = {blue, green, blue, red, red};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(dib.GetPixelColor(x, 0), expected4[x]) << x;
}

// The codes group the reasons: 2 for a signature, header size or compression that is not read, 3
// for header values that make no sense or do not go together, 4 for a missing file, data that ends
// early or an unknown mask, and LOAD_TOOLARGE for dimensions over the limits.
TEST_F(CDIBTest, RefusesBrokenFiles)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int result;
    };
    // Starts from a valid 1 x 1 bitmap of 24 bits and applies one change, so a refusal can be
    // traced to that change.
    auto with = [](auto change) {
        BmpFixture b = Rgb24(1, 1, {0, 0, 0, 0});
        change(b);
        return b.File();
    };
    // Two cases are spelled out as bytes because they end inside a header: 10 bytes are fewer than
    // the 14 of the file header, and the other has those 14 but only 5 of the 40 bytes its info
    // header announces.
    std::vector<Case> cases = {
        {"108-byte header", with([](BmpFixture& b) { b.headerSize = 108; }), 2},
        {"124-byte header", with([](BmpFixture& b) { b.headerSize = 124; }), 2},
        {"compression 4", with([](BmpFixture& b) { b.compression = 4; }), 2},
        {"compression 5", with([](BmpFixture& b) { b.compression = 5; }), 2},
        {"not BM", with([](BmpFixture& b) { b.type[1] = 'X'; }), 2},
        {"10 bytes", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, 4},
        {"header cut", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 1}, 4},
        {"pixels cut", with([](BmpFixture& b) { b.pixels.resize(2); }), 4},
        {"RLE8 without end", with([](BmpFixture& b) {
             b.bpp = 8;
             b.compression = 1;
             b.palette = {0, 0};
             b.clrUsed = 2;
             // A run of one pixel and an end of row, but no 0 1 pair to end the bitmap: the data
             // runs out first.
             b.pixels = {1, 1, 0, 0};
         }),
         4},
        {"16 bits unknown red mask", with([](BmpFixture& b) {
             b.bpp = 16;
             b.compression = 3;
             b.masks = {0x00FF, 0xFF00, 0};
         }),
         4},
        // Larger than the program takes.
        {"width too large", with([](BmpFixture& b) { b.width = 100000; }), LOAD_TOOLARGE},
        {"width negative", with([](BmpFixture& b) { b.width = -5; }), 3},
        {"height zero", with([](BmpFixture& b) { b.height = 0; }), 3},
        {"height far below zero", with([](BmpFixture& b) { b.height = -70000; }), LOAD_TOOLARGE},
        {"rows beyond memory", with([](BmpFixture& b) {
             // Either side alone is within the limit of 65536, so the product must be tested. It
             // is 3.6 billion pixels, or 10.8 billion bytes at 24 bits, more than 32 bits can
             // count.
             b.width = 60000;
             b.height = 60000;
         }),
         LOAD_TOOLARGE},
        // A few bytes of RLE may declare a picture of half a gigabyte.
        {"RLE8 of 8964 x 65536 in 144 bytes", with([](BmpFixture& b) {
             // 8964 * 65536 is 587,464,704 pixels. As run-length data is not tied to the picture's
             // size, a short file is no sign of a small picture, and the declared dimensions have
             // to be checked before decoding.
             b.width = 8964;
             b.height = 65536;
             b.bpp = 8;
             b.compression = 1;
             b.palette = {0, 0xFFFFFF};
             b.clrUsed = 2;
             b.pixels.clear();
             for (int i = 0; i < 40; ++i)
                 b.pixels.insert(b.pixels.end(), {255, 1});
             b.pixels.insert(b.pixels.end(), {0, 1});
         }),
         LOAD_TOOLARGE},
        {"more pixels than any picture", with([](BmpFixture& b) {
             b.width = 10001;
             // The negative height checks that the pixel count uses its magnitude. A signed
             // product of -100,010,000 would pass as below the limit.
             b.height = -10000;
         }),
         LOAD_TOOLARGE},
        {"absurd colour count", with([](BmpFixture& b) { b.clrUsed = 0x40000000; }), 3},
        {"2 bits a pixel", with([](BmpFixture& b) { b.bpp = 2; }), 3},
        {"RLE8 with 4 bits", with([](BmpFixture& b) {
             // RLE8 codes whole bytes as indices, so it goes with 8 bits a pixel and no other
             // depth.
             b.bpp = 4;
             b.compression = 1;
         }),
         3},
        {"top-down RLE", with([](BmpFixture& b) {
             b.bpp = 8;
             b.compression = 1;
             // Run-length data is defined for bottom-up bitmaps, so a negative height contradicts
             // the compression.
             b.height = -1;
         }),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB dib;
        EXPECT_EQ(LoadBytes(c.bytes, dib), c.result);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.GetWidth(), 0);
    }
    CDIB dib;
    EXPECT_EQ(dib.LoadBMP(dir.filePath(QStringLiteral("missing.bmp"))), 4);
}

TEST_F(CDIBTest, SetBitsKeepsOnlyHeldForms)
{
    // A 24-bit block is adopted; the caller's block is taken.
    BmpFixture b = Rgb24(1, 1, {1, 2, 3, 0});
    CGlobalMem block = Block(b.Packed());
    CDIB dib;
    // Success hands the block over: the object holds it and the caller's variable is null
    // afterwards. On failure ownership stays with the caller, as the loop below checks.
    EXPECT_EQ(dib.SetBits(block), 0);
    EXPECT_TRUE(block.IsNull());
    EXPECT_EQ(dib.GetPixelColor(0, 0), RGB(3, 2, 1));

    // RLE-compressed and too small: 3, the object empty, the caller keeps the block.
    BmpFixture rle = b;
    rle.bpp = 8;
    rle.compression = 1;
    // The second block declares 4 rows of 12 bytes, 48 in all, but carries 4. The first iteration
    // also shows that a refused block clears the picture held until then.
    for (const BmpFixture& bad : {rle, Rgb24(4, 4, {1, 2, 3, 0})}) {
        CGlobalMem kept = Block(bad.Packed());
        EXPECT_EQ(dib.SetBits(kept), 3);
        EXPECT_FALSE(kept.IsNull());
        EXPECT_TRUE(dib.IsEmpty());
    }
    CGlobalMem none;
    // A null block has a code of its own, 1, apart from the 3 of a block with bad contents.
    EXPECT_EQ(dib.SetBits(none), 1);

    // 16- and 32-bit blocks become 24 bits; a top-down block is turned bottom-up.
    BmpFixture b32;
    b32.bpp = 32;
    b32.width = 2;
    b32.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
    CGlobalMem block32 = Block(b32.Packed());
    ASSERT_EQ(dib.SetBits(block32), 0);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetPixelColor(1, 0), RGB(60, 50, 40));
    // Two pixels take 6 bytes at 24 bits, padded to 8. The fourth byte of the 32-bit pixels is
    // dropped.
    EXPECT_EQ(dib.GetSize(), 40u + 8u);

    BmpFixture top = Rgb24(1, -2, {0, 0, 255, 0, 255, 0, 0, 0});
    CGlobalMem blockTop = Block(top.Packed());
    ASSERT_EQ(dib.SetBits(blockTop), 0);
    EXPECT_EQ(dib.GetHeight(), 2);
    EXPECT_EQ(dib.GetPixelColor(0, 0), RGB(255, 0, 0));

    // Copy and Detach.
    CDIB copy;
    // Copy reports success as 1, unlike SetBits and LoadBMP, where 0 is success.
    EXPECT_EQ(copy.Copy(dib), 1);
    EXPECT_EQ(copy.GetSize(), dib.GetSize());
    EXPECT_EQ(std::memcmp(copy.GetBits(), dib.GetBits(), dib.GetSize()), 0);
    // Detach gives the block to the caller and leaves the object empty; the size still has to
    // match the bitmap it was copied from.
    CGlobalMem out = copy.Detach();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(out.Size(), dib.GetSize());
}

namespace {

// A 24-bit bitmap of noise, which zlib cannot shrink much.
CDIB& NoiseBitmap(CDIB& dib, int w, int h)
{
    BmpFixture b;
    b.width = w;
    b.height = h;
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    b.pixels.resize(std::size_t(DibStride(w, 24)) * std::size_t(h));
    for (auto& p : b.pixels) {
        // The multiplication wraps modulo 2^32 by the rules for unsigned numbers. The byte is
        // taken from bits 16 to 23 because the low bits of such a generator repeat after a few
        // steps.
        seed = seed * 1103515245u + 12345u;
        p = std::uint8_t(seed >> 16);
    }
    CGlobalMem block = Block(b.Packed());
    EXPECT_EQ(dib.SetBits(block), 0);
    return dib;
}

} // namespace

TEST_F(CDIBTest, StoredFormsRoundTrip)
{
    CDIB dib;
    NoiseBitmap(dib, 300, 200); // 180,000 bytes of pixels
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        QByteArray bytes;
        {
            CArchive ar(&bytes, CArchive::store);
            compressed ? dib.SerializeCompressed(ar) : dib.Serialize(ar);
            // A marker behind the bitmap: if the reader took a byte too many or too few, the value
            // read back would differ.
            ar << int(0x5A5A1234);
            ar.Close();
        }
        if (compressed) {
            int length = 0;
            // The compressed form starts with width, height and size, 12 bytes, then the length of
            // the stream at offset 12. The total is thus 16 bytes, the stream and the 4-byte
            // marker. Noise keeps the stream above 0x20000 (131,072) bytes, which easily
            // compressed pixels would not reach.
            std::memcpy(&length, bytes.constData() + 12, 4);
            EXPECT_GT(length, 0x20000);
            EXPECT_EQ(bytes.size(), 16 + length + 4);
        }
        CDIB back;
        CArchive ar(&bytes, CArchive::load);
        compressed ? back.SerializeCompressed(ar) : back.Serialize(ar);
        int tail = 0;
        ar >> tail;
        EXPECT_EQ(tail, 0x5A5A1234); // the archive is right behind the bitmap
        ASSERT_EQ(back.GetSize(), dib.GetSize());
        EXPECT_EQ(back.GetWidth(), 300);
        EXPECT_EQ(back.GetBitCount(), 24);
        EXPECT_EQ(std::memcmp(back.GetBits(), dib.GetBits(), dib.GetSize()), 0);
    }
    // An empty bitmap stores and loads as empty.
    CDIB empty;
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        empty.Serialize(ar);
        empty.SerializeCompressed(ar);
        ar.Close();
    }
    CArchive ar(&bytes, CArchive::load);
    // dib still holds the noise picture here, so loading an empty bitmap has to clear it. The two
    // forms are read in the order they were written.
    dib.Serialize(ar);
    EXPECT_TRUE(dib.IsEmpty());
    dib.SerializeCompressed(ar);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST_F(CDIBTest, StoredBitmapsThatDoNotAddUpAreRefused)
{
    BmpFixture b = Rgb24(2, 2, std::vector<std::uint8_t>(16, 7));
    const std::vector<std::uint8_t> good = b.Packed(); // 56 bytes
    // Writes the stored width, height and size independently of the block behind them, so a case
    // can make them disagree with the block's own header.
    auto raw = [&](int w, int h, int size, std::vector<std::uint8_t> data) {
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        ar << w << h << size;
        ar.Write(data.data(), UINT(data.size()));
        ar.Close();
        return bytes;
    };
    // Changes one byte of a copy of the good block. In the info header offset 0 is the header
    // size, 14 the bit depth and 16 the compression, all with the low byte first.
    auto badHeader = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> d = good;
        d[at] = value;
        return d;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const int n = int(good.size());
    std::vector<Case> cases = {
        {"size below the header",
         raw(2, 2, 20, std::vector<std::uint8_t>(good.begin(), good.begin() + 20))},
        {"size below the rows",
         raw(2, 2, n - 4, std::vector<std::uint8_t>(good.begin(), good.end() - 4))},
        {"width differs", raw(3, 2, n, good)},
        {"height differs", raw(2, 5, n, good)},
        {"header size 12", raw(2, 2, n, badHeader(0, 12))},
        {"depth 2", raw(2, 2, n, badHeader(14, 2))},
        {"compressed", raw(2, 2, n, badHeader(16, 1))},
        {"size beyond the stream", raw(2, 2, 1 << 30, good)},
        {"negative size", raw(2, 2, -1, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDIB dib;
        // The object holds a picture beforehand, so the check for emptiness shows that a failed
        // load discards the old contents too.
        NoiseBitmap(dib, 2, 2);
        CArchive ar(&c.bytes, CArchive::load);
        EXPECT_THROW(dib.Serialize(ar), CArchiveException);
        EXPECT_TRUE(dib.IsEmpty());
    }

    // Compressed form: a stream that is no zlib stream leaves the bitmap empty without an
    // error and keeps the archive aligned; a header that does not add up raises.
    {
        QByteArray bytes;
        {
            CArchive ar(&bytes, CArchive::store);
            // Width, height, a size of 56 and a stream length of 5. The length is what lets the
            // reader step over the unusable bytes and find the 77 behind them.
            ar << 2 << 2 << n << 5;
            ar.Write("\x01\x02\x03\x04\x05", 5);
            ar << int(77);
            ar.Close();
        }
        CDIB dib;
        CArchive ar(&bytes, CArchive::load);
        EXPECT_NO_THROW(dib.SerializeCompressed(ar));
        EXPECT_TRUE(dib.IsEmpty());
        int tail = 0;
        ar >> tail;
        EXPECT_EQ(tail, 77);
    }
    {
        CDIB src;
        CGlobalMem block = Block(good);
        ASSERT_EQ(src.SetBits(block), 0);
        QByteArray bytes;
        {
            CArchive ar(&bytes, CArchive::store);
            src.SerializeCompressed(ar);
            ar.Close();
        }
        // Changes the low byte of the stored width. The zlib stream stays intact, so the mismatch
        // appears when the stored width is compared with the header's, and that raises instead of
        // leaving the bitmap quietly empty.
        bytes[0] = 9; // stored width 9 against a header of 2
        CDIB dib;
        CArchive ar(&bytes, CArchive::load);
        EXPECT_THROW(dib.SerializeCompressed(ar), CArchiveException);
        EXPECT_TRUE(dib.IsEmpty());
    }
}

// A bitmap larger than the program takes (PictureSizeAllowed), handed over or stored in a file:
// refused, a stored one with the archive's error before anything is allocated for it. The
// largest ones taken are held.
TEST_F(CDIBTest, BitmapsLargerThanTheProgramTakesAreRefused)
{
    // The pairs lie on both sides of two limits. By pixel count, 100,000,000 is taken and
    // 100,010,000 refused. By side, 65536 is taken (with 1525 rows, 99,942,400 pixels) and 65537
    // refused even with a single row.
    struct Case {
        int width, height;
        bool taken;
    } cases[] = {
        {10000, 10000, true}, {10001, 10000, false}, {65536, 1525, true}, {65537, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // One bit a pixel keeps the largest bitmap at 12.5 MB.
        BmpFixture b;
        b.width = c.width;
        b.height = c.height;
        b.bpp = 1;
        b.palette = {0, 0xFFFFFF};
        b.clrUsed = 2;
        b.pixels.assign(std::size_t(DibStride(c.width, 1)) * std::size_t(c.height), 0x0F);
        const std::vector<std::uint8_t> packed = b.Packed();

        CGlobalMem block = Block(packed);
        CDIB dib;
        EXPECT_EQ(dib.SetBits(block), c.taken ? 0 : LOAD_TOOLARGE);
        // The block is taken over exactly when the bitmap is accepted; a refused one stays with
        // the caller.
        EXPECT_EQ(block.IsNull(), c.taken);

        // Stored as the document stores it, raw and compressed (ahead of the bytes, the width,
        // the height, the size and, compressed, the length of the stream).
        uLongf length = compressBound(uLong(packed.size()));
        // The stream is made with zlib directly because a CDIB cannot hold the refused sizes and
        // so could not store them. compressBound gives the worst-case buffer size; compress2 then
        // sets length to the bytes really used, and that value is what goes into the archive.
        std::vector<Bytef> stream(length);
        ASSERT_EQ(compress2(stream.data(), &length, packed.data(), uLong(packed.size()), 1), Z_OK);
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(compressed ? "compressed" : "raw");
            QByteArray bytes;
            {
                CArchive ar(&bytes, CArchive::store);
                ar << c.width << c.height << int(packed.size());
                if (compressed) {
                    ar << int(length);
                    ar.Write(stream.data(), UINT(length));
                } else {
                    ar.Write(packed.data(), UINT(packed.size()));
                }
                ar.Close();
            }
            CDIB back;
            CArchive ar(&bytes, CArchive::load);
            const auto read = [&] {
                compressed ? back.SerializeCompressed(ar) : back.Serialize(ar);
            };
            if (c.taken) {
                ASSERT_NO_THROW(read());
                EXPECT_EQ(back.GetWidth(), c.width);
                EXPECT_EQ(back.GetHeight(), c.height);
            } else {
                EXPECT_THROW(read(), CArchiveException);
                EXPECT_TRUE(back.IsEmpty());
            }
        }
    }
}

// Repeats the round trip with the archive on a QFile instead of a byte array, with a number before
// and after the bitmap to check the position on both sides.
TEST_F(CDIBTest, CompressedFormOnADiskFile)
{
    CDIB dib;
    NoiseBitmap(dib, 260, 180);
    QFile file(dir.filePath(QStringLiteral("d.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    {
        CArchive ar(&file, CArchive::store);
        ar << int(1);
        dib.SerializeCompressed(ar);
        ar << int(2);
        ar.Close();
    }
    // Writing left the file position at the end, so it goes back to the start before loading. The
    // storing archive is closed by then, so its data has reached the file.
    file.seek(0);
    CArchive ar(&file, CArchive::load);
    int a = 0, b = 0;
    CDIB back;
    ar >> a;
    back.SerializeCompressed(ar);
    ar >> b;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ASSERT_EQ(back.GetSize(), dib.GetSize());
    EXPECT_EQ(std::memcmp(back.GetBits(), dib.GetBits(), dib.GetSize()), 0);
}
