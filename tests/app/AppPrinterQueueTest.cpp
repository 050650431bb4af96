// The queue chosen in the print setup dialog is the one a print job goes to, with the settings
// chosen there and the media of the document's paper; printed through a private CUPS server.
#include "AppTestSupport.h"
#include "SheetTestSupport.h"

#include "CMainFrame.h"
#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintSetupDlg.h"
#include "print/CPrinterOptionsDlg.h"
#include "print/PrivateCupsServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using sheettest::Block;
using sheettest::SetFixedPaper;

class AppPrinterQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = server.Start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
        ASSERT_TRUE(server.AddQueue("photo", "test.ppd").isEmpty());
        ASSERT_TRUE(server.AddQueue("plain", "plain.ppd").isEmpty());
        ASSERT_TRUE(server.SetDefaultQueue("q")); // the system's default: another EPSON queue
        // Media code 100 is the queue's second media type (Photo Paper Glossy).
        WriteFile(folders.UseProgramDir() + "/MEDIADATA.DAI", "ID = 1.0\r\n100 = 2\r\n");
        app = std::make_unique<ScriptedApp>();
        app->m_mediaList.Load();
        app->EnsureMainFrame();
        CQuorvi3Doc* doc = app->GetDocument();
        SetFixedPaper(*doc, 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)});
        view = app->GetMainFrame()->GetCanvasView();
        view->OnInitialUpdate();
        view->SetPaperCheck(0);
    }
    // Prints as the user's print command does; the options the queue's filter saw.
    QStringList Print()
    {
        QFile::remove(server.Out() + "/options");
        CPrintInfo info;
        EXPECT_EQ(view->DoPrint(info), 1) << info.m_strError.toStdString();
        EXPECT_TRUE(server.WaitForJobs(5000)) << server.Log().toStdString();
        QFile options(server.Out() + "/options");
        if (!options.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(options.readAll()).simplified().split(' ');
    }

    // The queue of the server's latest job.
    static QString LastJobQueue()
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        QString queue;
        int latest = 0;
        for (int i = 0; i < count; ++i)
            if (jobs[i].id > latest) {
                latest = jobs[i].id;
                queue = QString::fromUtf8(jobs[i].dest);
            }
        cupsFreeJobs(std::max(count, 0), jobs);
        return queue;
    }

    ScopedTestFolders folders;
    PrivateCupsServer server;
    std::unique_ptr<ScriptedApp> app;
    CQuorvi3View* view = nullptr;
};

TEST_F(AppPrinterQueueTest, ChosenQueueAndItsSettingsReachTheJob)
{
    // Nothing chosen yet: the adapter takes the system's default queue.
    app->SetupPrinterUtility();
    EXPECT_EQ(app->m_nUtilityMode, CQuorvi3App::kUtilityEpson);
    EXPECT_EQ(app->GetEpson()->PrinterName(), QStringLiteral("q"));

    // Print setup: the other EPSON queue, the fine mode and two-sided printing.
    app->modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
        dlg.SelectPrinter("photo");
        EXPECT_EQ(dlg.UtilityMode(), int(CPrintSetupDlg::kModeEpson));
        EXPECT_TRUE(dlg.m_quality->isEnabled());
        dlg.m_quality->setCurrentText(QStringLiteral("きれい"));
        QTimer::singleShot(0, [] {
            auto* editor = qobject_cast<CPrinterOptionsDlg*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            if (QComboBox* duplex = editor->OptionBox("Duplex"))
                duplex->setCurrentIndex(duplex->findData(QStringLiteral("DuplexNoTumble")));
            editor->accept();
        });
        dlg.m_properties->click();
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(app->DoPrinterSetup(), 1);
    ASSERT_EQ(app->GetPrinter()->printerName(), QStringLiteral("photo"));

    // The paper changes to a glossy one: its media join the settings chosen in the dialog.
    app->GetDocument()->GetPaper().m_EpsonMedia.assign({100});
    app->SetupPrinterUtility();
    const QStringList got = Print();
    EXPECT_EQ(LastJobQueue(), QStringLiteral("photo"));
    EXPECT_EQ(app->m_nUtilityMode, CQuorvi3App::kUtilityEpson);
    EXPECT_EQ(app->GetEpson()->PrinterName(), QStringLiteral("photo"));
    for (const char* option :
         {"cupsPrintQuality=High", "Duplex=DuplexNoTumble", "MediaType=Glossy"})
        EXPECT_TRUE(got.contains(option)) << option << " not in " << got.join(' ').toStdString();
}

TEST_F(AppPrinterQueueTest, PlainQueueTakesNoAdapter)
{
    app->modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
        dlg.SelectPrinter("plain");
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(app->DoPrinterSetup(), 1);
    const QStringList got = Print();
    EXPECT_EQ(app->m_nUtilityMode, CQuorvi3App::kUtilityNone);
    EXPECT_FALSE(app->GetEpson()->IsAttached());
    EXPECT_EQ(LastJobQueue(), QStringLiteral("plain"));
    EXPECT_FALSE(got.isEmpty());
    // The queue's own defaults: nothing of the EPSON queue's settings.
    EXPECT_FALSE(got.contains("MediaType=Glossy")) << got.join(' ').toStdString();
}

} // namespace

namespace {

TEST_F(AppPrinterQueueTest, PlainQueuesSizeSourceAndDescriptionReachTheJob)
{
    app->modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
        dlg.SelectPrinter("plain");
        // What the dialog says of the queue, and its labels name the boxes they stand for.
        const auto texts = [&] {
            QStringList out;
            for (QLabel* label : dlg.findChildren<QLabel*>())
                out << label->text();
            return out;
        }();
        EXPECT_TRUE(texts.contains(QStringLiteral("待機中"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Generic Test Photo")))
            << texts.join('|').toStdString();
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("(&")))
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        EXPECT_TRUE(dlg.m_stdSize->isVisible() || !dlg.isVisible());
        const int postcard = dlg.m_stdSize->findText(QStringLiteral("Postcard"), Qt::MatchContains);
        EXPECT_GE(postcard, 0);
        dlg.m_stdSize->setCurrentIndex(postcard);
        const int roll = dlg.m_stdSource->findText(QStringLiteral("Roll Paper"));
        EXPECT_GE(roll, 0);
        dlg.m_stdSource->setCurrentIndex(roll);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(app->DoPrinterSetup(), 1);
    const QSizeF size = app->GetPrinter()->pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(size.width(), 100, 1);
    EXPECT_NEAR(size.height(), 148, 1);
    const QStringList got = Print();
    EXPECT_TRUE(got.contains("InputSlot=Roll")) << got.join(' ').toStdString();
}

} // namespace
