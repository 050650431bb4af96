// A QR code on a card, printed through the sheet drawing (bands and direct), reads back as its
// text.
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "carddata/CQrCodeDrawer.h"
#include "carddata/QrTestSupport.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// A part that shows a QR code of its own text, as the code-bearing parts do.
class QrPart : public CTxRectParts {
public:
    QrPart(const DRect& box, std::string text) : CTxRectParts(box), m_text(std::move(text)) { }
    void Draw(CDC* dc, CTxEditSite* site) override
    {
        CQrCodeDrawer::DrawQr(dc, site, this, m_settings, m_text);
    }
    QrSettings m_settings = DefaultQrSettings();
    std::string m_text;
};

} // namespace

TEST(QrPrint, PrintedCardCarriesAReadableCode)
{
    ScopedTestFolders folders;
    qrtest::AppControl app;
    const std::string text =
        BuildMemoryText(cp932::FromUtf8("山田 太郎"), cp932::FromUtf8("ヤマダ タロウ"),
                        "03-1234-5678", "090-1111-2222", "taro@example.jp",
                        "yamada.taro@mobile.example.ne.jp", "Sales, 1st section; weekdays");
    // Preset 2 (version 8, 0.52 mm) at level M: the text needs version 9.
    QrSettings preset2 = DefaultQrSettings();
    SetQrPreset(preset2, 2, 1);
    for (int version : {8, 9}) {
        QrSettings s = preset2;
        s.version = version;
        ASSERT_EQ(CQrCodeDrawer::CheckQrVersion(nullptr, s, 600, text, 1), version == 8 ? -1 : 0);
    }
    for (int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "bands");
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        CQuorvi3Doc doc;
        SetFreePaper(doc, 600, 600, {FreeLabel(50, 50, 500, 500)});
        CTxPage* page = doc.GetFrontPages()[0];
        auto* part = new QrPart(DRect{-150, -150, 150, 150}, text);
        part->m_settings = preset2;
        page->AddParts(part);
        CQuorvi3View view(&doc);
        view.SetSheetMode(1);
        view.SetCurrentPage(page);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        // A 600 dpi printer; bands are rendered at 300 dpi.
        SheetImage printed(600, 600, 600 / 254.0, 600, true);
        EXPECT_EQ(doc.NeedsBitmapPrinting(&printed.dc, page) != 0, direct == 0);
        CSheetRenderer(doc, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
        const auto found = qrtest::Decode(printed.image);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].data, text);
        // Printing grew the part's version, its cells keeping the side in whole dots of the
        // resolution the code was drawn at: 11 dots at 600 dpi, 5 in the 300 dpi bands.
        EXPECT_EQ(part->m_settings.version, 9);
        EXPECT_NEAR(part->m_settings.cellSize, direct ? 0.47 : 0.43, 1e-9);
    }
}
