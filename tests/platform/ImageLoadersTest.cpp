/*
 * Checks the picture loaders by writing small pictures to a temporary folder, decoding them and
 * looking at the packed DIB that comes back. The expected depth, size and result code stand in
 * tables of cases, and pixels are read straight from the DIB's bytes, so the checks do not lean on
 * another decoder. Two sources of pictures feed the tests: a tiny one drawn here, and the larger
 * pattern of picturefiles, whose colour at each point can be computed. That pattern is decoded
 * both by file path and from bytes in memory, once with the kind named and once with it left
 * empty.
 */
#include "PictureFiles.h"

#include "platform/ImageLoaders.h"
#include "platform/WinDib.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The colour of pixel (x, y), y counted from the top, of a packed DIB, as 0xRRGGBB.
QRgb PixelOf(const CGlobalMem& dib, int x, int y)
{
    // Reads 1, 4, 8 and 24 bits per pixel; at another depth index stays 0 and the first table
    // entry is returned. x and y are not checked against the size.
    const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
    // A biClrUsed of 0 means a full table at the palette depths, so 4 bits give 1 << 4 = 16
    // entries, and no table at 24 bits. A wrong count here would shift the start of the pixel
    // rows.
    const DWORD colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    // The colour table follows the 40-byte BITMAPINFOHEADER directly, four bytes to an entry.
    const BYTE* table = dib.Data() + 40;
    // Rows are stored from the bottom up, so in a picture 3 rows high y = 0 is stored row 2. This
    // needs a positive biHeight.
    const BYTE* row = table + 4 * colors +
        std::size_t(DibStride(h.biWidth, h.biBitCount)) * std::size_t(h.biHeight - 1 - y);
    int index = 0;
    switch (h.biBitCount) {
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 8: index = row[x]; break;
    // Two pixels share a byte, the left one in the high half: x = 3 is the low half of byte 1, x =
    // 4 the high half of byte 2.
    case 4: index = (x & 1) ? (row[x / 2] & 15) : (row[x / 2] >> 4); break;
    // The leftmost pixel is the highest bit: x = 0 is bit 7 of the first byte.
    case 1: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
    }
    // Table entries, like 24-bit pixels, hold blue, green, red in that order, hence the reversed
    // indices.
    const BYTE* e = table + 4 * index;
    return qRgb(e[2], e[1], e[0]);
}

// White, 5 x 3, with red at the top left and blue at the bottom right. The marks sit in opposite
// corners and differ in colour, so a picture turned upside down, mirrored or with red and blue
// exchanged fails the pixel checks.
QImage Picture(QImage::Format format)
{
    QImage img(5, 3, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(4, 2, qRgb(0, 0, 255));
    return img.convertToFormat(format);
}

// A GIF of the picture with a 4-colour palette (Qt writes no GIF files). Every pixel is its
// own 3-bit code, with a clear code before every second pixel so that the code size stays.
QByteArray TinyGif(const QImage& picture)
{
    const QRgb pal[4] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)};
    const int w = picture.width(), h = picture.height();
    QByteArray g("GIF89a");
    // Low byte first, as GIF stores its numbers: 5 becomes 05 00.
    auto put16 = [&](int v) { g.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(w);
    put16(h);
    g.append(char(0x81)).append('\0').append('\0');
    for (QRgb c : pal)
        g.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    g.append(char(0x2C));
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    g.append('\0').append(char(2));
    QByteArray codes;
    std::uint32_t acc = 0;
    int bits = 0;
    // Packs 3-bit codes from the low bits up; acc never holds more than 7 leftover bits plus one
    // new code. For the picture above, the codes 4 (clear), 1 (red), 0 (white) give 4 + (1 << 3) =
    // 0x0C as the first byte, with one bit left over.
    auto putCode = [&](int code) {
        acc |= std::uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            codes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++i) {
            // Codes 0 to 3 are the colours, 4 clears and 5 ends, so a decoder's first new table
            // entry is 6. Two pixels after a clear add just that one entry; going on without
            // clears would fill the table and widen the codes to 4 bits.
            if (i % 2 == 0)
                putCode(4);
            int index = 0;
            // The alpha byte is set because the qRgb values in pal are opaque. A colour that is
            // not in pal becomes index 0, white.
            for (int k = 0; k < 4; ++k)
                if (pal[k] == (picture.pixel(x, y) | 0xFF000000u))
                    index = k;
            putCode(index);
        }
    putCode(5);
    // Writes out a last partial byte, if there is one. For 15 pixels there are 15 + 8 clears + 1
    // end = 24 codes, 72 bits, which fill 9 bytes exactly.
    if (bits > 0)
        codes.append(char(acc & 0xFF));
    // Each block's length is a single byte, so the codes are cut at 255; the empty block after the
    // loop ends the image data.
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        g.append(char(block.size())).append(block);
    }
    g.append('\0').append(char(0x3B));
    return g;
}

} // namespace

