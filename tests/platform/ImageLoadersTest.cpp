#include "platform/ImageLoaders.h"
#include "platform/WinDib.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The colour of pixel (x, y), y counted from the top, of a packed DIB, as 0xRRGGBB.
QRgb PixelOf(const CGlobalMem& dib, int x, int y)
{
    const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
    const DWORD colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    const BYTE* table = dib.Data() + 40;
    const BYTE* row = table + 4 * colors +
        std::size_t(DibStride(h.biWidth, h.biBitCount)) * std::size_t(h.biHeight - 1 - y);
    int index = 0;
    switch (h.biBitCount) {
    case 24: return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 8: index = row[x]; break;
    case 4: index = (x & 1) ? (row[x / 2] & 15) : (row[x / 2] >> 4); break;
    case 1: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
    }
    const BYTE* e = table + 4 * index;
    return qRgb(e[2], e[1], e[0]);
}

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
            if (i % 2 == 0)
                putCode(4);
            int index = 0;
            for (int k = 0; k < 4; ++k)
                if (pal[k] == (picture.pixel(x, y) | 0xFF000000u))
                    index = k;
            putCode(index);
        }
    putCode(5);
    if (bits > 0)
        codes.append(char(acc & 0xFF));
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
        int bits;
        bool exactColours;
    };
    QImage transparent(2, 1, QImage::Format_ARGB32);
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
        o.write(bytes.left(40));
    }
    CGlobalMem dib = CGlobalMem::Alloc(4);
    EXPECT_EQ(LoadJPEG(png, dib), LOAD_NOTKIND);
    EXPECT_TRUE(dib.IsNull());
    EXPECT_EQ(LoadGIF(png, dib), LOAD_NOTKIND);
    EXPECT_EQ(LoadTIFF(png, dib), LOAD_NOTKIND);
    EXPECT_EQ(LoadPNG(dir.filePath(QStringLiteral("missing.png")), dib), LOAD_READERROR);
    EXPECT_EQ(LoadPNG(cut, dib), LOAD_BADFORMAT);
    EXPECT_TRUE(dib.IsNull());
}
