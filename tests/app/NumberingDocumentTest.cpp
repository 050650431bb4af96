// A document holding a numbering part opens from its file and prints a running number on every
// label, counting on across the sheets of a print job.
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"

#include "BarcodeReader.h"
#include "TestFolders.h"
#include "carddata/CTxNumberingParts.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/Profile.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace sheettest;

TEST(NumberingDocument, NumbersCountAcrossPrintedSheets)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    const QString path = folders.Path(QStringLiteral("numbered.3zk"));
    // A 10-up sheet: 2 rows of 5 labels of 600 x 400 units.
    constexpr double W = 3000, H = 800;
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, W, H, {Block(2, 5, 600, 400)}, 1); // one design for the block
        CTxPage* page = doc.GetFrontPages()[0];
        auto* number = new CTxNumberingParts;
        number->m_strStart = "490123456700";
        number->m_strStep = "1";
        number->m_strPicture = "#";
        number->m_barcode.m_nSymbology = CTxBarcodeParts::kJan13;
        number->m_barcode.m_strModule = "0.33";
        number->m_barcode.m_strBarHeight = "1.50";
        number->m_barcode.m_bCheckChar = 1;
        number->SetRect(DRect{-270, -150, 270, 150});
        page->AddParts(number);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }

    CQuorvi3Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    ASSERT_EQ(opened.GetFrontPages()[0]->GetPartsCount(), 1);
    CPersonDataList store;
    for (int i = 0; i < 25; ++i)
        store.Add(new CPersonRecord);
    store.SetSelected(-1, TRUE);
    CQuorvi3View view(&opened);
    view.SetRecordStore(&store);
    view.SetSheetMode(1);
    view.SetCurrentPage(opened.GetFrontPages()[0]);
    opened.SetPrintSettings(CPrintSettings(opened.GetPrintSettings())
                                .SetUseCardData(1)
                                .SetPersonPerLabel(1)
                                .SetMarkedOnly(0)
                                .SetGroupLabels(0)
                                .SetNumberAdvances(1));
    opened.SetPrintSelection(std::vector<UINT>(10, 1), 1);
    ASSERT_EQ(view.GetPageCount(), 3);

    std::vector<std::string> printed;
    for (int sheet = 0; sheet < 3; ++sheet) {
        SheetImage image(W, H, 400.0 / 254.0, 400, true);
        view.OnDraw(&image.dc);
        std::vector<std::string> found;
        for (const auto& code : barcodereader::Decode(image.image))
            found.push_back(code.data.substr(0, 12));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found.size(), sheet < 2 ? 10u : 5u) << "sheet " << sheet;
        printed.insert(printed.end(), found.begin(), found.end());
    }
    // Every label with a record has its own number, one after the other across the sheets; the
    // five labels without a record on the last sheet print none.
    ASSERT_EQ(printed.size(), 25u);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(printed[std::size_t(i)], std::to_string(490123456700LL + i)) << i;
}
