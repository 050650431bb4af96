// Cards from elsewhere (or damaged) whose text and art text hold stored sizes, positions and
// curves far beyond any card: they open, show on the canvas with the part selected, and print
// from the window through bitmaps and directly; the text is drawn as far as drawing goes and the
// card's other parts as always.
#include "DocTestSupport.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"

#include "platform/Profile.h"
#include "res/CommandIds.h"
#include "tests/TestFolders.h"
#include "tests/UserClick.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxTextParts.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace doctest;

namespace {

constexpr double kHuge = 1e300;
constexpr COLORREF kRed = RGB(220, 0, 0);

// A card of one label with the part and a red square drawn over it below (0, 70), saved at path.
void SaveCard(CTxParts* part, const QString& path)
{
    CQuorvi3Doc doc;
    UsePaper(doc, FixedPaper({100}, {200}, 900, 500));
    doc.m_frontPages[0]->AddParts(part);
    sheettest::Figure(doc.m_frontPages[0], CTxFigParts::kRect, DRect{-60, 40, 60, 100}, kRed, kRed);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// Opens the card at path, shows it on a canvas at 100 %, clicks the part at the design point
// `at`, shows the sheet, and prints it from the view through bitmaps and directly; the red
// square must be on the canvas.
void OpenShowAndPrint(const QString& path, DPoint at, const QString& pdf)
{
    CQuorvi3Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.m_frontPages[0]->GetPartsCount(), 2);
    CQuorvi3View view(&doc);
    view.resize(640, 480);
    view.GetBackBuffer().SetDpi(96);
    view.show();
    view.OnInitialUpdate();
    view.SetPaperCheck(0);
    view.SetZoomPreset(ID_ZOOM_100);
    view.RenderBackBuffer();
    const auto px = [&](double x, double y) {
        POINT p{LONG(x), LONG(y)};
        view.LPtoDP(&p, 1);
        return QPoint(p.x, p.y);
    };
    UserClick(view.viewport(), px(at.x, at.y));
    view.RenderBackBuffer();
    const QPoint square = px(0, 70);
    EXPECT_EQ(sheettest::At(view.GetBackBuffer().Image(), square.x(), square.y()), kRed);
    view.SetSheetMode(1);
    view.RenderBackBuffer();
    view.SetSheetMode(0);
    for (int direct : {0, 1}) {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        CPrintInfo info;
        EXPECT_EQ(pdfprint::PrintToPdf(view, doc, pdf, 150, info), 1)
            << "direct " << direct << " " << info.m_strError.toStdString();
    }
}

} // namespace

TEST(DocExtremeText, TextOfExtremeStoredSizesAndPositionsShowsAndPrints)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const struct {
        const char* what;
        std::function<void(TextStyleRecord&)> style;
        std::function<void(CTxTextParts&, TextEditBuffer&)> stored;
    } cases[] = {
        {"layout scale of a size in points", [](TextStyleRecord& s) { s.unit = 0; },
         [](CTxTextParts& p, TextEditBuffer&) { p.SetLayoutScale(kHuge); }},
        {"absolute width in millimetres",
         [](TextStyleRecord& s) {
             s.unit = 1;
             s.widthMode = 3;
             s.absWidth = 100;
         },
         [](CTxTextParts& p, TextEditBuffer&) { p.SetLayoutScale(kHuge); }},
        {"outline width",
         [](TextStyleRecord& s) {
             s.outlineOn = 1;
             s.outlineWidth = 5;
         },
         [](CTxTextParts& p, TextEditBuffer&) { p.SetLayoutScale(kHuge); }},
        {"character position", [](TextStyleRecord&) {},
         [](CTxTextParts&, TextEditBuffer& b) { b.positions[0] = kHuge; }},
        {"line across", [](TextStyleRecord&) {},
         [](CTxTextParts&, TextEditBuffer& b) { b.lines[0].across = -kHuge; }},
        {"mirrored character position", [](TextStyleRecord&) {},
         [](CTxTextParts& p, TextEditBuffer& b) {
             p.SetFlags(CTxRectParts::kMirrorHorizontal);
             b.positions[0] = -kHuge;
         }},
        {"slant of a right angle",
         [](TextStyleRecord& s) {
             s.styleBits = TextStyleRecord::kItalic;
             s.slantOn = 1;
             s.slantAngle = 90;
         },
         [](CTxTextParts& p, TextEditBuffer&) { p.SetFlags(CTxRectParts::kMirrorHorizontal); }},
        {"underline of the last character",
         [](TextStyleRecord& s) { s.styleBits = TextStyleRecord::kUnderline; },
         [](CTxTextParts&, TextEditBuffer& b) {
             b.advances[b.lines[0].count - 2] = kHuge;
             b.lines[0].extent = kHuge;
         }},
        {"gradient over a far character", [](TextStyleRecord&) {},
         [](CTxTextParts& p, TextEditBuffer& b) {
             p.TextGradient().on = 1;
             p.TextGradient().kind = 1;
             p.TextGradient().stopCount = 2;
             b.positions[0] = kHuge;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* part = new CTxTextParts;
        part->Header().direction = 1;
        TextStyleRecord st;
        const std::string face = Sj("ＭＳ ゴシック");
        std::memcpy(st.face, face.data(), face.size());
        st.unit = 2;
        st.size = 40;
        st.widthPercent = st.heightPercent = 100;
        st.fillKind = 1;
        c.style(st);
        const std::string text = Sj("名刺A\nB");
        ASSERT_TRUE(part->SetText(text, std::vector<BYTE>(text.size(), 0), {st}));
        part->SetBox(DRect{-150, -120, 150, 0});
        part->Expand();
        part->ComputeAdvances(static_cast<CDC*>(nullptr));
        part->Relayout(0);
        c.stored(*part, *part->GetBuffer());
        part->Compact();
        const QString path = folders.Path(QStringLiteral("text.3zk"));
        SaveCard(part, path);
        OpenShowAndPrint(path, DPoint{-100, -100}, folders.Path(QStringLiteral("text.pdf")));
    }
}

TEST(DocExtremeText, ArtTextOfExtremeStoredCurvesShowsAndPrints)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const struct {
        const char* what;
        int engine;
        std::function<void(CTxArtTextParts&)> stored;
    } cases[] = {
        {"envelope edge", 1,
         [](CTxArtTextParts& p) {
             p.GetHenkei().m_edgeA[1] = DPoint{kHuge, -kHuge};
         }},
        {"arc box", 0, [](CTxArtTextParts& p) { p.GetTypeAlign().m_arcBox.left = -kHuge; }},
        {"offset of the text on its curve", 0,
         [](CTxArtTextParts& p) {
             p.GetTypeAlign().m_layoutOffset = DPoint{kHuge, -kHuge};
         }},
        {"extrusion offset", 0,
         [](CTxArtTextParts& p) {
             p.Settings().extrude = 1;
             p.GetTypeAlign().m_extrudeOffset = DPoint{kHuge, kHuge};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArtTextSettings s = DefaultArtTextSettings();
        s.SetText(Sj("名刺Art"));
        s.engineMode = BYTE(c.engine);
        s.shapeIndex = c.engine == 1 ? 8 : 1;
        CTxArtTextParts* part = FittedArtText(s, -150, -120);
        c.stored(*part);
        const DPoint centre = part->GetRect().Center();
        const QString path = folders.Path(QStringLiteral("art.3zk"));
        SaveCard(part, path);
        OpenShowAndPrint(path, centre, folders.Path(QStringLiteral("art.pdf")));
    }
}
