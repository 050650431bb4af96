#include "platform/CDC.h"
#include "print/CCupsPrinterDriver.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintJobOptions.h"
#include "print/CPrintSetupDlg.h"
#include "print/CPrinterOptionsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// A queue's description with the options the EPSON adapter works with; its filter hands the PDF
// through unchanged and writes the job's options beside the output.
const char* const kTestPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TESTQ.PPD"
*Manufacturer: "EPSON"
*Product: "(Test Photo)"
*ModelName: "EPSON Test Photo"
*ShortNickName: "EPSON Test Photo"
*NickName: "EPSON Test Photo"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 @FILTER@"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Postcard/Postcard: "<</PageSize[283 420]>>setpagedevice"
*PageSize L/L 89x127mm: "<</PageSize[252 360]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Postcard/Postcard: "<</PageSize[283 420]>>setpagedevice"
*PageRegion L/L 89x127mm: "<</PageSize[252 360]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "8 8 587 834"
*ImageableArea Postcard/Postcard: "8 8 275 412"
*ImageableArea L/L 89x127mm: "0 0 252 360"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Postcard/Postcard: "283 420"
*PaperDimension L/L 89x127mm: "252 360"
*VariablePaperSize: True
*MaxMediaWidth: "935"
*MaxMediaHeight: "1369"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 100 935
*ParamCustomPageSize Height: 2 points 100 1369
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Sheet Feeder: ""
*InputSlot Roll/Roll Paper: ""
*InputSlot CDTray/CD Tray: ""
*CloseUI: *InputSlot
*OpenUI *MediaType/Media Type: PickOne
*OrderDependency: 30 AnySetup *MediaType
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: ""
*MediaType Glossy/Photo Paper Glossy: ""
*CloseUI: *MediaType
*OpenUI *cupsPrintQuality/Print Quality: PickOne
*OrderDependency: 40 AnySetup *cupsPrintQuality
*DefaultcupsPrintQuality: Normal
*cupsPrintQuality Draft/Draft: ""
*cupsPrintQuality Normal/Normal: ""
*cupsPrintQuality High/High: ""
*CloseUI: *cupsPrintQuality
*OpenUI *Borderless/Borderless: Boolean
*OrderDependency: 50 AnySetup *Borderless
*DefaultBorderless: False
*Borderless True/On: ""
*Borderless False/Off: ""
*CloseUI: *Borderless
*OpenUI *Duplex/Two-Sided: PickOne
*OrderDependency: 60 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: ""
*Duplex DuplexNoTumble/Long Edge: ""
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(001.004)" Standard ROM
)PPD";

bool WriteFile(const QString& path, const QByteArray& data, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
        file.setPermissions(permissions);
}

// A CUPS server of the test's own: cupsd in the foreground with its configuration, spool and
// socket in a temporary folder, one queue "q" printing into a file there. libcups (ours and
// Qt's) talks to it until the server is destroyed, which stops the daemon.
class PrivateCupsServer {
public:
    PrivateCupsServer() = default;
    ~PrivateCupsServer() { Stop(); }
    PrivateCupsServer(const PrivateCupsServer&) = delete;
    PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

