// The main frame beside an application object: what it hands over at creation, the
// application's commands and the environment settings command.
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "sheets/CEnvSheet.h"

#include <gtest/gtest.h>

TEST(FrameWithApp, CreationHandsDocumentAndPlacementToTheApplication)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    EXPECT_EQ(app.m_pDoc, &doc);
    EXPECT_EQ(app.m_placement, frame.DefaultPlacement());
    // The application's commands follow its own rules once it exists.
    EXPECT_TRUE(frame.QueryCommand(ID_FILE_NEW).m_bEnabled);
    EXPECT_TRUE(frame.QueryCommand(ID_APP_ABOUT).m_bEnabled);
}

TEST(FrameWithApp, EnvironmentSheetWritesWhatTheUserChose)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    CQuorvi3Doc doc;
    CMainFrame frame(&doc);
    const QString c = QStringLiteral("Config");

    // Cancel writes nothing.
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("Undo"), -1), -1);

    app.modalAnswers.push_back([](QDialog& dlg) {
        auto& sheet = dynamic_cast<CEnvSheet&>(dlg);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("環境設定"));
        EXPECT_EQ(sheet.m_bPrintBitmap, 1);
        sheet.m_nUndo = 7;
        sheet.m_bPrintBitmap = 0; // the user turns bitmap printing off
        sheet.m_backtopColor = RGB(10, 20, 30);
        sheet.LoadControls();
        return int(QDialog::Accepted);
    });
    frame.OnCommand(ID_TOOL_ENVIRONMENT);
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("Undo"), -1), 7);
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("PrintDirect"), -1), 1);
    EXPECT_EQ(COLORREF(CProfile::GetProfileInt(c, QStringLiteral("BacktopColor"), -1)),
              RGB(10, 20, 30));
    EXPECT_EQ(frame.GetCanvasView()->GetUndoDepth(), 7); // the view read its settings again
}