TEST(ImageLoaders, DecodeToTheDepthsTheyPromise)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QImage image;
        QByteArray format;
        int (*load)(const QString&, CGlobalMem&);
        // The depth expected in the DIB, not that of the file. The palette picture has three
        // colours, too many for 1 bit, and is expected at 4.
        int bits;
        // False where the red and blue marks cannot come back exactly: JPEG loses detail, and mono
        // and grey have no such colours.
        bool exactColours;
    };
    QImage transparent(2, 1, QImage::Format_ARGB32);
    // Black under zero alpha: a loader that merely dropped the alpha would show black here, not
    // white.
    transparent.setPixel(0, 0, qRgba(0, 0, 0, 0));
    transparent.setPixel(1, 0, qRgba(0, 0, 255, 255));
    QImage mono = Picture(QImage::Format_RGB32).convertToFormat(QImage::Format_Mono);
    QImage grey = Picture(QImage::Format_Grayscale8);
    const Case cases[] = {
        {"png rgb", Picture(QImage::Format_RGB32), "png", LoadPNG, 24, true},
        {"png palette", Picture(QImage::Format_Indexed8), "png", LoadPNG, 4, true},
        {"png mono", mono, "png", LoadPNG, 1, false},
        {"png grey", grey, "png", LoadPNG, 8, false},
        {"gif", Picture(QImage::Format_Indexed8), "gif", LoadGIF, 4, true},
        {"tiff", Picture(QImage::Format_RGB32), "tiff", LoadTIFF, 24, true},
        {"jpeg", Picture(QImage::Format_RGB32), "jpeg", LoadJPEG, 24, false},
        {"jpeg grey", grey, "jpeg", LoadJPEG, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(c.format));
        if (c.format == "gif") {
            QFile g(path);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(TinyGif(c.image));
        } else {
            QImageWriter w(path, c.format);
            if (c.format == "jpeg")
                w.setQuality(100);
            ASSERT_TRUE(w.write(c.image)) << w.errorString().toStdString();
        }
        CGlobalMem dib;
        ASSERT_EQ(c.load(path, dib), LOAD_OK);
        const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
        EXPECT_EQ(h.biWidth, c.image.width());
        EXPECT_EQ(h.biHeight, c.image.height()); // bottom row first
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, BI_RGB);
        if (c.exactColours) {
            EXPECT_EQ(PixelOf(dib, 0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(PixelOf(dib, 4, 2), qRgb(0, 0, 255));
            EXPECT_EQ(PixelOf(dib, 2, 1), qRgb(255, 255, 255));
        }
    }

    // Transparent pixels are laid on white.
    const QString tpath = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(transparent.save(tpath, "PNG"));
    CGlobalMem dib;
    ASSERT_EQ(LoadPNG(tpath, dib), LOAD_OK);
    EXPECT_EQ(PixelOf(dib, 0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(dib, 1, 0), qRgb(0, 0, 255));
}

TEST(ImageLoaders, ReportFailuresByCode)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("a.png"));
    ASSERT_TRUE(Picture(QImage::Format_RGB32).save(png, "PNG"));
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    {
        QFile o(cut);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        // The first 40 bytes hold the 8-byte PNG signature and the 25-byte header chunk, then
        // break off 7 bytes into the next chunk. The file is thus still known as a PNG, and the
        // failure is LOAD_BADFORMAT, not LOAD_NOTKIND.
        o.write(bytes.left(40));
    }
    // Starts out filled, so the null check after the first failure shows that a failed load
    // empties what the caller passed in.
    CGlobalMem dib = CGlobalMem::Alloc(4);
    EXPECT_EQ(LoadJPEG(png, dib), LOAD_NOTKIND);
    EXPECT_TRUE(dib.IsNull());
    EXPECT_EQ(LoadGIF(png, dib), LOAD_NOTKIND);
    EXPECT_EQ(LoadTIFF(png, dib), LOAD_NOTKIND);
    EXPECT_EQ(LoadPNG(dir.filePath(QStringLiteral("missing.png")), dib), LOAD_READERROR);
    EXPECT_EQ(LoadPNG(cut, dib), LOAD_BADFORMAT);
    EXPECT_TRUE(dib.IsNull());
}

