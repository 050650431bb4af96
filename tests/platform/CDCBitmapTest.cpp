// Device context: blits, packed DIBs in and out, memory and screen targets, pictures with
// see-through pixels on a printer.
#include "DcTestSupport.h"

#include "CScreenBuffer.h"
#include "PackedDib.h"
#include "TransparentImage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A packed DIB of the given depth; rows given top first as colour indices or RGB values.
std::vector<BYTE> MakeDib(int width, int height, int bits, const std::vector<QRgb>& table,
                          const std::vector<std::vector<DWORD>>& rowsTopFirst)
{
    const int stride = int(dib::Stride(width, bits));
    std::vector<BYTE> out(40 + table.size() * 4 + std::size_t(stride) * height, 0);
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bits);
    h.biSizeImage = DWORD(stride * height);
    h.biClrUsed = DWORD(table.size());
    std::memcpy(out.data(), &h, 40);
    for (std::size_t i = 0; i < table.size(); ++i) {
        out[40 + 4 * i] = BYTE(qBlue(table[i]));
        out[41 + 4 * i] = BYTE(qGreen(table[i]));
        out[42 + 4 * i] = BYTE(qRed(table[i]));
    }
    BYTE* bitsStart = out.data() + 40 + table.size() * 4;
    for (int y = 0; y < height; ++y) {
        BYTE* row = bitsStart + std::size_t(stride) * (height - 1 - y); // bottom row first
        for (int x = 0; x < width; ++x) {
            const DWORD v = rowsTopFirst[std::size_t(y)][std::size_t(x)];
            switch (bits) {
            case 1: row[x / 8] |= BYTE(v << (7 - x % 8)); break;
            case 4: row[x / 2] |= BYTE(x % 2 ? v : v << 4); break;
            case 8: row[x] = BYTE(v); break;
            case 24:
                row[3 * x] = BYTE(qBlue(v));
                row[3 * x + 1] = BYTE(qGreen(v));
                row[3 * x + 2] = BYTE(qRed(v));
                break;
            default:
                row[4 * x] = BYTE(qBlue(v));
                row[4 * x + 1] = BYTE(qGreen(v));
                row[4 * x + 2] = BYTE(qRed(v));
                break;
            }
        }
    }
    return out;
}

const BITMAPINFO* Info(const std::vector<BYTE>& packed)
{
    return reinterpret_cast<const BITMAPINFO*>(packed.data());
}

const void* Bits(const std::vector<BYTE>& packed)
{
    return packed.data() + dib::BitsOffset(Info(packed)->bmiHeader);
}

} // namespace

TEST(CDCBitmapTest, StretchDIBitsOfBottomUpRowsWithCopyAndInvert)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255);
    const auto packed = MakeDib(2, 2, 24, {}, {{red, green}, {blue, white}});
    MemoryDc m(8, 8);
    EXPECT_EQ(m.dc.StretchDIBits(0, 0, 4, 4, 0, 0, 2, 2, Bits(packed), Info(packed), DIB_RGB_COLORS,
                                 SRCCOPY),
              2);
    EXPECT_EQ(m.At(0, 0), kRed); // the top row is the last one stored
    EXPECT_EQ(m.At(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(m.At(1, 3), kBlue);
    EXPECT_EQ(m.At(3, 3), kWhite);
    EXPECT_EQ(m.At(4, 0), kWhite); // nothing outside the destination
    // SRCINVERT onto white gives the complement; twice gives white back.
    m.Clear();
    m.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, Bits(packed), Info(packed), DIB_RGB_COLORS,
                       SRCINVERT);
    EXPECT_EQ(m.At(0, 0), RGB(0, 255, 255));
    EXPECT_EQ(m.At(1, 1), kBlack);
    m.dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, Bits(packed), Info(packed), DIB_RGB_COLORS,
                       SRCINVERT);
    EXPECT_EQ(m.Count(kWhite), 64);
    // The source rectangle counts rows from the bottom: (0, 0, 1, 1) is the lower left pixel.
    m.dc.StretchDIBits(5, 5, 1, 1, 0, 0, 1, 1, Bits(packed), Info(packed), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(m.At(5, 5), kBlue);
    // A negative destination width mirrors.
    m.dc.StretchDIBits(7, 0, -2, 2, 0, 0, 2, 2, Bits(packed), Info(packed), DIB_RGB_COLORS,
                       SRCCOPY);
    EXPECT_EQ(m.At(5, 0), RGB(0, 255, 0));
    EXPECT_EQ(m.At(6, 0), kRed);
}

