// Documents that hold text parts: they are saved and opened again with their text and layout,
// and the font mapping after opening reaches their faces.
#include "DocTestSupport.h"

#include "platform/CDC.h"
#include "tests/TestFolders.h"
#include "text/CTxTextParts.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using namespace doctest;

// Compares the part's block from before saving with that of the reopened part, then draws the
// reopened part without laying it out again.
TEST(DocTextParts, SavedTextPartsOpenWithTheirLayout)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    CFontList fonts;
    // Declared before both documents, which receive its address, so it is destroyed after them.
    fonts.AddFace(Sj("ＭＳ 明朝"));
    CQuorvi3Doc doc;
    doc.SetScreenFonts(&fonts);
    UsePaper(doc, FixedPaper({100}, {200}, 900, 500));

    auto* part = new CTxTextParts;
    part->Header().direction = 0;
    TextStyleRecord st;
    const std::string face = Sj("ＭＳ 明朝");
    // Copies 9 CP932 bytes with no terminator and no bound check, so a longer name must still fit
    // the field.
    std::memcpy(st.face, face.data(), face.size());
    st.unit = 0;
    st.size = 120;
    st.fillKind = 1;
    const std::string text = Sj("縦書きの名刺\nABC");
    // One entry per byte, not per character: six double-byte characters, the newline and ABC make
    // 16.
    ASSERT_TRUE(part->SetText(text, std::vector<BYTE>(text.size(), 0), {st}));
    part->SetBox(DRect{-200, -200, 200, 200});
    part->Expand();
    part->ComputeAdvances(static_cast<CDC*>(nullptr));
    part->Relayout(0);
    part->FitAcross(1);
    part->Compact();
    const std::vector<BYTE> block = part->GetBlock();
    doc.m_frontPages[0]->AddParts(part);

    const QString path = folders.Path(QStringLiteral("text.3zk"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQuorvi3Doc opened;
    opened.SetScreenFonts(&fonts);
    ASSERT_TRUE(opened.OnOpenDocument(path));
    // Must stop the test here, as front() on an empty list is undefined.
    ASSERT_EQ(opened.m_frontPages[0]->GetPartsCount(), 1);
    auto* read = dynamic_cast<CTxTextParts*>(opened.m_frontPages[0]->GetPartsList().front());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetBlock(), block);
    EXPECT_EQ(read->GetText(), text);

    // The page draws it: ink inside the part's box.
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    // Moves the corner (-200, -200) given to SetBox to pixel (0, 0); at one unit a pixel, that box
    // fills the image.
    dc.SetWindowOrg(-200, -200);
    read->Draw(&dc, nullptr);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 100);
}
