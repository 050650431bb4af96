// The same jobs printed by `quorvi3 /pt` in one fresh process after another, through bands and
// directly: the card of every kind of part, and a name-aligned card of a thousand persons (also
// by `/p` on a queue of a CUPS server of the test's own). No process crashes or fails, and each
// PDF holds every sheet. A few runs here; bench/fresh-prints.sh
// runs a hundred of each (QUORVI_FRESH_RUNS) and reports the counts.
#include "EveryPartCard.h"
#include "ProgramRun.h"
#include "TestTime.h"

#include "graphics/StorableClasses.h"
#include "platform/Profile.h"
#include "print/PrivateCupsServer.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int RunsPerMode()
{
    const int set = qEnvironmentVariableIntValue("QUORVI_FRESH_RUNS");
    return set > 0 ? set : 3;
}

// Prints card `runs` times in each mode, each time in a fresh process; reports and checks the
// counts of crashes (a signal, or a fault the C library or a sanitizer reports) and of other
// failures (an exit code, a PDF short of sheets). With a server, each run prints by /p on its
// default queue, and the job the queue receives is counted.
void PrintAgainAndAgain(const ProgramTestFolders& folders, const QString& card, int sheets,
                        const char* name, const PrivateCupsServer* server = nullptr)
{
    const int runs = RunsPerMode();
    for (const int direct : {0, 1}) {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        const char* mode = direct ? "directly" : "through bands";
        int crashed = 0, failed = 0;
        std::string first;
        for (int i = 0; i < runs; ++i) {
            const QString pdf = server ? server->Out() + QStringLiteral("/job.pdf")
                                       : folders.Path(QStringLiteral("out.pdf"));
            QFile::remove(pdf);
            if (server)
                QFile::remove(server->Out() + QStringLiteral("/options"));
            const ProgramRun run = server
                ? RunProgram(folders, {QStringLiteral("/p"), card}, testtime::Ms(280000))
                : RunProgram(folders, {QStringLiteral("/pt"), card, pdf}, testtime::Ms(280000));
            if (server && run.finished && run.exitCode == 0)
                server->WaitForJobs();
            const bool crash = !run.finished || run.exitCode < 0 || run.exitCode == 134 ||
                run.exitCode == 139 || everypart::ReportsAFault(run.err);
            const bool fail = !crash && (run.exitCode != 0 || PdfPages(pdf) != sheets);
            crashed += crash;
            failed += fail;
            if ((crash || fail) && first.empty())
                first = "exit " + std::to_string(run.exitCode) + ": " + run.err;
        }
        std::printf("%s, %s: %d runs, %d crashed, %d failed\n", name, mode, runs, crashed, failed);
        std::fflush(stdout);
        EXPECT_EQ(crashed, 0) << name << ", " << mode << "; the first: " << first;
        EXPECT_EQ(failed, 0) << name << ", " << mode << "; the first: " << first;
    }
}

} // namespace

TEST(FreshProcessJobs, CardOfEveryPartNeverCrashes)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    const QString card = everypart::MakeEveryPartCard(folders.Path(QStringLiteral(".")), 40);
    ASSERT_FALSE(card.isEmpty());
    PrintAgainAndAgain(folders, card, 4, "every part, 40 persons");
}

TEST(FreshProcessJobs, NameAlignedCardOfAThousandPersonsNeverCrashes)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    ASSERT_TRUE(everypart::SavePersons(1000, {}));
    const QString card = folders.Path(QStringLiteral("names.3zk"));
    ASSERT_TRUE(everypart::SaveNameCard(card));
    PrintAgainAndAgain(folders, card, 100, "aligned names, 1000 persons");
}

TEST(FreshProcessJobs, NameAlignedCardOfAThousandPersonsOnAQueueNeverCrashes)
{
    ProgramTestFolders folders;
    PrivateCupsServer server;
    const QString why = server.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    ASSERT_TRUE(server.AddQueue("plain", "plain.ppd").isEmpty());
    ASSERT_TRUE(server.SetDefaultQueue("plain"));
    RegisterStorableClasses();
    ASSERT_TRUE(everypart::SavePersons(1000, {}));
    const QString card = folders.Path(QStringLiteral("names.3zk"));
    ASSERT_TRUE(everypart::SaveNameCard(card));
    PrintAgainAndAgain(folders, card, 100, "aligned names, 1000 persons, /p", &server);
}