TEST(CDCBitmapTest, DibDepthsReadTheirColours)
{
    const QRgb c0 = qRgb(10, 20, 30), c1 = qRgb(200, 100, 50);
    struct Case {
        int bits;
        std::vector<QRgb> table;
        std::vector<std::vector<DWORD>> rows;
    };
    const Case cases[] = {
        {1, {c0, c1}, {{1, 0, 1}, {0, 1, 0}}},  {4, {c0, c1}, {{1, 0, 1}, {0, 1, 0}}},
        {8, {c0, c1}, {{1, 0, 1}, {0, 1, 0}}},  {24, {}, {{c1, c0, c1}, {c0, c1, c0}}},
        {32, {}, {{c1, c0, c1}, {c0, c1, c0}}},
    };
    for (const Case& c : cases) {
        const auto packed = MakeDib(3, 2, c.bits, c.table, c.rows);
        MemoryDc m(4, 4);
        EXPECT_EQ(m.dc.SetDIBitsToDevice(1, 1, 3, 2, 0, 0, 0, 2, Bits(packed), Info(packed),
                                         DIB_RGB_COLORS),
                  2)
            << c.bits;
        EXPECT_EQ(m.At(1, 1), RGB(200, 100, 50)) << c.bits;
        EXPECT_EQ(m.At(2, 1), RGB(10, 20, 30)) << c.bits;
        EXPECT_EQ(m.At(2, 2), RGB(200, 100, 50)) << c.bits;
        EXPECT_EQ(m.At(0, 0), kWhite) << c.bits;
        // And back out through GetDIBits at the same depth.
        const QImage image = dib::PackedToImage(packed.data(), packed.size());
        ASSERT_FALSE(image.isNull()) << c.bits;
        const auto again = dib::FromImage(image, c.bits, c.table);
        EXPECT_EQ(dib::PackedToImage(again.data(), again.size()), image) << c.bits;
    }
    // Headers that cannot be read give nothing.
    auto bad = MakeDib(2, 2, 24, {}, {{c0, c0}, {c0, c0}});
    reinterpret_cast<BITMAPINFOHEADER*>(bad.data())->biBitCount = 7;
    EXPECT_TRUE(dib::PackedToImage(bad.data(), bad.size()).isNull());
    EXPECT_TRUE(dib::PackedToImage(bad.data(), 20).isNull());
}

