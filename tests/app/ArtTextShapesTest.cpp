// Shapes picked one after another on the art-text panel's 形状 page: whatever was picked before,
// the art text ends as a new art text of the last shape does once given the same box (same
// settings, same picture), at any zoom, and so it is saved, opened again and printed.
#include "FrameTestSupport.h"
#include "PdfPrintSupport.h"
#include "TestPictures.h"
#include "tests/text/ArtTestSupport.h"

#include "CViewCanvasSite.h"
#include "graphics/StorableClasses.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "sheets/CArtShapePage.h"
#include "sheets/CArtSheet.h"
#include "sheets/CArtTextPage.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CViewArtText.h"
#include "text/CTxArtTextParts.h"

#include <QAction>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A shape button of the 形状 page: curves 0..9, then envelope k as 10 + k.
constexpr int Envelope(int k)
{
    return CArtShapePage::kCurves + k;
}

class ArtTextShapes : public FrameFixture {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        FrameFixture::SetUp();
        ASSERT_TRUE(ShowFrame(1024, 700));
        Frame().FindAction(ID_PANEL_ARTTEXT)->trigger();
        ProcessEvents();
        panel = dynamic_cast<CViewArtText*>(Frame().GetPanelView());
        ASSERT_NE(panel, nullptr);
        sheet = panel->ArtSheet();
    }

    // The user's way to a tab: a click on it.
    void ShowTab(QWidget* page)
    {
        QTabWidget* tabs = sheet->TabControl();
        const int index = tabs->indexOf(page);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    void PickShape(int button)
    {
        ShowTab(sheet->ShapePage());
        QAbstractButton* b = sheet->ShapePage()->Button(button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible()) << button;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    // The text typed into the text page, then 挿入: the new art text.
    CTxArtTextParts* InsertTyped(const QString& text)
    {
        ShowTab(sheet->TextPage());
        QLineEdit* edit = sheet->TextPage()->TextEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        CTxPage* page = View().GetCurrentPage();
        const int before = page->GetPartsCount();
        CBitmapButtonEx* insert = panel->Buttons().front();
        QTest::mouseClick(insert, Qt::LeftButton, {}, insert->rect().center());
        if (page->GetPartsCount() != before + 1)
            return nullptr;
        return dynamic_cast<CTxArtTextParts*>(page->GetPartsList().front());
    }
    // A click on the middle of a part selects it.
    void ClickOn(CTxParts* part)
    {
        const DPoint c = part->GetPointsBox().Center();
        POINT p{LONG(c.x), LONG(c.y)};
        View().LPtoDP(&p, 1);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, QPoint(p.x, p.y));
    }

    CViewArtText* panel = nullptr;
    CArtSheet* sheet = nullptr;
};

// The art text alone, its box's top-left 20 units from the picture's corner, at one unit a pixel.
QImage Render(CTxArtTextParts& part, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    const DRect box = part.GetRect();
    dc.SetWindowOrg(int(box.left) - 20, int(box.top) - 20);
    part.Draw(&dc, nullptr);
    return image;
}

// The box of a picture's ink (the pixels that are not near white).
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Two pictures of the same drawing taken at different places on a page: both cut to the size of
// the larger ink box from their own ink's corner, so that the pixel grid's phase does not count.
std::pair<QImage, QImage> AlignedOnInk(const QImage& a, const QImage& b)
{
    const QRect ia = InkBox(a), ib = InkBox(b);
    const QSize size(std::max(ia.width(), ib.width()) + 8, std::max(ia.height(), ib.height()) + 8);
    return {a.copy(QRect(ia.topLeft() - QPoint(4, 4), size)),
            b.copy(QRect(ib.topLeft() - QPoint(4, 4), size))};
}

// The share of ink pixels of either picture with no ink of the other one within a pixel: 0 for
// the same drawing rasterised at another phase, large for a garbled or incomplete one.
double InkWithoutCounterpart(const QImage& a, const QImage& b)
{
    const auto ink = [](const QImage& im, int x, int y) {
        return x >= 0 && y >= 0 && x < im.width() && y < im.height() && qGray(im.pixel(x, y)) < 128;
    };
    const auto near = [&](const QImage& im, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(im, x + dx, y + dy))
                    return true;
        return false;
    };
    int lonely = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (ink(a, x, y)) {
                ++total;
                lonely += !near(b, x, y);
            }
            if (ink(b, x, y)) {
                ++total;
                lonely += !near(a, x, y);
            }
        }
    return total ? double(lonely) / total : 1.0;
}

bool SameSettings(const ArtTextSettings& a, const ArtTextSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Names(const std::vector<int>& picks)
{
    std::string s;
    for (int b : picks)
        s += (b < CArtShapePage::kCurves ? " curve " + std::to_string(b)
                                         : " envelope " + std::to_string(b - Envelope(0)));
    return s;
}

} // namespace

