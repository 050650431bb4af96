// What the canvas shows after the user's edits: a new text part with its handles; the wheel
// with Shift scrolls sideways; the status bar's position text belongs to label mode only.
#include "CanvasTestSupport.h"

#include "carddata/CTxFrameParts.h"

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
