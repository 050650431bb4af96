// Documents that hold art text: saved and opened again with the engine's layout, and drawn by
// the page drawing that the canvas and printing use (with the printing mark set as a printer
// DC has it).
#include "DocTestSupport.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "tests/TestFolders.h"
#include "text/CTxArtTextParts.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

using namespace doctest;

TEST(DocArtTextParts, SavedArtTextOpensAndDraws)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    CQuorvi3Doc doc;
    UsePaper(doc, FixedPaper({100}, {200}, 900, 500));

    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("名刺Art"));
    s.engineMode = 1;
    s.shapeIndex = 2;
    s.extrude = 1;
    CTxArtTextParts* part = doctest::FittedArtText(s, -150, -60);
    const DPoint size = part->GetTextSize();
    doc.m_frontPages[0]->AddParts(part);

    const QString path = folders.Path(QStringLiteral("art.3zk"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQuorvi3Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    ASSERT_EQ(opened.m_frontPages[0]->GetPartsCount(), 1);
    auto* read = dynamic_cast<CTxArtTextParts*>(opened.m_frontPages[0]->GetPartsList().front());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTextSize(), size);
    EXPECT_EQ(read->GetSettings().Text(), s.Text());

    for (BOOL printing : {FALSE, TRUE}) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        dc.m_bPrinting = printing;
        dc.SetWindowOrg(-200, -150);
        opened.DrawPage(&dc, opened.m_frontPages[0], 2, nullptr, nullptr, nullptr, 0, 0, 0,
                        nullptr);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        EXPECT_GT(ink, 1000) << "printing " << printing;
        if (printing)
            image.save(folders.Path(QStringLiteral("art.png")));
    }
}
