// Drawing reached the way a user does: the figure panel's tools, a drag on the canvas, the
// undo command and saving.
#include "FrameTestSupport.h"

#include "app/CCanvasToolManager.h"
#include "platform/CScreenBuffer.h"
#include "sheets/CViewFigure.h"

#include "graphics/StorableClasses.h"
#include "model/CFontList.h"

#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

// Draws figures through the real widgets: a tool button of the figure panel is clicked, then Drag
// sends mouse events to the canvas viewport. The results are read from the page's part count, the
// undo and redo commands, a saved file opened in a second document, and the pixels of the back
// buffer. A tool is chosen before each drag, since the drag itself says nothing about what to
// draw.
class FrameDrawing : public FrameFixture {
protected:
    void Drag(QPoint from, QPoint to)
    {
        QWidget* vp = View().viewport();
        // b is the button that changed and bs the buttons held afterwards. A move therefore has no
        // changed button but the left one held, and the release is the other way round.
        auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
            QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), b, bs, {});
            QCoreApplication::sendEvent(vp, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(FrameDrawing, FigurePanelToolsDrawOnTheCanvasAndTheCardSaves)
{
    RegisterStorableClasses();
    Frame().resize(1000, 700);
    Frame().OnCommand(ID_PANEL_FIGURE);
    auto* panel = dynamic_cast<CViewFigure*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Frame().QueryCommand(ID_EDIT_UNDO).m_bEnabled);

    const QPoint c = View().viewport()->rect().center();
    // Each tool draws 40 pixels further right: from the centre, tool 0 spans x -60 to 0, tool 1
    // -20 to 40 and tool 2 20 to 80.
    for (int tool : {0, 1, 2}) {
        panel->ToolButton(tool)->click();
        Drag(c + QPoint(-60 + 40 * tool, -40), c + QPoint(40 * tool, 30));
    }
    CTxPage* page = View().GetCurrentPage();
    ASSERT_EQ(page->GetPartsCount(), 3);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_UNDO).m_bEnabled);
    Frame().OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(page->GetPartsCount(), 2);
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_REDO).m_bEnabled);
    Frame().OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(page->GetPartsCount(), 3);

    // Switching panels ends a creation that was started.
    panel->ToolButton(1)->click();
    EXPECT_EQ(View().GetToolManager()->GetMode(), 1);
    Frame().OnCommand(ID_PANEL_TEXT);
    EXPECT_EQ(View().GetToolManager()->GetMode(), 0);

    const QString path = m_folders.Path(QStringLiteral("drawn.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(path));
    // Declared before the document that is given its address, so it is destroyed after it.
    CFontList fonts;
    fonts.AddFace("Arial");
    CQuorvi3Doc reread;
    reread.SetScreenFonts(&fonts);
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_EQ(reread.GetFrontPages().front()->GetPartsCount(), 3);
}

TEST_F(FrameDrawing, TheFirstRectangleAfterStartUpIsVisible)
{
    RegisterStorableClasses();
    Frame().resize(1024, 700);
    Frame().show();
    ProcessEvents();
    Frame().FindAction(ID_PANEL_FIGURE)->trigger();
    ProcessEvents();
    auto* panel = dynamic_cast<CViewFigure*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    QToolButton* rectangle = panel->ToolButton(1);
    QTest::mouseClick(rectangle, Qt::LeftButton, {}, rectangle->rect().center());
    const QPoint c = View().viewport()->rect().center();
    const QRect drawn(c - QPoint(60, 40), c + QPoint(60, 40));
    Drag(drawn.topLeft(), drawn.bottomRight());
    CTxPage* page = View().GetCurrentPage();
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* fig = dynamic_cast<CTxFigParts*>(page->GetPartsList().front());
    ASSERT_NE(fig, nullptr);
    EXPECT_EQ(fig->GetLineStyle().kind, 1); // solid, black
    EXPECT_EQ(fig->GetLineStyle().color, 0u);

    // Without its handles, the outline is on the canvas.
    Frame().OnCommand(ID_EDIT_SELECTNONE);
    // Drawn on request, because no events are processed between clearing the selection and reading
    // the pixels.
    View().RenderBackBuffer();
    const QImage& shown = View().GetBackBuffer().Image();
    // The dragged rectangle covers 121 by 81 pixels, so a one-pixel outline has 2 * (121 + 81) - 4
    // = 400 of them. Asking for more than 300 leaves room for softened edges, and the search goes
    // 3 pixels beyond each side.
    int dark = 0;
    for (int y = drawn.top() - 3; y <= drawn.bottom() + 3; ++y)
        for (int x = drawn.left() - 3; x <= drawn.right() + 3; ++x) {
            const QColor px = shown.pixelColor(x, y);
            dark += px.red() < 80 && px.green() < 80 && px.blue() < 80;
        }
    EXPECT_GT(dark, 300);
}