TEST(CDCBitmapTest, BlitRasterOperationsBetweenMemoryDCs)
{
    MemoryDc src(4, 4), dst(4, 4);
    src.Clear(RGB(0x0F, 0xF0, 0x55));
    dst.Clear(RGB(0xFF, 0x0F, 0x50));
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    const Case cases[] = {
        {SRCCOPY, RGB(0x0F, 0xF0, 0x55)},
        {SRCAND, RGB(0x0F, 0x00, 0x50)},
        {SRCPAINT, RGB(0xFF, 0xFF, 0x55)},
        {SRCINVERT, RGB(0xF0, 0xFF, 0x05)},
        {NOTSRCCOPY, RGB(0xF0, 0x0F, 0xAA)},
        {DSTINVERT, RGB(0x00, 0xF0, 0xAF)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    for (const Case& c : cases) {
        dst.Clear(RGB(0xFF, 0x0F, 0x50));
        EXPECT_TRUE(dst.dc.BitBlt(0, 0, 2, 2, &src.dc, 0, 0, c.rop)) << std::hex << c.rop;
        EXPECT_EQ(dst.At(1, 1), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dst.At(3, 3), RGB(0xFF, 0x0F, 0x50)) << std::hex << c.rop;
    }
    // A monochrome source takes the text and background colours of the target.
    CDC monoDc;
    monoDc.CreateCompatibleDC(nullptr);
    const BYTE pattern[] = {0x80, 0, 0x00, 0}; // row 0: 1 0, row 1: 0 0
    CBitmap mono;
    mono.CreateBitmap(2, 2, 1, 1, pattern);
    monoDc.SelectObject(&mono);
    dst.dc.SetTextColor(kRed);
    dst.dc.SetBkColor(kBlue);
    dst.dc.BitBlt(0, 0, 2, 2, &monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(0, 0), kBlue);
    EXPECT_EQ(dst.At(1, 0), kRed);
}

TEST(CDCBitmapTest, GetDIBitsGivesBottomUpRows)
{
    MemoryDc m(3, 2);
    m.dc.SetPixel(0, 0, kRed);
    m.dc.SetPixel(2, 1, kBlue);
    std::vector<BYTE> header(40 + 256 * 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biHeight = 2;
    std::vector<BYTE> bits(24, 0xAA);
    EXPECT_EQ(m.dc.GetDIBits(&m.bitmap, 0, 2, bits.data(), info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info->bmiHeader.biSizeImage, 24u); // rows of 9 bytes padded to 12
    // Row 0 of the DIB is the bottom row: white, white, blue (bytes blue, green, red).
    EXPECT_EQ(bits[6], 255);
    EXPECT_EQ(bits[8], 0);
    EXPECT_EQ(bits[9], 0); // padding
    // Row 1 (top): red first.
    EXPECT_EQ(bits[12 + 0], 0);
    EXPECT_EQ(bits[12 + 2], 255);
    // Only the header: the size of the rows.
    info->bmiHeader.biBitCount = 0;
    EXPECT_EQ(m.dc.GetDIBits(&m.bitmap, 0, 2, nullptr, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info->bmiHeader.biWidth, 3);
    EXPECT_EQ(info->bmiHeader.biBitCount, 32);
}

TEST(CDCScreenTest, XorFeedbackOnTheBackBufferRepaintsAndRestores)
{
    QWidget widget;
    widget.resize(40, 30);
    CScreenBuffer buffer(&widget);
    buffer.Resize(QSize(40, 30));
    const QImage before = buffer.Image().copy();
    CDC dc;
    ASSERT_TRUE(dc.AttachScreen(&buffer));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 40);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectStockObject(NULL_BRUSH);
    CPen dot(PS_DOT, 0, kBlack);
    dc.SelectObject(&dot);
    dc.Rectangle(5, 5, 30, 20);
    EXPECT_NE(buffer.Image(), before);
    dc.Rectangle(5, 5, 30, 20);
    EXPECT_EQ(buffer.Image(), before);
}

// A picture with see-through pixels on a printer: it takes the clip the DC has now (none after an
// earlier drawing's clip was taken off), and its see-through pixels (black, as masks leave them)
// leave no darker line along the mask's edges when the picture is enlarged and compressed.
TEST(CDCBitmapTest, SeeThroughPictureOnAPrinterTakesTheClipOfNowAndNoDarkEdges)
{
    // A pale yellow disc on a see-through field (black under the mask).
    constexpr QRgb kPale = qRgb(255, 255, 200);
    QImage picture(60, 60, QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y,
                             (x - 30) * (x - 30) + (y - 30) * (y - 30) < 24 * 24 ? kPale : 0u);
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    QTemporaryDir dir;
    bool drawn = false;
    const QImage page =
        PrintedPage(dir, QStringLiteral("masked"), QSizeF(144, 72), 150, [&](QPrinter& printer) {
            CDC dc;
            dc.AttachPrinter(&printer);
            dc.StartDoc("masked");
            dc.StartPage();
            dc.FillSolidRect(0, 0, 300, 150, kYellow);
            // A drawing clipped to the left half, then the clip taken off.
            dc.IntersectClipRect(0, 0, 150, 150);
            dc.FillSolidRect(0, 0, 300, 150, kYellow);
            dc.SelectClipRgn(nullptr);
            drawn = DrawTransparentImage(&dc, 3, 3, 143, 143, picture) &&
                DrawTransparentImage(&dc, 153, 3, 143, 143, picture);
            dc.EndPage();
            dc.EndDoc();
        });
    ASSERT_TRUE(drawn);
    ASSERT_FALSE(page.isNull());
    // Both discs on the yellow, and nothing darker (in red and green) along their edges.
    EXPECT_EQ(page.pixel(10, 75), qRgb(255, 255, 0));
    EXPECT_NEAR(qBlue(page.pixel(75, 75)), qBlue(kPale), 3);
    EXPECT_NEAR(qBlue(page.pixel(225, 75)), qBlue(kPale), 3);
    int darker = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            darker += std::min(qRed(page.pixel(x, y)), qGreen(page.pixel(x, y))) < 245;
    EXPECT_EQ(darker, 0);
}
