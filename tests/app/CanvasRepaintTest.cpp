// What the canvas shows after the user's edits equals a full repaint: thick lines moved, a
// picture moved across the card's border, new text parts with their handles; the wheel with
// Shift scrolls sideways; the status bar's position text belongs to label mode only.
#include "CanvasTestSupport.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxImageParts.h"

#include <QImage>
#include <QTemporaryDir>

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
};

} // namespace

TEST_F(CanvasRepaint, AThickLineMovedLeavesNoOutlineBehind)
{
    for (double width : {1.0, 30.0, 80.0}) {
        SCOPED_TRACE(width);
        page->RemoveAll();
        CTxParts* line = Line(page, {-150, -60}, {120, 40}, width, kBlack);
        Refresh();
        Press(-15, -10);
        Release(-15, -10);
        ASSERT_TRUE(page->IsSelected(line));
        Drag({-15, -10}, {45, 50});
        EXPECT_NEAR(Box(line).left, -90, 1);
        ExpectCleanScreen("moved");
        Key(Qt::Key_Escape);
        view->OnCommand(ID_EDIT_SELECTNONE);
        ExpectCleanScreen("deselected");
    }
}

TEST_F(CanvasRepaint, APictureMovedOverTheCardBorderKeepsTheBorder)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 120, 255));
    const QString path = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(image.save(path));
    auto* picture = new CTxImageParts;
    picture->SetRect(DRect{-100, -60, 60, 60});
    ASSERT_EQ(picture->LoadFile(path), 1);
    page->AddParts(picture);
    Refresh();
    const DRect label = doc.GetCurrentLabelRect(view.get());
    Press(0, 0);
    Release(0, 0);
    ASSERT_TRUE(page->IsSelected(picture));
    // Across the left edge of the card, then back inside.
    Drag({0, 0}, {label.left + 40 - (-100) - 100, 0});
    ExpectCleanScreen("over the border");
    Drag({label.left + 40, 0}, {label.left + 260, 0});
    ExpectCleanScreen("back inside");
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
