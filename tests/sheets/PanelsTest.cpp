// Every side panel builds in the right pane of a 1024 x 768 window with all its controls inside
// it, hosts its sheet at the panel metrics and scrolls when the pane is small.
#include "sheets/CFigureSheet.h"
#include "sheets/CSidePanelView.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewBackGround.h"
#include "sheets/CViewDesign.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewFrame.h"
#include "sheets/CViewImage.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewQrCode.h"
#include "sheets/CViewSelectPerson.h"
#include "sheets/CViewSheet.h"
#include "sheets/CViewStamp.h"
#include "sheets/CViewText.h"

#include <QScrollBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const std::vector<std::function<CSidePanelView*()>>& Makers()
{
    static const std::vector<std::function<CSidePanelView*()>> makers{
        [] { return new CViewArtText; }, [] { return new CViewBackGround; },
        [] { return new CViewDesign; },  [] { return new CViewFigure; },
        [] { return new CViewFrame; },   [] { return new CViewImage; },
        [] { return new CViewPhoto; },   [] { return new CViewPrint; },
        [] { return new CViewQrCode; },  [] { return new CViewSelectPerson; },
        [] { return new CViewSheet; },   [] { return new CViewStamp; },
        [] { return new CViewText; }};
    return makers;
}

// Every shown widget under parent lies inside its own parent.
void ExpectInside(QWidget* parent, const QString& panel)
{
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(parent) || child->isWindow())
            continue;
        EXPECT_TRUE(parent->rect().contains(child->geometry()))
            << panel.toStdString() << ": " << child->metaObject()->className() << " "
            << child->objectName().toStdString() << " outside "
            << parent->metaObject()->className();
        ExpectInside(child, panel);
    }
}

TEST(SidePanels, EveryPanelFitsThePaneAt1024x768)
{
    // The right pane of a 1024 x 768 screen: the first page's width, the height left by the
    // menu, tool bars and status bar.
    const QSize pane(CSidePanelView::FirstPageSize().width() + 20, 640);
    for (const auto& make : Makers()) {
        std::unique_ptr<CSidePanelView> panel(make());
        panel->resize(pane);
        panel->OnInitialUpdate();
        panel->show();
        const QString name = panel->Caption();
        ExpectInside(panel->Form(), name);
        // The whole form is reachable without scrolling at this size.
        EXPECT_LE(panel->Form()->width(), pane.width()) << name.toStdString();
        EXPECT_LE(panel->Form()->height(), pane.height()) << name.toStdString();
    }
}

TEST(SidePanels, TheFigurePanelHostsItsSheetAtTheMetrics)
{
    CViewFigure panel;
    panel.OnInitialUpdate();
    CTxPropertySheet* sheet = panel.Sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet, panel.FigureSheet());
    EXPECT_EQ(sheet->x(), CSidePanelView::kLeft);
    EXPECT_GE(sheet->width(), CTxPropertySheet::kTabWidth);
    EXPECT_EQ(panel.ScrollSize(), QSize(sheet->width() + 11, sheet->height() + sheet->y()));
    // The drawing tools sit above the sheet.
    EXPECT_LE(panel.ToolButton(0)->parentWidget()->geometry().bottom() + CSidePanelView::kGap,
              sheet->y());
}

TEST(SidePanels, ASmallPaneScrolls)
{
    CViewFigure panel;
    panel.resize(150, 120);
    panel.OnInitialUpdate();
    panel.show();
    EXPECT_GT(panel.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(panel.verticalScrollBar()->maximum(), 0);
}

} // namespace
