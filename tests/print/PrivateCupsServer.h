// A CUPS server of a test's own (cupsd in a temporary folder) with queues described by a small
// EPSON-like PPD, printing through a backend of the server's own that writes each job's options
// beside its output.
#pragma once

#include "SocketFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

// A queue's description with the options the EPSON adapter works with. It takes PDF as it is,
// with no filter: the job goes straight to the queue's backend.
inline const char* const kCupsTestPpd = R"PPD(*PPD-Adobe: "4.3"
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
*cupsFilter: "application/pdf 0 -"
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

// How long the server, lpadmin and a job may take: they end as soon as they are done, so the
// bound only stops a test that would otherwise wait for good, and a busy machine never meets it.
constexpr int kCupsWait = 60000;

inline bool WriteCupsServerFile(const QString& path, const QByteArray& data,
                                QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
        file.setPermissions(permissions);
}

// The test queue as a Canon printer whose plain paper cannot be printed borderless.
inline QByteArray CanonPpd(QByteArray ppd)
{
    ppd.replace("EPSON", "Canon");
    ppd.replace("*DefaultFont:",
                "*UIConstraints: *Borderless True *MediaType Plain\n"
                "*UIConstraints: *MediaType Plain *Borderless True\n"
                "*DefaultFont:");
    return ppd;
}

// Where this system keeps CUPS's own programs (daemon/cups-exec and the like); empty when none.
inline QString SystemCupsServerBin()
{
    for (const char* folder : {"/usr/lib/cups", "/usr/libexec/cups"})
        if (QFileInfo(QString::fromLatin1(folder) + "/daemon/cups-exec").isExecutable())
            return QString::fromLatin1(folder);
    return {};
}

