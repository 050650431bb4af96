#include "PhotoCdFixture.h"

#include "platform/PhotoCdLibrary.h"
#include "platform/WinDib.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The first pixel (bottom-left) of a 24-bit packed DIB without a colour table, as R, G, B.
std::array<int, 3> FirstPixel(const CGlobalMem& dib)
{
    const BYTE* p = dib.Data() + 40;
    return {p[2], p[1], p[0]};
}

} // namespace

TEST(PhotoCdDecoder, TurnsPhotoYccIntoRgb)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pcd"));
    struct Case {
        int luma, c1, c2;
        std::array<int, 3> rgb;
    };
    // Neutral chroma gives grey 1.3584 x luma; chroma moves blue (c1) and red (c2).
    const Case cases[] = {
        {100, 156, 137, {136, 136, 136}}, {0, 156, 137, {0, 0, 0}},
        {200, 156, 137, {255, 255, 255}}, {100, 186, 137, {136, 123, 202}},
        {100, 156, 167, {190, 108, 136}},
    };
    CPhotoCdDecoder dec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luma * 10000 + c.c1 * 100 + c.c2);
        PhotoCdFixture fx;
        fx.luma = c.luma;
        fx.chroma1 = c.c1;
        fx.chroma2 = c.c2;
        ASSERT_TRUE(fx.Write(path));
        PcdImage img = 0;
        ASSERT_EQ(dec.Open(path, img), 0);
        std::uint32_t mask = 0, other = 0;
        ASSERT_EQ(dec.QueryResolutions(img, mask, other), 0);
        EXPECT_EQ(mask, (1u << 1) | (1u << 2) | (1u << 3));
        ASSERT_EQ(dec.SetResolution(img, PCD_RES_BASE16), 0);
        ASSERT_EQ(dec.SetFormat(img, PCD_FMT_RGB24), 0);
        CGlobalMem dib;
        ASSERT_EQ(dec.Read(img, 0, dib), 0);
        const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
        EXPECT_EQ(h.biWidth, 192);
        EXPECT_EQ(h.biHeight, 128);
        EXPECT_EQ(h.biBitCount, 24);
        const auto rgb = FirstPixel(dib);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[std::size_t(k)], c.rgb[std::size_t(k)], 1) << k;
        EXPECT_EQ(dec.Close(img), 0);
    }
    EXPECT_EQ(dec.Close(12345), PCD_ERR_BAD_HANDLE);
}

TEST(PhotoCdDecoder, TurnsUprightByTheOrientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pcd"));
    CPhotoCdDecoder dec;
    for (int orientation : {0, 1, 2, 3}) {
        PhotoCdFixture fx;
        fx.orientation = orientation;
        ASSERT_TRUE(fx.Write(path));
        PcdImage img = 0;
        ASSERT_EQ(dec.Open(path, img), 0);
        ASSERT_EQ(dec.SetResolution(img, PCD_RES_BASE4), 0);
        CGlobalMem dib;
        ASSERT_EQ(dec.Read(img, 0, dib), 0);
        const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
        const bool portrait = orientation & 1;
        EXPECT_EQ(h.biWidth, portrait ? 256 : 384) << orientation;
        EXPECT_EQ(h.biHeight, portrait ? 384 : 256) << orientation;
        dec.Close(img);
    }
}
