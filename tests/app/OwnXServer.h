// Tests of the X clipboard, where other programs own what is pasted: the part of a test that
// runs the program's window runs in a second process of the same test program (a probe), on an
// X server of its own (Xvfb), with xclip as the other program. The probe's tests skip anywhere
// else (InProbe); the test that starts them (RunProbe) skips where no X server can be had, and
// passes when they pass (ExpectPassed).
#pragma once

#include "TestTime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ownx {

// The variable that marks a probe's process.
constexpr const char* kProbeVariable = "QUORVI_X_PASTE_PROBE";

// The time ctest gives a test of this build (tests/TestTime.h); every wait of a test with probes
// is taken from it. The probes of one test, the X server's start included, are given kProbesMs of
// it, the rest being for the test's own steps before and after; a probe waits for any one step
// (another probe's, or its own window's) at most kStepMs, and ends within kProbesMs when one
// never comes.
constexpr int kTestMs = testtime::Ms(300000);
constexpr int kProbesMs = kTestMs - testtime::Ms(30000);
constexpr int kStepMs = kProbesMs - testtime::Ms(30000);

inline bool InProbe()
{
    return qEnvironmentVariableIsSet(kProbeVariable);
}

// xclip started as the other program that owns the clipboard with file as the given type,
// until another owner comes; false when it does not start.
inline bool OfferFile(QProcess& xclip, const QString& type, const QString& file)
{
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                 QStringLiteral("clipboard"), QStringLiteral("-t"), type, QStringLiteral("-i"),
                 file});
    return xclip.waitForStarted(60000);
}

struct ProbeRun {
    QString skipped; // why it did not run (no Xvfb or xclip, no server); empty when it ran
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs the tests filter of this test program on an X server of its own, the environment of the
// test with env added; waits for the server and them up to timeoutMs (a bound of this build,
// tests/TestTime.h).
inline ProbeRun RunProbe(const QString& filter, const QProcessEnvironment& env = {},
                         int timeoutMs = testtime::Ms(60000));

// Runs each of filters in a process of its own at the same time, all on one X server of their
// own (as copies of the program started side by side), each with env added; waits for the server
// and all of them up to timeoutMs.
inline std::vector<ProbeRun> RunProbes(const QStringList& filters,
                                       const QProcessEnvironment& env = {},
                                       int timeoutMs = testtime::Ms(60000))
{
    std::vector<ProbeRun> runs(std::size_t(filters.size()));
    const auto skipAll = [&](const QString& why) {
        for (ProbeRun& run : runs)
            run.skipped = why;
        return runs;
    };
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        return skipAll(QStringLiteral("needs Xvfb and xclip"));
    // The server writes its display number when it is ready (a busy machine may take a while).
    // It takes requests of at most 4 MB: a copy of the program that owns the clipboard hands a
    // large answer over in pieces of that size, and gives up when one is not taken within 5 s
    // (as the toolkit does), which a piece of 16 MB (the usual largest) can take on a busy
    // machine.
    const QDeadlineTimer deadline(testtime::Left(timeoutMs));
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-maxbigreqsize"), QStringLiteral("4")});
    QByteArray number;
    if (server.waitForStarted(int(deadline.remainingTime())))
        while (!number.contains('\n') && server.waitForReadyRead(int(deadline.remainingTime())))
            number += server.readAllStandardOutput();
    if (!number.contains('\n')) {
        server.kill();
        server.waitForFinished(5000);
        return skipAll(QStringLiteral("no X server could be started: ") +
                       QString::fromLocal8Bit(server.readAllStandardError()));
    }

    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    all.insert(QStringLiteral("DISPLAY"),
               QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    all.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    std::vector<std::unique_ptr<QProcess>> probes;
    for (const QString& filter : filters) {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessEnvironment(all);
        probe->setProcessChannelMode(QProcess::MergedChannels);
        probe->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=") + filter});
        probe->waitForStarted(60000);
        probes.push_back(std::move(probe));
    }
    // Their output is read as it comes (a probe that filled its pipe would stop).
    const auto running = [&] {
        return std::any_of(probes.begin(), probes.end(), [](const auto& probe) {
            return probe->state() != QProcess::NotRunning;
        });
    };
    // One that failed (or was stopped by a sanitizer) ends them all: the others may wait for a
    // step of its that never comes.
    const auto failed = [&] {
        return std::any_of(probes.begin(), probes.end(), [](const auto& probe) {
            return probe->state() == QProcess::NotRunning &&
                (probe->exitStatus() != QProcess::NormalExit || probe->exitCode() != 0);
        });
    };
    while (running() && !failed() && !deadline.hasExpired())
        for (std::size_t i = 0; i < probes.size(); ++i) {
            probes[i]->waitForFinished(100);
            runs[i].output += QString::fromUtf8(probes[i]->readAll());
        }
    for (std::size_t i = 0; i < probes.size(); ++i) {
        QProcess& probe = *probes[i];
        ProbeRun& run = runs[i];
        run.finished = probe.state() == QProcess::NotRunning;
        if (!run.finished) {
            probe.kill();
            probe.waitForFinished(5000);
        }
        run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
        run.output += QString::fromUtf8(probe.readAll());
    }
    server.terminate();
    server.waitForFinished(5000);
    return runs;
}

inline ProbeRun RunProbe(const QString& filter, const QProcessEnvironment& env, int timeoutMs)
{
    return RunProbes({filter}, env, timeoutMs).front();
}

// Fails the calling test unless the probe ran to its end and its count tests passed.
inline void ExpectPassed(const ProbeRun& run, int count)
{
    const std::string output = run.output.toStdString();
    EXPECT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("[  PASSED  ] %1 test%2").arg(count).arg(count == 1 ? "" : "s")))
        << output;
}

} // namespace ownx
