// The queue chosen in the print setup dialog is the one a print job goes to, with the settings
// chosen there and the media of the document's paper; printed through a private CUPS server.
#include "AppTestSupport.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"

#include "CMainFrame.h"
#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "platform/MessageBox.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintJobOptions.h"
#include "print/CPrintSetupDlg.h"
#include "print/CPrinterOptionsDlg.h"
#include "print/PrivateCupsServer.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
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
    // Chooses the queue in the print setup dialog, changing nothing else there.
    bool ChooseQueue(const QString& name)
    {
        app->modalAnswers.push_back([name](QDialog& d) {
            dynamic_cast<CPrintSetupDlg&>(d).SelectPrinter(name);
            return int(QDialog::Accepted);
        });
        return app->DoPrinterSetup() == 1;
    }
    // Prints as the user's print command does; the options the queue's filter saw.
    QStringList Print()
    {
        QFile::remove(server.Out() + "/options");
        CPrintInfo info;
        EXPECT_EQ(view->DoPrint(info), 1) << info.m_strError.toStdString();
        EXPECT_TRUE(server.WaitForJobs()) << server.Log().toStdString();
        QFile options(server.Out() + "/options");
        if (!options.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(options.readAll()).simplified().split(' ');
    }

    // The queue and the title of the server's latest job.
    static QString LastJobQueue(QString* title = nullptr)
    {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        QString queue;
        int latest = 0;
        for (int i = 0; i < count; ++i)
            if (jobs[i].id > latest) {
                latest = jobs[i].id;
                queue = QString::fromUtf8(jobs[i].dest);
                if (title)
                    *title = QString::fromUtf8(jobs[i].title);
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
    ASSERT_TRUE(ChooseQueue("plain"));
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
            if (label->text().contains(QStringLiteral("(&"))) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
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

namespace {

TEST_F(AppPrinterQueueTest, JobPrintedOnWorkersReachesTheQueueAsOnOneThread)
{
    // A plain queue, landscape, two-sided, with an option of its editor: printed on four threads,
    // the queue gets the pages, the options and the title the loop on one thread gives it.
    ASSERT_TRUE(ChooseQueue("plain"));
    QPrinter& printer = *app->GetPrinter();
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDuplex(QPrinter::DuplexLongSide);
    SetPrinterJobOptions(printer, {"MediaType", "Glossy"});
    struct Job {
        QStringList options;
        QString queue, title;
        std::vector<QImage> pages;
    };
    const auto print = [&](int threads) {
        CQuorvi3View::SetPrintThreads(threads);
        view->SetPrintCopies(3, 3);
        Job job;
        job.options = Print();
        CQuorvi3View::SetPrintThreads(0);
        // What differs from one job to the next (the file handed over is a temporary one).
        job.options.removeIf([](const QString& o) {
            return o.startsWith("document-name-supplied=") || o.startsWith("job-uuid=") ||
                o.contains("time-at-");
        });
        job.queue = LastJobQueue(&job.title);
        const QString copy = server.Out() + QStringLiteral("/job-%1.pdf").arg(threads);
        QFile::copy(server.Out() + "/job.pdf", copy);
        job.pages = pdfprint::RasterisePages(copy, 24);
        return job;
    };
    const Job one = print(1);
    const Job many = print(4);
    EXPECT_EQ(many.queue, QStringLiteral("plain"));
    EXPECT_EQ(many.title, one.title);
    EXPECT_FALSE(one.title.isEmpty());
    EXPECT_EQ(many.options, one.options);
    for (const char* option : {"MediaType=Glossy", "sides=two-sided-long-edge"})
        EXPECT_TRUE(many.options.contains(option)) << many.options.join(' ').toStdString();
    ASSERT_EQ(one.pages.size(), 3u);
    ASSERT_EQ(many.pages.size(), one.pages.size());
    for (std::size_t i = 0; i < one.pages.size(); ++i)
        EXPECT_TRUE(many.pages[i] == one.pages[i]) << "page " << i + 1;
}

TEST_F(AppPrinterQueueTest, QueueThatRefusesTheJobFailsItWithItsReason)
{
    // The queue takes no jobs: the job printed on workers fails, saying why, in place of being
    // reported as printed; the window's message gives the cause CUPS gave, as the command line
    // does.
    ASSERT_TRUE(ChooseQueue("plain"));
    QProcess reject;
    reject.start(QStandardPaths::findExecutable("cupsreject", {"/usr/sbin", "/sbin", "/usr/bin"}),
                 {"plain"});
    ASSERT_TRUE(reject.waitForFinished(3000) && reject.exitCode() == 0);
    CQuorvi3View::SetPrintThreads(4);
    CMessageBoxScript::Clear();
    CPrintInfo info;
    EXPECT_EQ(view->DoPrint(info), 0);
    CQuorvi3View::SetPrintThreads(0);
    EXPECT_TRUE(info.m_strError.startsWith(ResString(42190) + "\n"))
        << info.m_strError.toStdString();
    EXPECT_TRUE(info.m_strError.contains(QStringLiteral("\"plain\" is not accepting jobs")))
        << info.m_strError.toStdString();
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_EQ(CMessageBoxScript::History().back().text, info.m_strError);
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42190u);
}

} // namespace
