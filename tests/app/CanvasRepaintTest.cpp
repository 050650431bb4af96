// What the canvas shows after the user's edits: parts moved over a card's background leave the
// rest of the card (its border, the other parts) as it was; a new text part with its handles;
// the wheel with Shift scrolls sideways; the status bar's position text belongs to label mode
// only.
#include "CanvasTestSupport.h"

#include "carddata/CTxFrameParts.h"
#include "platform/Profile.h"

using namespace canvastest;

namespace {

class CanvasRepaint : public CanvasView {
protected:
    void Wheel(QPoint delta, Qt::KeyboardModifiers m)
    {
        const QPointF at(20, 20);
        QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    // What the window shows now, and what it shows once everything is painted afresh.
    std::pair<QImage, QImage> ShownAndFresh()
    {
        QCoreApplication::processEvents();
        const QImage shown = view->viewport()->grab().toImage();
        view->OnCommand(ID_VIEW_REFRESH);
        QCoreApplication::processEvents();
        return {shown, view->viewport()->grab().toImage()};
    }
};

} // namespace

// A card of a business-card sheet with a background: moving a part repaints its old and new
// places only, so the background drawn there must stay inside them. It used to be drawn over
// the whole card, covering the card's border and every part outside the repainted places.
TEST_F(CanvasRepaint, MovingPartsOverABackgroundLeavesTheRestOfTheCard)
{
    SetFixedPaper(doc, 2100, 2970, {Block(5, 2, 910, 550, 140, 110)});
    doc.m_bPagePerBlock = 0;
    doc.RebuildPages(FALSE);
    view->OnInitialUpdate();
    page = view->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    SolidBackground(page, DRect{-455, -275, 455, 275}, RGB(40, 60, 140));
    Figure(page, CTxFigParts::kEllipse, DRect{200, 100, 400, 250}, RGB(255, 200, 0), kBlack);
    CTxFigParts* picture =
        Figure(page, CTxFigParts::kRect, DRect{-430, -250, -330, -150}, RGB(250, 210, 60), kBlack);
    CTxLineParts* line = Line(page, DPoint{-200, 0}, DPoint{0, 150}, 40, RGB(200, 0, 0));
    // Whole and fractional scales; fit to the window is 56 % here.
    for (UINT zoom : {ID_ZOOM_FIT, ID_ZOOM_75, ID_ZOOM_150}) {
        SCOPED_TRACE(zoom);
        view->OnCommand(zoom);
        Refresh();
        // The picture dragged across the card's left edge, then back.
        Drag(Box(picture).Center(), DPoint{Box(picture).Center().x - 80, Box(picture).Center().y});
        ASSERT_LT(Box(picture).left, -455);
        auto [shown, fresh] = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "picture dragged";
        Drag(Box(picture).Center(), DPoint{Box(picture).Center().x + 80, Box(picture).Center().y});
        // The thick diagonal line dragged, then moved by the arrow keys.
        const DPoint middle = Box(line).Center();
        Drag(middle, DPoint{middle.x + 60, middle.y - 45});
        ASSERT_GT(Box(line).Center().x, middle.x);
        std::tie(shown, fresh) = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "line dragged";
        Key(Qt::Key_Left);
        Key(Qt::Key_Up);
        std::tie(shown, fresh) = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "line moved by keys";
    }
}

// Sheet mode marks the chosen label with a thick outline; choosing another label takes the mark
// off the first one. Over coloured cards the mark used to be painted over in white, leaving a
// white frame around the label chosen before.
TEST_F(CanvasRepaint, ChoosingAnotherLabelInSheetModeLeavesNoFrameBehind)
{
    SetFixedPaper(doc, 2100, 2970, {Block(5, 2, 910, 550, 140, 110)});
    doc.m_bPagePerBlock = 0;
    doc.RebuildPages(FALSE);
    view->OnInitialUpdate();
    for (CTxPage* p : doc.GetCurrentPages())
        SolidBackground(p, DRect{-455, -275, 455, 275}, RGB(40, 60, 140));
    view->ToggleSheetMode();
    ASSERT_TRUE(view->IsSheetMode());
    Refresh();
    // The label below the first, the right one of the first row, then the first again.
    for (DPoint at : {DPoint{-455, -550}, DPoint{455, -1100}, DPoint{-455, -1100}}) {
        Press(at.x, at.y);
        Release(at.x, at.y);
        auto [shown, fresh] = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << at.x << " " << at.y;
    }
}

// A picture inserted at the size of the card: its handles sit on the card's outline and, with
// the grid in front, on the grid's crosses. Selecting it by a click and dropping the selection
// by a click on the desk used to invert the handles' places on the screen over the outline and
// the crosses drawn after them, leaving gaps in the outline and inverted crosses.
TEST_F(CanvasRepaint, HandlesOnTheCardsOutlineComeAndGoWithoutTrace)
{
    CProfile::WriteProfileInt("Config", "GridUse", 1);
    CProfile::WriteProfileInt("Config", "GridType", 1);
    CProfile::WriteProfileInt("Config", "GridPitch", 50);
    view->LoadSettings();
    SetFixedPaper(doc, 2100, 2970, {Block(5, 2, 910, 550, 140, 110)});
    doc.RebuildPages(FALSE);
    view->OnInitialUpdate();
    page = view->GetCurrentPage();
    QImage picture(910, 550, QImage::Format_RGB32);
    picture.fill(QColor(230, 240, 250));
    const QString file = folders.Path(QStringLiteral("card.png"));
    ASSERT_TRUE(picture.save(file));
    for (UINT zoom : {ID_ZOOM_FIT, ID_ZOOM_150}) {
        SCOPED_TRACE(zoom);
        view->OnCommand(zoom);
        Refresh();
        ASSERT_EQ(view->InsertPictureFile(file), 1);
        CTxParts* inserted = Front();
        ASSERT_TRUE(page->IsSelected(inserted));
        EXPECT_NEAR(Box(inserted).Width(), 910, 1);
        auto [shown, fresh] = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "inserted";
        // A click on the desk above the card drops the selection.
        Press(0, -400);
        Release(0, -400);
        ASSERT_FALSE(page->IsSelected(inserted));
        std::tie(shown, fresh) = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "deselected";
        // A click on the picture selects it again.
        Press(100, 50);
        Release(100, 50);
        ASSERT_TRUE(page->IsSelected(inserted));
        std::tie(shown, fresh) = ShownAndFresh();
        EXPECT_TRUE(shown == fresh) << "selected";
    }
}

TEST_F(CanvasRepaint, ANewTextPartShowsItsHandles)
{
    auto* frame = new CTxFrameParts(DRect{0, 0, 200, 80});
    frame->m_strOwnText = "ABC";
    ASSERT_EQ(doc.InsertFrameParts(frame), 1);
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_TRUE(page->IsSelected(frame));
    ExpectCleanScreen();
}

TEST_F(CanvasRepaint, ShiftWheelScrollsSidewaysInLabelMode)
{
    view->SetZoomPreset(ID_ZOOM_400);
    Render();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    ASSERT_GT(h->maximum(), h->minimum());
    h->setValue((h->minimum() + h->maximum()) / 2);
    v->setValue((v->minimum() + v->maximum()) / 2);
    // Some systems deliver Shift+wheel as a sideways wheel: both come out the same.
    for (QPoint delta : {QPoint(0, -120), QPoint(-120, 0)}) {
        const int x = h->value(), y = v->value();
        Wheel(delta, Qt::ShiftModifier);
        EXPECT_GT(h->value(), x) << delta.x();
        EXPECT_EQ(v->value(), y) << delta.x();
    }
    const int x = h->value(), y = v->value();
    Wheel(QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_LT(h->value(), x);
    Wheel(QPoint(0, -120), {});
    EXPECT_GT(v->value(), y);
}

TEST_F(CanvasRepaint, SheetModeShowsNoPositionText)
{
    SetFixedPaper(doc, 2100, 2970, {Block(2, 2, 910, 550, 140, 110)});
    doc.m_bPagePerBlock = 0;
    doc.RebuildPages(FALSE);
    view->OnInitialUpdate();
    Render();
    Mouse(QEvent::MouseMove, Px(10, 10), Qt::NoButton, Qt::NoButton, {});
    EXPECT_TRUE(view->GetViewText().startsWith(QStringLiteral("位置")));
    view->ToggleSheetMode();
    EXPECT_TRUE(view->GetViewText().isEmpty());
    Mouse(QEvent::MouseMove, Px(30, 30), Qt::NoButton, Qt::NoButton, {});
    EXPECT_TRUE(view->GetViewText().isEmpty());
}
