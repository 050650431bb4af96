// A document holding barcode and customer-barcode parts opens from its file, shows its codes on
// the canvas and prints them (through bands and directly), and the codes read back.
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"

#include "BarcodeReader.h"
#include "TestFolders.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "graphics/StorableClasses.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// Design units are tenths of a millimetre, 254 to the inch, so one unit is about 1.57 pixels and
// the 1000 x 700 sheet about 1575 x 1102.
constexpr double kScale = 400.0 / 254.0; // 400 dpi

// Dark runs along the row of design y between design x0 and x1.
int DarkRuns(const SheetImage& sheet, double y, double x0, double x1)
{
    POINT a{int(x0), int(y)}, b{int(x1), int(y)};
    sheet.dc.LPtoDP(&a);
    sheet.dc.LPtoDP(&b);
    int runs = 0;
    bool dark = false;
    for (int x = a.x; x <= b.x; ++x) {
        const bool d = qGray(sheet.image.pixel(x, a.y)) < 128;
        runs += d && !dark;
        dark = d;
    }
    return runs;
}

} // namespace

TEST(BarcodeDocument, StoredCodesOpenDrawAndPrint)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString path = folders.Path(QStringLiteral("codes.3zk"));
    {
        // The writing document ends with this block, so the checks below see only what was read
        // back from the file.
        CQuorvi3Doc doc;
        SetFreePaper(doc, 1000, 700, {FreeLabel(50, 50, 900, 600)});
        CTxPage* page = doc.GetFrontPages()[0];
        SheetImage measure(1000, 700, kScale, 400);
        auto* jan = new CTxBarcodeParts;
        // Twelve digits without the check digit: 4+0+2+4+6+8 = 24 plus 3 x (9+1+3+5+7+9) = 102
        // gives 126, so the code must read back with a final 4.
        jan->m_strData = "490123456789";
        jan->m_strModule = "0.33";
        jan->m_strBarHeight = "1.50";
        int w = 500, h = 230;
        jan->FitToRect(&measure.dc, w, h);
        jan->SetRect(DRect{-400, -280, -400 + double(w), -280 + double(h)});
        page->AddParts(jan);
        auto* customer = new CTxCustomerBarParts;
        customer->m_strData = "10000131-3-2-503";
        w = 900;
        h = 80;
        customer->FitToRect(nullptr, w, h);
        customer->SetRect(DRect{-450, 100, 450, 180});
        page->AddParts(customer);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }

    CQuorvi3Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    CTxPage* page = opened.GetFrontPages()[0];
    ASSERT_EQ(page->GetPartsCount(), 2);
    CQuorvi3View view(&opened);
    view.SetSheetMode(1);
    view.SetCurrentPage(page);
    opened.SetPrintSettings(CPrintSettings(opened.GetPrintSettings()).SetUseCardData(0));

    // A failed ASSERT leaves only this lambda, so the remaining ways of drawing are still checked.
    const auto check = [&](const SheetImage& sheet) {
        const auto found = barcodereader::Decode(sheet.image);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].type, "EAN-13");
        EXPECT_EQ(found[0].data, "4901234567894");
        // The customer code is checked by its bar count: 2 start bars, 21 characters of 3 bars (20
        // plus the check digit) and 2 stop bars make 67. Row 140 is the middle of its box (100 to
        // 180), where long and short bars alike are crossed.
        EXPECT_EQ(DarkRuns(sheet, 140, -445, 445), 67);
    };
    {
        SCOPED_TRACE("canvas");
        SheetImage screen(1000, 700, kScale, 400, false);
        CSheetRenderer(opened, view.GetSheetRenderOptions(&screen.dc)).DrawSheet(&screen.dc);
        check(screen);
    }
    {
        SCOPED_TRACE("printed in bands");
        CProfile::WriteProfileInt("Config", "PrintDirect", 0);
        SheetImage printed(1000, 700, kScale, 400, true);
        // Without this, a page that went straight to the printer would pass as a band test.
        ASSERT_TRUE(opened.NeedsBitmapPrinting(&printed.dc, page));
        CSheetRenderer(opened, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
        check(printed);
    }
    {
        SCOPED_TRACE("printed directly");
        CProfile::WriteProfileInt("Config", "PrintDirect", 1);
        SheetImage printed(1000, 700, kScale, 400, true);
        CSheetRenderer(opened, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
        check(printed);
    }
}