TEST_F(ArtTextShapes, TheLastShapePickedDecidesWhateverCameBefore)
{
    struct Case {
        std::vector<int> picks;
        UINT zoom;
    };
    // Envelopes the text runs along and those it runs across (3, 5 and 7) after each other,
    // curves after curves, at 100 % and 300 %.
    // The last case stays on the card for saving and printing.
    const std::vector<Case> cases = {
        {{Envelope(1), Envelope(5)}, ID_ZOOM_100},
        {{Envelope(1), Envelope(7)}, ID_ZOOM_300},
        {{Envelope(3), Envelope(0)}, ID_ZOOM_300},
        {{Envelope(7), Envelope(1)}, ID_ZOOM_300},
        {{Envelope(5), Envelope(2), Envelope(19)}, ID_ZOOM_100},
        {{2, 4}, ID_ZOOM_100},
        {{Envelope(1), Envelope(3)}, ID_ZOOM_100},
    };
    const QString text = QStringLiteral("ABCDEFG");
    CTxArtTextParts* kept = nullptr;
    CTxArtTextParts* keptFresh = nullptr;
    for (const Case& c : cases) {
        const std::string name = Names(c.picks) + (c.zoom == ID_ZOOM_300 ? " at 300 %" : "");
        SCOPED_TRACE(name);
        View().OnCommand(c.zoom);
        // An art text inserted, selected by a click, then given the shapes in turn.
        CTxArtTextParts* art = InsertTyped(text);
        ASSERT_NE(art, nullptr);
        ClickOn(art);
        ASSERT_TRUE(View().GetCurrentPage()->IsSelected(art));
        ASSERT_EQ(sheet->EditedArtText(), art);
        for (int b : c.picks)
            PickShape(b);
        Frame().OnCommand(ID_VIEW_REFRESH);
        ProcessEvents();

        // A new art text of the last shape, made with nothing selected (a click on the card
        // away from the art text drops the selection).
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ProcessEvents();
        ASSERT_EQ(View().GetCurrentPage()->GetSelectedCount(), 0);
        ASSERT_EQ(sheet->EditedArtText(), nullptr);
        PickShape(c.picks.back());
        CTxArtTextParts* fresh = InsertTyped(text);
        ASSERT_NE(fresh, nullptr);
        ASSERT_NE(fresh, art);
        EXPECT_TRUE(SameSettings(art->GetSettings(), fresh->GetSettings()));
        EXPECT_EQ(art->GetEngineMode(), fresh->GetEngineMode());

        // The new one given the box the shapes left.
        const DRect box = art->GetRect(), own = fresh->GetRect();
        fresh->Scale(View().GetViewSite(), box.Width() / own.Width(), box.Height() / own.Height(),
                     own.left, own.top);
        EXPECT_NEAR(fresh->GetRect().Width(), box.Width(), 1.0);
        EXPECT_NEAR(fresh->GetRect().Height(), box.Height(), 1.0);
        const QSize size(int(box.Width()) + 40, int(box.Height()) + 40);
        const QImage shown = Render(*art, size);
        EXPECT_GT(arttest::CountNonWhite(shown), 300);
        EXPECT_EQ(arttest::ReferenceMismatch(shown, Render(*fresh, size)), "");

        if (&c == &cases.back()) {
            kept = art;
            keptFresh = fresh;
            break;
        }
        // Both go.
        Frame().OnCommand(ID_EDIT_SELECTALL);
        Frame().OnCommand(ID_EDIT_DELETE);
        ASSERT_EQ(View().GetCurrentPage()->GetPartsCount(), 0);
    }
    ASSERT_NE(kept, nullptr);

    // The last case saved, opened again and printed (through bands) beside its new twin: the
    // twin moved below it.
    View().OnCommand(ID_ZOOM_100);
    keptFresh->Offset(0, kept->GetRect().Height() + 40);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shapes.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(file));
    KeepFileToLookAt(file, QStringLiteral("art_shapes.3zk"));
    ASSERT_TRUE(Doc().OnOpenDocument(file));
    View().OnInitialUpdate();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_EQ(page->GetPartsCount(), 2);
    std::vector<CTxArtTextParts*> read;
    for (CTxParts* p : page->GetPartsList())
        read.push_back(dynamic_cast<CTxArtTextParts*>(p));
    ASSERT_TRUE(read[0] && read[1]);
    // Front to back: the twin was inserted last.
    CTxArtTextParts* art = read[1];
    CTxArtTextParts* twin = read[0];
    EXPECT_TRUE(SameSettings(art->GetSettings(), twin->GetSettings()));

    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
    View().SetPaperCheck(0);
    const QString pdf = dir.filePath(QStringLiteral("shapes.pdf"));
    CPrintInfo info;
    ASSERT_EQ(pdfprint::PrintToPdf(View(), Doc(), pdf, 300, info), 1)
        << info.m_strError.toStdString();
    const QImage printed = pdfprint::Rasterise(pdf, 254, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(printed.isNull());
    DRect label{0, 0, Doc().GetLabelSize().x, Doc().GetLabelSize().y};
    Doc().GetPaper().GetLabelRect(0, label);
    // A part's box on the page (one pixel a unit), 20 units around it.
    auto cut = [&](CTxArtTextParts* p, QSize size) {
        const DRect b = p->GetRect();
        const int x = int(label.left + label.Width() / 2 + b.left) - 20;
        const int y = int(label.top + label.Height() / 2 + b.top) - 20;
        return printed.copy(x, y, size.width(), size.height());
    };
    const QSize size(int(art->GetRect().Width()) + 40, int(art->GetRect().Height()) + 40);
    const QImage printedArt = cut(art, size);
    if (!FolderToLookAt().isEmpty()) {
        KeepPictureToLookAt(printedArt, QStringLiteral("art_shapes_printed.png"));
        KeepPictureToLookAt(cut(twin, size), QStringLiteral("art_shapes_printed_twin.png"));
        KeepPictureToLookAt(Render(*twin, size), QStringLiteral("art_shapes_twin.png"));
        KeepPictureToLookAt(printed, QStringLiteral("art_shapes_page.png"));
    }
    EXPECT_GT(arttest::CountNonWhite(printedArt), 300);
    for (const QImage& other : {cut(twin, size), Render(*twin, size)}) {
        const auto [printedOne, otherOne] = AlignedOnInk(printedArt, other);
        EXPECT_LT(InkWithoutCounterpart(printedOne, otherOne), 0.02);
    }
}
