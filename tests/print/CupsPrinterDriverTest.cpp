#include "PrivateCupsServer.h"
#include "model/CPaperInfo.h"
#include "platform/CDC.h"
#include "print/CBJPrinterSetting.h"
#include "print/CCupsPrinterDriver.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintJobOptions.h"
#include "print/CPrintSetupDlg.h"
#include "print/CPrinterOptionsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

class CupsQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = server.Start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    }
    PrivateCupsServer server;
    std::shared_ptr<CCupsPrinterDriver> driver = std::make_shared<CCupsPrinterDriver>();
};

TEST_F(CupsQueueTest, DriverReadsTheQueuesOptions)
{
    const QString q = QStringLiteral("q");
    EXPECT_TRUE(CCupsPrinterDriver::QueueNames().contains(q));
    EXPECT_TRUE(driver->GetMake(q).startsWith(QLatin1String("EPSON")));
    CPrinterDriverState state;
    ASSERT_TRUE(driver->GetDefaults(q, state)) << server.Log().toStdString();
    EXPECT_EQ(state.paperCode, 9);
    EXPECT_EQ(state.source, 7);
    EXPECT_EQ(state.mediaType, 1);
    EXPECT_EQ(state.quality, 2);

    CDriverChoiceList sizes, sources, media;
    ASSERT_TRUE(driver->GetChoices(q, DriverList::PaperSize, sizes));
    ASSERT_TRUE(driver->GetChoices(q, DriverList::PaperSource, sources));
    ASSERT_TRUE(driver->GetChoices(q, DriverList::MediaType, media));
    EXPECT_TRUE(DriverChoiceListed(sizes, 43));
    EXPECT_TRUE(DriverChoiceListed(sizes, 256));
    EXPECT_EQ(DriverChoiceName(sources, 257), QStringLiteral("Roll Paper"));
    EXPECT_EQ(DriverChoiceName(sources, 4), QStringLiteral("CD Tray"));
    EXPECT_EQ(DriverChoiceName(media, 2), QStringLiteral("Photo Paper Glossy"));
    int code = 0, width = 0, length = 0;
    EXPECT_TRUE(driver->TranslatePaperNumber(q, 54, code)); // the L size
    EXPECT_TRUE(driver->GetPaperDimensions(q, code, width, length));
    EXPECT_EQ(width, 889);
    EXPECT_EQ(length, 1270);
    int minW = 0, minL = 0, maxW = 0, maxL = 0;
    ASSERT_TRUE(driver->GetUserSizeRange(q, minW, minL, maxW, maxL));
    EXPECT_EQ(maxW, 3298);
    EXPECT_TRUE(driver->Supports(q, DriverFeature::Borderless));
    EXPECT_TRUE(driver->Supports(q, DriverFeature::DiscTray));

    // The editor's list: every option the queue shows, the page region following the size.
    CDriverOptionList options;
    ASSERT_TRUE(driver->GetOptions(q, state, options));
    QStringList keywords;
    for (const auto& o : options)
        keywords << o.keyword;
    EXPECT_EQ(keywords,
              QStringList({"PageSize", "InputSlot", "MediaType", "cupsPrintQuality", "Borderless",
                           "Duplex"}));

    // Choices of another queue are dropped; the queue's own stay.
    state.options = {{"Duplex", "DuplexNoTumble"}, {"Duplex2", "x"}, {"MediaType", "Glossy"}};
    ASSERT_TRUE(driver->Validate(q, state));
    EXPECT_EQ(state.options, (std::map<QString, QString>{{"Duplex", "DuplexNoTumble"}}));
    state.options["Duplex"] = "Tumble";
    ASSERT_TRUE(driver->Validate(q, state));
    EXPECT_TRUE(state.options.empty());

    // A user size goes to CUPS as a custom page size in millimetres.
    state.paperCode = 256;
    state.width = 550;
    state.length = 910;
    ASSERT_TRUE(driver->Validate(q, state));
    const QStringList job = driver->JobOptions(q, state);
    EXPECT_EQ(job.mid(0, 2), QStringList({"PageSize", "Custom.55.0x91.0mm"}));
    state.width = 20; // under the queue's smallest width
    EXPECT_FALSE(driver->Validate(q, state));
}

TEST_F(CupsQueueTest, EditedOptionsReachThePrintedJob)
{
    CEPPrinterSetting epson(driver);
    ASSERT_TRUE(epson.AttachPrinter(QStringLiteral("q"), 0));
    // The user's choices in the option editor.
    CPrinterOptionsDlg editor(*driver, QStringLiteral("q"), epson.State());
    const std::pair<const char*, const char*> choices[] = {
        {"PageSize", "Postcard"},     {"InputSlot", "Roll"},  {"MediaType", "Glossy"},
        {"cupsPrintQuality", "High"}, {"Borderless", "True"}, {"Duplex", "DuplexNoTumble"}};
    for (const auto& [keyword, choice] : choices) {
        QComboBox* box = editor.OptionBox(QString::fromLatin1(keyword));
        ASSERT_NE(box, nullptr) << keyword;
        box->setCurrentIndex(box->findData(QString::fromLatin1(choice)));
    }
    editor.accept();
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_TRUE(epson.CopyFrom(&epson, &editor.State()));
    EXPECT_EQ(epson.State().source, 257);
    EXPECT_TRUE(epson.State().rollFlags & 4);

    // The adapter's printer context prints one page through CUPS.
    CDC* dc = epson.CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(dc->StartDoc("options"), 0);
    dc->StartPage();
    dc->Rectangle(10, 10, 200, 100);
    dc->EndPage();
    dc->EndDoc();
    epson.DeletePrinterDC(dc);
    ASSERT_TRUE(server.WaitForJobs()) << server.Log().toStdString();

    QFile options(server.Out() + "/options");
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(options.readAll()).simplified().split(' ');
    for (const auto& [keyword, choice] : choices) {
        // CUPS hands a true boolean on as the bare option name.
        const QString option = QString::fromLatin1(keyword) + '=' + QString::fromLatin1(choice);
        EXPECT_TRUE(got.contains(option) || (!strcmp(choice, "True") && got.contains(keyword)))
            << option.toStdString() << " not in " << got.join(' ').toStdString();
    }
    QFile output(server.Out() + "/job.pdf");
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_TRUE(output.read(5).startsWith("%PDF-"));
}