// A CUPS server of the test's own: cupsd in the foreground with its configuration, spool and
// socket in a temporary folder, one queue "q" printing into a file there. libcups (ours and
// Qt's) talks to it until the server is destroyed, which stops the daemon.
//
// The folder may be one that only its owner may enter (as a per-user temporary folder is), so
// nothing of a job runs as another user: a daemon started by root runs filters as "lp" (and
// refuses to run them as root), so the queues have no filter, and the daemon's programs are the
// system's but for its one backend, the test's own, that only its owner may run, which the daemon
// then runs as that owner (as root when the test runs as root).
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
        const QString serverBin = SystemCupsServerBin();
        if (cupsd.isEmpty() || m_lpadmin.isEmpty() || serverBin.isEmpty())
            return "cupsd or lpadmin is not installed (Debian packages cups-daemon, cups-client)";
        if (!m_dir.isValid())
            return "no temporary folder";
        const QString root = m_dir.path();
        for (const char* sub : {"spool", "cache", "log", "out", "bin", "bin/backend"})
            QDir(root).mkdir(sub);
        const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QFile::setPermissions(root + "/bin", owner);
        QFile::setPermissions(root + "/bin/backend", owner);
        for (const QFileInfo& entry :
             QDir(serverBin).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (entry.fileName() != "backend" &&
                !QFile::link(entry.filePath(), root + "/bin/" + entry.fileName()))
                return "cannot link the server's programs";
        // The socket in a short folder of its own: a socket's path holds little more than a
        // hundred bytes. Too long a path is a fault of the test's folders, not a missing server.
        m_socket = m_sockets.FilePath("cups.sock");
        if (const QString why = m_sockets.WhyNoRoomFor("cups.sock"); !why.isEmpty()) {
            ADD_FAILURE() << why.toStdString();
            return why;
        }
        m_out = root + "/out";

        const auto r = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QByteArray conf = "Listen " + m_socket.toUtf8() +
            "\nBrowsing No\nWebInterface No\nLogLevel warn\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
            "</Policy>\n";
        QByteArray files = "ServerRoot " + root.toUtf8() + "\nServerBin " + root.toUtf8() +
            "/bin\nRequestRoot " + root.toUtf8() + "/spool\nTempDir " + root.toUtf8() +
            "/spool\nCacheDir " + root.toUtf8() + "/cache\nStateDir " + root.toUtf8() +
            "/cache\nErrorLog " + root.toUtf8() + "/log/error_log\nAccessLog " + root.toUtf8() +
            "/log/access_log\nPageLog " + root.toUtf8() + "/log/page_log\nPrintcap " +
            root.toUtf8() + "/printcap\n";
        if (geteuid() != 0) {
            // Not root: the daemon and its backend run as the test's user.
            if (const passwd* pw = getpwuid(geteuid()))
                files += QByteArray("User ") + pw->pw_name + "\n";
            if (const group* gr = getgrgid(getegid()))
                files += QByteArray("Group ") + gr->gr_name + "\n";
        }
        // The backend "testout": the job (a file named on the command line, or its input) into
        // out/ under the name the queue's device gives, then the job's options into out/options
        // once the job is all there.
        QByteArray out = m_out.toUtf8();
        out.replace("'", "'\\''");
        const QByteArray backend = "#!/bin/sh\n[ $# -ge 5 ] || exit 0\nout='" + out +
            "'\nprintf '%s\\n' \"$5\" > \"$out/options.part\" || exit 1\n"
            "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out/${DEVICE_URI#testout:/}\" "
            "|| exit 1\nexec mv \"$out/options.part\" \"$out/options\"\n";
        const QByteArray ppd(kCupsTestPpd);
        if (!WriteCupsServerFile(root + "/cupsd.conf", conf, r) ||
            !WriteCupsServerFile(root + "/cups-files.conf", files, r) ||
            !WriteCupsServerFile(root + "/test.ppd", ppd, r) ||
            !WriteCupsServerFile(root + "/plain.ppd", QByteArray(ppd).replace("EPSON", "Generic"),
                                 r) ||
            !WriteCupsServerFile(root + "/canon.ppd", CanonPpd(ppd), r) ||
            !WriteCupsServerFile(root + "/bin/backend/testout", backend, owner))
            return "cannot write the server's files";

        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(cupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
        if (!m_daemon.waitForStarted(kCupsWait))
            return "cupsd does not start: " + m_daemon.errorString();

        // The queue, once the daemon listens.
        QString lastError;
        int attempts = 0;
        const QDeadlineTimer deadline(kCupsWait);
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
    // canon.ppd for the Canon adapter, or plain.ppd for a maker neither adapter takes). Empty,
    // or lpadmin's complaint.
    QString AddQueue(const QString& name, const QString& ppd)
    {
        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(m_lpadmin,
                    {"-h", m_socket, "-p", name, "-E", "-v", "testout:/job.pdf", "-P",
                     m_dir.path() + "/" + ppd});
        if (admin.waitForFinished(kCupsWait) && admin.exitStatus() == QProcess::NormalExit &&
            admin.exitCode() == 0)
            return {};
        return QString::fromLocal8Bit(admin.readAll()) + " ";
    }

    // Makes a queue the server's default; false when lpadmin refuses.
    bool SetDefaultQueue(const QString& name)
    {
        QProcess admin;
        admin.start(m_lpadmin, {"-h", m_socket, "-d", name});
        return admin.waitForFinished(kCupsWait) && admin.exitStatus() == QProcess::NormalExit &&
            admin.exitCode() == 0;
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

    // Waits for the queue's jobs to be done; false when they are not done within kCupsWait.
    bool WaitForJobs() const
    {
        const QDeadlineTimer deadline(kCupsWait);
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
    QTemporaryDir m_dir{QDir::tempPath() + "/cupsq-XXXXXX"};
    ScopedSocketFolder m_sockets;
    QProcess m_daemon;
    QString m_socket, m_out, m_lpadmin;
    QByteArray m_previousServer;
    bool m_serving = false;
};
