// A card of every kind of part, bound to card records, printed by `quorvi3 /pt` in a process of
// its own where nothing was drawn before (so that every table, cache and font list the drawing
// needs is made while the print workers draw), through bands and directly. The process ends well
// and its PDF holds every sheet; built with ThreadSanitizer (make tsan), the process stops at the
// first race it sees (halt_on_error), and its report fails the test.
#include "EveryPartCard.h"
#include "ProgramRun.h"
#include "TestTime.h"

#include "graphics/StorableClasses.h"
#include "platform/Profile.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <string>

TEST(PrintEveryPart, FreshProcessPrintsEveryKindOfPartOnEveryCoreInBothModes)
{
    ProgramTestFolders folders;
    RegisterStorableClasses();
    // 40 persons: four sheets, a worker each.
    const QString card = everypart::MakeEveryPartCard(folders.Path(QStringLiteral(".")), 40);
    ASSERT_FALSE(card.isEmpty());
    // Twice in each mode: whether two workers meet at a table still being made depends on
    // their timing.
    for (const int direct : {0, 1, 0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "through bands");
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        const QString pdf =
            folders.Path(direct ? QStringLiteral("direct.pdf") : QStringLiteral("bands.pdf"));
        QFile::remove(pdf);
        const ProgramRun run =
            RunProgram(folders, {QStringLiteral("/pt"), card, pdf}, testtime::Ms(280000));
        ASSERT_TRUE(run.finished) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(everypart::ReportsAFault(run.err)) << run.err;
        EXPECT_EQ(PdfPages(pdf), 4) << run.err;
    }
}
