/*
 * Checks what the program has in place once it starts: its name, its single application object,
 * the main frame, the QR control and Japanese button texts. The three tests that build a
 * CQuorvi3App rely on its lifetime: QuorviApp() answers the live object and null outside it, and
 * the QR control is gone once the object is destroyed. The frame is built by EnsureMainFrame, so
 * the tests call that before GetMainFrame. The last test needs no application object, only the
 * names and Qt's translations.
 */
#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "QuorviMain.h"
#include "TestFolders.h"
#include "carddata/CQrMakerHostDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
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

TEST(MainWindow, HostsTheApplicationsQrControlHidden)
{
    ScopedTestFolders folders;
    {
        CQuorvi3App app;
        app.EnsureMainFrame();
        app.GetMainFrame()->show();
        CQRmakerPro* control = CQRmakerPro::GetAppControl();
        ASSERT_NE(control, nullptr);
        int hosts = 0;
        // The search covers the top-level widgets of the whole process, hidden ones too, so a
        // second host left alive anywhere would raise the count above 1.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* host = qobject_cast<CQrMakerHostDialog*>(w)) {
                ++hosts;
                EXPECT_EQ(host->GetControl(), control);
                EXPECT_FALSE(host->isVisible());
                EXPECT_EQ(host->windowTitle(), QStringLiteral("QRMAKER"));
            }
        EXPECT_EQ(hosts, 1);
    }
    EXPECT_EQ(CQRmakerPro::GetAppControl(), nullptr);
}

TEST(MainWindow, ToolkitButtonsSpeakJapanese)
{
    InitApplicationNames();
    if (LoadToolkitTranslations() == 0)
        GTEST_SKIP() << "Qt's Japanese translations are not installed (qt6-translations-l10n)";
    // Built after the translations are loaded, because the standard buttons take their texts when
    // they are created.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_TRUE(box.button(QDialogButtonBox::Yes)->text().contains(QStringLiteral("はい")))
        << box.button(QDialogButtonBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QDialogButtonBox::No)->text().contains(QStringLiteral("いいえ")));
    QMessageBox message(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
    // Asks only that the English word is gone, so the exact Japanese wording is left open.
    EXPECT_FALSE(message.button(QMessageBox::Cancel)->text().contains(QStringLiteral("Cancel")))
        << message.button(QMessageBox::Cancel)->text().toStdString();
}
