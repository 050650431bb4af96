// An offscreen canvas view at 100 % on a small card, driven by synthetic mouse and key events
// given in design units.
#pragma once

#include "SheetTestSupport.h"

#include "CCanvasToolManager.h"
#include "CViewCanvasSite.h"
#include "TestFolders.h"
#include "model/CTxBezierParts.h"
#include "model/CTxPolyParts.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace canvastest {

using namespace sheettest;

class CanvasView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<CQuorvi3View>(&doc);
        view->resize(640, 480);
        view->GetBackBuffer().SetDpi(96);
        view->show();
        view->OnInitialUpdate();
        view->SetZoomPreset(ID_ZOOM_100);
        page = view->GetCurrentPage();
        site = view->GetViewSite();
        tools = view->GetToolManager();
        Render();
    }
    void TearDown() override { view.reset(); }

    void Render() { view->RenderBackBuffer(); }
    // After a change made behind the view's back: everything painted again.
    void Refresh()
    {
        view->InvalidateCanvas(true);
        Render();
    }
    // What the screen shows after the pending repaints equals a repaint of everything: no XOR
    // feedback or handle was left behind or lost.
    void ExpectCleanScreen(const char* where = "")
    {
        Render();
        const QImage now = Buffer().copy();
        view->OnCommand(ID_VIEW_REFRESH);
        Render();
        EXPECT_TRUE(Buffer() == now) << where;
    }
    const QImage& Buffer() { return view->GetBackBuffer().Image(); }

    // The client pixel of a design point.
    QPoint Px(double x, double y)
    {
        POINT p{LONG(x), LONG(y)};
        view->LPtoDP(&p, 1);
        return QPoint(p.x, p.y);
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods)
    {
        QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), button, buttons,
                      mods);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    void Press(double x, double y, Qt::KeyboardModifiers m = {})
    {
        Mouse(QEvent::MouseButtonPress, Px(x, y), Qt::LeftButton, Qt::LeftButton, m);
    }
    void Move(double x, double y, Qt::KeyboardModifiers m = {})
    {
        Mouse(QEvent::MouseMove, Px(x, y), Qt::NoButton, Qt::LeftButton, m);
    }
    void Release(double x, double y, Qt::KeyboardModifiers m = {})
    {
        Mouse(QEvent::MouseButtonRelease, Px(x, y), Qt::LeftButton, Qt::NoButton, m);
    }
    void DoubleClick(double x, double y)
    {
        Mouse(QEvent::MouseButtonDblClick, Px(x, y), Qt::LeftButton, Qt::LeftButton, {});
        Mouse(QEvent::MouseButtonRelease, Px(x, y), Qt::LeftButton, Qt::NoButton, {});
    }
    // Press, a few moves, release.
    void Drag(DPoint from, DPoint to, Qt::KeyboardModifiers m = {})
    {
        Press(from.x, from.y, m);
        for (int i = 1; i <= 3; ++i)
            Move(from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3, m);
        Release(to.x, to.y, m);
    }
    void Key(int key, Qt::KeyboardModifiers m = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, m);
        QCoreApplication::sendEvent(view.get(), &e);
    }

    CTxFigParts* Rect(DRect box, COLORREF fill = RGB(255, 0, 0))
    {
        CTxFigParts* fig = Figure(page, CTxFigParts::kRect, box, fill, kBlack);
        Refresh();
        return fig;
    }
    // The box of a part's points, normalised.
    static DRect Box(CTxParts* part)
    {
        DRect r = part->GetPointsBox();
        r.Normalize();
        return r;
    }
    CTxParts* Front()
    {
        return page->GetPartsList().empty() ? nullptr : page->GetPartsList().front();
    }

    ScopedTestFolders folders;
    CQuorvi3Doc doc;
    std::unique_ptr<CQuorvi3View> view;
    CTxPage* page = nullptr;
    CViewCanvasSite* site = nullptr;
    CCanvasToolManager* tools = nullptr;
};

} // namespace canvastest
