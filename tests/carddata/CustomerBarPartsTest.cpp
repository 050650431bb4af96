// The customer barcode part: sizes by point size, fitting in 0.1 steps, the too-small mark and
// the stored form.
#include "BarcodeTestUtil.h"

#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CardDataClasses.h"

#include "graphics/CArchive.h"
#include "graphics/StorableClasses.h"
#include "model/ModelClasses.h"

#include <gtest/gtest.h>

TEST(CustomerBarParts, SizesFollowThePointSize)
{
    // Each point adds 0.06 to the width and 0.036 to the height, kept as text with two and three
    // decimals. At 8 points the width is 0.48, 0.48 x 1330 = 638.4 rounds to 638, and a fixed 39
    // on top gives 677.
    const struct {
        double points;
        const char* height;
        const char* width;
        long cx, cy;
    } cases[] = {
        {10.0, "0.360", "0.60", 837, 75},
        {8.0, "0.288", "0.48", 677, 68},
        {11.5, "0.414", "0.69", 957, 80}, // 0.69 x 1330 = 917.7 -> 918
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        CTxCustomerBarParts p;
        p.m_dPointSize = c.points;
        // The point size is set directly, so this call is what brings the two strings in line with
        // it; they must be read after it.
        const SIZE s = p.GetCodeSize(nullptr);
        EXPECT_EQ(p.m_strBarHeight, c.height);
        EXPECT_EQ(p.m_strBarWidth, c.width);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
    }
}

TEST(CustomerBarParts, FitsThePointSizeInTenths)
{
    // The first row follows from the size rule: 10.7 points give a width of 0.64, so 851 + 39 =
    // 890, which fits in 900.
    const struct {
        int w, h;
        double points;
        int tooSmall;
        long cx, cy;
    } cases[] = {
        {900, 80, 10.7, 0, 890, 77},   // 10.8 would be 904 wide
        {837, 75, 10.0, 0, 837, 75},   // exactly the natural size
        {800, 75, 9.5, 0, 797, 73},    // shrinks until it fits
        {600, 60, 8.0, 1, 677, 68},    // smaller than 8 points: keeps 8.0, flagged
        {2000, 200, 11.5, 0, 957, 80}, // grows to the largest size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CTxCustomerBarParts p;
        // Copies go into the call, so the check of the request below compares with the untouched
        // table value.
        int w = c.w, h = c.h;
        p.FitToRect(nullptr, w, h);
        // Tenths have no exact binary form, so a size reached in 0.1 steps is compared with a
        // tolerance.
        EXPECT_NEAR(p.m_dPointSize, c.points, 1e-9);
        EXPECT_EQ(p.m_bTooSmall, c.tooSmall);
        const SIZE s = p.GetCodeSize(nullptr);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
        // The part remembers the width asked for, not the width it settled on: 900 stays 900
        // although the code takes 890.
        EXPECT_EQ(p.m_nRequestWidth, c.w);
    }
}

TEST(CustomerBarParts, TooSmallShowsTheCrossedBoxOnlyOnTheScreen)
{
    for (bool printing : {false, true}) {
        barcodetest::Canvas canvas(700, 100, 40.0, printing);
        CTxCustomerBarParts p;
        p.m_strData = "1000013";
        p.SetRect(DRect{0, 0, 600, 60});
        int w = 600, h = 60;
        p.FitToRect(nullptr, w, h);
        // Without the mark the pixel counts below would prove nothing, so the test stops here.
        ASSERT_EQ(p.m_bTooSmall, 1);
        p.Draw(&canvas.dc, nullptr);
        int dark = 0;
        for (int y = 0; y < canvas.image.height(); ++y)
            for (int x = 0; x < canvas.image.width(); ++x)
                dark += qGray(canvas.image.pixel(x, y)) < 128;
        // The data is not empty, so a blank print means that the bars are left out as well as the
        // box.
        if (printing)
            EXPECT_EQ(dark, 0);
        else
            EXPECT_GT(dark, 0);
    }
}

TEST(CustomerBarParts, StoredFormRoundTrips)
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterCardDataClasses();
    CTxCustomerBarParts p;
    p.SetRect(DRect{0, 0, 890, 77});
    p.m_strData = "10000131-3-2-503";
    int w = 900, h = 80;
    p.FitToRect(nullptr, w, h);
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        ar.WriteObject(&p);
        ar.Close();
    }
    CArchive ar(&bytes, CArchive::load);
    std::unique_ptr<CObject> obj(ar.ReadObject(RUNTIME_CLASS(CTxCustomerBarParts)));
    auto* back = static_cast<CTxCustomerBarParts*>(obj.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_strData, p.m_strData);
    EXPECT_DOUBLE_EQ(back->m_dPointSize, p.m_dPointSize);
    EXPECT_EQ(back->m_strBarWidth, "0.64"); // derived again after loading
    // The rectangle is 890 wide, so 900 can only come from the stored request.
    EXPECT_EQ(back->m_nRequestWidth, 900);
    EXPECT_EQ(back->CanFlip(), 0);

    // A point size no fitting leaves (a damaged file) is read as the default.
    p.m_dPointSize = 1e300;
    QByteArray damaged;
    {
        CArchive out(&damaged, CArchive::store);
        out.WriteObject(&p);
        out.Close();
    }
    CArchive in(&damaged, CArchive::load);
    std::unique_ptr<CObject> again(in.ReadObject(RUNTIME_CLASS(CTxCustomerBarParts)));
    ASSERT_TRUE(again);
    // An oversized value falls back to 10.0 and is not clamped to the largest size, 11.5.
    EXPECT_EQ(static_cast<CTxCustomerBarParts*>(again.get())->m_dPointSize, 10.0);
}