// Every kind of picture in the pattern of tests/PictureFiles.h, from a file (the loaders) and
// from memory (a document's stored bytes, the clipboard; BMP only there: its files are the
// bitmap reader's), comes back with its pixels (JPEG within its loss, away from the edges of
// the quadrants).
TEST(ImageLoaders, EveryKindDecodesFromFilesAndFromMemory)
{
    QTemporaryDir dir;
    const int w = 37, h = 23;
    struct Case {
        const char* kind;
        int (*load)(const QString&, CGlobalMem&);
        int tolerance;
    } cases[] = {{"jpeg", LoadJPEG, 24},
                 {"png", LoadPNG, 0},
                 {"tiff", LoadTIFF, 0},
                 {"gif", LoadGIF, 0},
                 {"bmp", nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = dir.filePath(QStringLiteral("p.") + QLatin1String(c.kind));
        {
            // Written in a block of its own, so the file is flushed and closed before it is read
            // by path below.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(picturefiles::WritePattern(file, c.kind, w, h));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        CGlobalMem fromFile, fromBytes, detected;
        if (c.load) {
            ASSERT_EQ(c.load(path, fromFile), LOAD_OK);
        }
        ASSERT_EQ(DecodePicture(bytes, c.kind, fromBytes), LOAD_OK);
        ASSERT_EQ(DecodePicture(bytes, QByteArray(), detected), LOAD_OK); // the kind its bytes show
        for (const CGlobalMem* dib : {&fromFile, &fromBytes, &detected}) {
            // BMP has no file loader in the table, so its fromFile was never filled.
            if (dib->IsNull())
                continue;
            const BITMAPINFOHEADER hd = ReadInfoHeader(dib->Data());
            ASSERT_EQ(hd.biWidth, w);
            ASSERT_EQ(hd.biHeight, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Leaves out a band around the middle lines for JPEG: with w / 2 = 18 and h /
                    // 2 = 11, columns 11 to 25 and rows 4 to 18 are skipped. Kinds with tolerance
                    // 0 are compared at every pixel.
                    if (c.tolerance && (std::abs(x - w / 2) < 8 || std::abs(y - h / 2) < 8))
                        continue;
                    const QRgb got = PixelOf(*dib, x, y);
                    const QRgb want = picturefiles::PatternColour(x, y, w, h);
                    // ASSERT stops at the first wrong pixel, which spares a report for each of the
                    // 851, but also ends the test for the kinds still to come.
                    ASSERT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << x << ',' << y;
                    ASSERT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << x << ',' << y;
                    ASSERT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << x << ',' << y;
                }
        }
    }
}

// Qt keeps one limit for the memory of a decoded picture for the whole process, far below what
// the program takes by default. Whatever another part of the process left there, each decode
// takes what it needs and leaves the limit as it found it.
TEST(ImageLoaders, DecodingSetsUpItsOwnLimitWhateverTheProcessLeftBefore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(picturefiles::WritePattern(file, "png", 2000, 1000)); // 8 MB decoded
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int before = QImageReader::allocationLimit();
    // The limit counts in MiB, and 2000 x 1000 pixels at 4 bytes need about 7.6, so a decode that
    // kept this limit would fail.
    QImageReader::setAllocationLimit(1); // 1 MiB
    CGlobalMem dib;
    // The checks from here on are EXPECT, not ASSERT: a failure must not leave the test before the
    // old limit is put back, or later tests in the process would run with 1 MiB.
    EXPECT_EQ(LoadPNG(path, dib), LOAD_OK);
    EXPECT_EQ(DecodePicture(bytes, "png", dib), LOAD_OK);
    EXPECT_EQ(DecodePicture(bytes, QByteArray(), dib), LOAD_OK);
    EXPECT_EQ(QImageReader::allocationLimit(), 1);
    QImageReader::setAllocationLimit(before);
}

// A small file that declares a picture larger than the program takes is refused as too large,
// from a file and from memory, before it is decoded.
TEST(ImageLoaders, PicturesDeclaringMoreThanTheRuleAreRefusedAsTooLarge)
{
    QTemporaryDir dir;
    struct Case {
        const char* kind;
        int (*load)(const QString&, CGlobalMem&);
        // Two ways of being too large: 10001 x 10000 is 100,010,000 pixels with moderate sides,
        // while 65537 x 1 has few pixels but one very long side, which a check of the area alone
        // would let through. JPEG and GIF have no case of the second kind, since their 16-bit
        // sizes end at 65535.
        int width, height;
    } cases[] = {
        {"jpeg", LoadJPEG, 10001, 10000}, {"png", LoadPNG, 10001, 10000},
        {"png", LoadPNG, 65537, 1},       {"tiff", LoadTIFF, 10000, 10001},
        {"tiff", LoadTIFF, 1, 65537},     {"gif", LoadGIF, 10001, 10000},
        {"bmp", nullptr, 10001, 10000},   {"bmp", nullptr, 65537, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        const QString path = dir.filePath(QStringLiteral("big.") + QLatin1String(c.kind));
        {
            QFile file(path);
            // Several kinds occur twice and share a path. Without Truncate, a shorter second file
            // would keep the tail of the first.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_TRUE(picturefiles::WritePattern(file, c.kind, c.width, c.height, true));
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Makes sure the file itself is small, so that the refusal can only come from the size it
        // declares.
        EXPECT_LT(bytes.size(), 100000);
        CGlobalMem dib;
        if (c.load) {
            EXPECT_EQ(c.load(path, dib), LOAD_TOOLARGE);
        }
        EXPECT_EQ(DecodePicture(bytes, c.kind, dib), LOAD_TOOLARGE);
        EXPECT_EQ(DecodePicture(bytes, QByteArray(), dib), LOAD_TOOLARGE);
        EXPECT_TRUE(dib.IsNull());
    }
}