// A queue neither adapter takes: the user reaches its options through the setup dialog's
// properties button, and only the changed ones go with the job.
TEST_F(CupsQueueTest, PlainQueuesChangedOptionsReachThePrintedJob)
{
    const QString added = server.AddQueue("plain", "plain.ppd");
    ASSERT_TRUE(added.isEmpty()) << added.toStdString();
    CPrinterDriver::SetDefault(driver);
    QPrinter printer(QPrinter::HighResolution);
    {
        CPrintSetupDlg dlg(&printer); // lists the server's queues
        dlg.Initialise(0, 0, "", "", nullptr, nullptr);
        ASSERT_GE(dlg.m_printerBox->findText("plain"), 0);
        dlg.SelectPrinter("plain");
        ASSERT_EQ(dlg.UtilityMode(), 0);
        bool edited = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<CPrinterOptionsDlg*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            edited = true;
            editor->OptionBox("MediaType")->setCurrentIndex(1); // Glossy
            editor->OptionBox("Duplex")->setCurrentIndex(1);    // DuplexNoTumble
            editor->accept();
        });
        dlg.m_properties->click();
        ASSERT_TRUE(edited);
        // What the application does on OK.
        printer.setPrinterName(dlg.PrinterName());
        printer.setPageOrientation(QPageLayout::Portrait);
        SetPrinterJobOptions(printer, dlg.PlainJobOptions());
    }
    CPrinterDriver::SetDefault(nullptr);
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(PrinterJobOptions(printer),
              QStringList({"MediaType", "Glossy", "Duplex", "DuplexNoTumble"}));
    {
        QPainter painter(&printer);
        painter.drawRect(10, 10, 200, 100);
    }
    ASSERT_TRUE(server.WaitForJobs()) << server.Log().toStdString();
    QFile options(server.Out() + "/options");
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QStringList got = QString::fromUtf8(options.readAll()).simplified().split(' ');
    EXPECT_TRUE(got.contains("MediaType=Glossy")) << got.join(' ').toStdString();
    EXPECT_TRUE(got.contains("Duplex=DuplexNoTumble")) << got.join(' ').toStdString();
    // The queue's defaults are the queue's business: they are not sent (the page size comes
    // from the printer's page, as CUPS derives it from the media).
    for (const QString& option : got)
        EXPECT_FALSE(option.startsWith("InputSlot=") || option.startsWith("cupsPrintQuality="))
            << option.toStdString();
}

TEST(CupsPrinterDriver, UnknownQueueIsRefused)
{
    CCupsPrinterDriver driver;
    CPrinterDriverState state;
    const QString name = QStringLiteral("no-such-queue-for-tests");
    EXPECT_TRUE(driver.GetMake(name).isEmpty());
    EXPECT_FALSE(driver.GetDefaults(name, state));
    EXPECT_FALSE(driver.Validate(name, state));
}

} // namespace

namespace {

TEST_F(CupsQueueTest, CanonQueueOffersBorderlessMediaSoPhotoPaperPrintsBorderless)
{
    ASSERT_TRUE(server.AddQueue("canon", "canon.ppd").isEmpty());
    const QString canon = QStringLiteral("canon");
    CDriverChoiceList borderless, cartridges;
    ASSERT_TRUE(driver->GetChoices(canon, DriverList::BorderlessMedia, borderless));
    // Glossy (the second media type) may go to the edge; plain paper may not.
    ASSERT_EQ(borderless.size(), 1u);
    EXPECT_EQ(borderless[0].code, 2);
    EXPECT_TRUE(driver->GetChoices(canon, DriverList::Cartridge, cartridges));
    EXPECT_TRUE(cartridges.empty()); // the test queue reports no markers
    EXPECT_TRUE(driver->GetChoices("q", DriverList::BorderlessMedia, borderless));
    EXPECT_EQ(borderless.size(), 2u); // no constraints: every media type

    // The photo-paper media of the paper definition switch borderless printing on, plain not.
    static const CIntList glossy{2}, plain{1};
    for (const auto& [media, on] : {std::pair{"100", 1}, std::pair{"101", 0}}) {
        CBJPrinterSetting bj(driver);
        bj.SetMediaLookup([](int code) -> const CIntList* {
            return code == 100 ? &glossy : code == 101 ? &plain : nullptr;
        });
        ASSERT_TRUE(bj.AttachPrinter(canon, 0));
        EXPECT_EQ(bj.ApplyMediaSettings(0, media, 1), 1);
        EXPECT_EQ(bj.IsBorderlessOn(), on) << media;
        EXPECT_EQ(bj.IsPhotoPaperMode(), 0) << media; // the paper is still A4
    }
}

} // namespace