    // Empty when the server runs with its queue, else why it does not.
    QString Start()
    {
        const QStringList sbin = {"/usr/sbin", "/sbin", "/usr/bin"};
        const QString cupsd = QStandardPaths::findExecutable("cupsd", sbin);
        m_lpadmin = QStandardPaths::findExecutable("lpadmin", sbin);
        if (cupsd.isEmpty() || m_lpadmin.isEmpty())
            return "cupsd or lpadmin is not installed (Debian packages cups-daemon, cups-client)";
        if (!m_dir.isValid())
            return "no temporary folder";
        const QString root = m_dir.path();
        // The daemon's filters may run as another user: they pass through the folders and write
        // into out/.
        QFile::setPermissions(root,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::ExeOther);
        for (const char* sub : {"spool", "cache", "log", "bin"})
            QDir(root).mkdir(sub);
        QDir(root).mkdir("out");
        QFile::setPermissions(root + "/out", QFile::Permissions(0x7777));
        m_socket = root + "/cups.sock";
        m_out = root + "/out";

        const auto rx = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        const auto r = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        const QString filter = root + "/bin/passthrough";
        QByteArray conf = "Listen " + m_socket.toUtf8() +
            "\nBrowsing No\nWebInterface No\nLogLevel warn\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
            "</Policy>\n";
        QByteArray files = "ServerRoot " + root.toUtf8() + "\nRequestRoot " + root.toUtf8() +
            "/spool\nTempDir " + root.toUtf8() + "/spool\nCacheDir " + root.toUtf8() +
            "/cache\nStateDir " + root.toUtf8() + "/cache\nErrorLog " + root.toUtf8() +
            "/log/error_log\nAccessLog " + root.toUtf8() + "/log/access_log\nPageLog " +
            root.toUtf8() + "/log/page_log\nPrintcap " + root.toUtf8() +
            "/printcap\nFileDevice Yes\n";
        if (geteuid() != 0) {
            // Not root: the daemon and its filters run as the test's user.
            if (const passwd* pw = getpwuid(geteuid()))
                files += QByteArray("User ") + pw->pw_name + "\n";
            if (const group* gr = getgrgid(getegid()))
                files += QByteArray("Group ") + gr->gr_name + "\n";
        }
        QByteArray ppd(kTestPpd);
        ppd.replace("@FILTER@", filter.toUtf8());
        const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$5\" > '" + m_out.toUtf8() +
            "/options'\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\n"
            "exec cat\n";
        if (!WriteFile(root + "/cupsd.conf", conf, r) ||
            !WriteFile(root + "/cups-files.conf", files, r) ||
            !WriteFile(root + "/test.ppd", ppd, r) ||
            !WriteFile(root + "/plain.ppd", QByteArray(ppd).replace("EPSON", "Generic"), r) ||
            !WriteFile(filter, script, rx))
            return "cannot write the server's files";

        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(cupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        if (!m_daemon.waitForStarted(3000))
            return "cupsd does not start: " + m_daemon.errorString();

        // The queue, once the daemon listens.
        QString lastError;
        int attempts = 0;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && attempts < 3) {
            if (m_daemon.state() != QProcess::Running)
                return "cupsd stopped: " + QString::fromLocal8Bit(m_daemon.readAll()) + Log();
            if (QFile::exists(m_socket)) {
                lastError = AddQueue("q", "test.ppd");
                if (lastError.isEmpty())
                    break;
                ++attempts;
            }
            QThread::msleep(50);
        }
        if (deadline.hasExpired() || attempts == 3)
            return "the queue cannot be made: " + lastError + Log();
        m_previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", m_socket.toUtf8());
        cupsSetServer(m_socket.toUtf8().constData());
        m_serving = true;
        return {};
    }

    // Adds a queue printing into out/job.pdf, described by one of the server's files (test.ppd,
    // or plain.ppd for a maker neither adapter takes). Empty, or lpadmin's complaint.
    QString AddQueue(const QString& name, const QString& ppd)
    {
        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(m_lpadmin,
                    {"-h", m_socket, "-p", name, "-E", "-v", "file://" + m_out + "/job.pdf", "-P",
                     m_dir.path() + "/" + ppd});
        if (admin.waitForFinished(3000) && admin.exitStatus() == QProcess::NormalExit &&
            admin.exitCode() == 0)
            return {};
        return QString::fromLocal8Bit(admin.readAll()) + " ";
    }

    void Stop()
    {
        if (m_serving) {
            cupsSetServer(nullptr);
            if (m_previousServer.isNull())
                qunsetenv("CUPS_SERVER");
            else
                qputenv("CUPS_SERVER", m_previousServer);
            m_serving = false;
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(1000);
            }
        }
    }

    // Waits for the queue's jobs to be done; false after the timeout.
    bool WaitForJobs(int milliseconds) const
    {
        const QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            cups_job_t* jobs = nullptr;
            const int active =
                cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(std::max(active, 0), jobs);
            if (active == 0 && QFile::exists(m_out + "/options"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QString Out() const { return m_out; }
    QString Log() const
    {
        QFile log(m_dir.path() + "/log/error_log");
        return log.open(QIODevice::ReadOnly) ? "\n" + QString::fromLocal8Bit(log.readAll())
                                             : QString();
    }

private:
    // A plain ASCII path: the queue's file address takes no other.
    QTemporaryDir m_dir{QDir::tempPath() + "/cupsq-XXXXXX"};
    QProcess m_daemon;
    QString m_socket, m_out, m_lpadmin;
    QByteArray m_previousServer;
    bool m_serving = false;
};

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
    ASSERT_TRUE(server.WaitForJobs(5000)) << server.Log().toStdString();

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
    ASSERT_TRUE(server.WaitForJobs(5000)) << server.Log().toStdString();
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
