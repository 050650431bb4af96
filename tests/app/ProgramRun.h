// Starting the program itself, as a user starts it, in the folders of a test: the programs a
// test starts keep their settings, card records and runtime folder (where running programs
// find each other) in the test's folders, which the test process uses as well. The runtime
// folder is one for sockets (tests/SocketFolder.h), so that the program's socket fits in it.
#pragma once

#include "SocketFolder.h"
#include "TestFolders.h"
#include "TestTime.h"
#include "quorvi_test_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>

class ProgramTestFolders : public ScopedTestFolders {
public:
    ProgramTestFolders()
    {
        // Where a started program finds its settings file.
        CProfile::SetFileName(Path(QStringLiteral("config/TOVAN SYSTEMS/カルセトニア３.ini")));
    }

    // The runtime folder of the programs the test starts (mode 0700).
    QString Runtime() const { return m_runtime.Path(); }
    // Empty when the program's socket fits in the runtime folder, else why it does not.
    QString WhyNoRoomForTheSocket() const
    {
        return m_runtime.WhyNoRoomFor(QStringLiteral("quorvi3-offscreen.socket"));
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("config")));
        env.insert(QStringLiteral("QUORVI_USER_DIR"), Path(QStringLiteral("user")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private:
    ScopedSocketFolder m_runtime;
};

// The program, started and not yet waited for.
inline std::unique_ptr<QProcess> StartProgram(const QProcessEnvironment& env,
                                              const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProgram(QStringLiteral(QUORVI3_PROGRAM));
    p->setArguments(args);
    p->start();
    p->waitForStarted(testtime::Ms(10000));
    return p;
}

inline std::unique_ptr<QProcess> StartProgram(const ProgramTestFolders& folders,
                                              const QStringList& args)
{
    return StartProgram(folders.Environment(), args);
}

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    std::string err;
    qint64 ms = 0;
};

// Waits for a started program; the test's own events are handled meanwhile (it may be the
// program the started one talks to). The bound is one of this build (tests/TestTime.h).
inline ProgramRun WaitForProgram(QProcess& p, int timeoutMs = testtime::Ms(60000))
{
    ProgramRun run;
    timeoutMs = testtime::Left(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        p.waitForFinished(10);
    }
    run.ms = clock.elapsed();
    run.finished = p.state() == QProcess::NotRunning;
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.err = QString::fromUtf8(p.readAllStandardError()).toStdString();
    return run;
}

// The page count of a PDF file (pdfinfo), -1 when it cannot be read.
inline int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(testtime::Left(testtime::Ms(150000))) || p.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline ProgramRun RunProgram(const ProgramTestFolders& folders, const QStringList& args,
                             int timeoutMs = testtime::Ms(60000))
{
    auto p = StartProgram(folders, args);
    return WaitForProgram(*p, timeoutMs);
}

// How long a start of the program takes here and now when it waits for nothing: a print of a
// card that is not there, which ends as soon as the program is up (the longer of two). A busy
// machine or a sanitizer stretches every start alike: a test that shows a start did not wait
// compares it with this rather than with a fixed time.
inline qint64 BareStartMs(const ProgramTestFolders& folders)
{
    const QStringList args = {QStringLiteral("/pt"), folders.Path(QStringLiteral("none.3zk")),
                              folders.Path(QStringLiteral("none.pdf"))};
    qint64 longest = 0;
    for (int i = 0; i < 2; ++i)
        longest = std::max(longest, RunProgram(folders, args).ms);
    return longest;
}

// Waits until a condition holds, handling events meanwhile; whether it came to hold. What
// comes at all comes within seconds, even on a busy machine; the limit (a minute of the
// ordinary build) only ends a wait for something that never comes.
template <class Condition>
bool WaitUntil(Condition condition, int timeoutMs = testtime::Ms(60000))
{
    timeoutMs = testtime::Left(timeoutMs);
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}
