#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "QuorviMain.h"
#include "TestFolders.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(MainWindow, StartsWithTheProgramsTitle)
{
    ScopedTestFolders folders;
    InitApplicationNames();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("カルセトニア３"));
    CQuorvi3App app;
    EXPECT_EQ(QuorviApp(), &app);
    app.EnsureMainFrame();
    ASSERT_NE(app.GetMainFrame(), nullptr);
    app.GetMainFrame()->show();
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_TRUE(app.GetMainFrame()->windowTitle().contains(QStringLiteral("カルセトニア３")));
    EXPECT_EQ(app.GetMainFrame()->GetDocument(), app.GetDocument());
}

TEST(MainWindow, NoApplicationObjectOutsideItsLifetime)
{
    EXPECT_EQ(QuorviApp(), nullptr);
    {
        CQuorvi3App app;
        EXPECT_EQ(QuorviApp(), &app);
    }
    EXPECT_EQ(QuorviApp(), nullptr);
}
