// Every file the model saves (card records, paper twins, user paper files, list caches) keeps
// its old contents and reports failure when the save breaks down just before the new file
// would take its place, as on a full disk; and the card records on a really full disk.
#include "BoxSite.h"
#include "FullFileSystem.h"
#include "PaperTestUtil.h"
#include "SaveInChild.h"
#include "TestFolders.h"
#include "model/CMediaInfoList.h"
#include "model/CPaperDefFile.h"
#include "model/CPersonDataList.h"
#include "platform/CAtomicFile.h"
#include "res/StringTable.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>

using namespace papertest;

namespace {

// Saves are made to fail in three ways: a hook refuses one chosen path, a small file system is
// filled up, or a child process is killed during the save. After each, the raw bytes on disk must
// equal those read before, and a following save or load must work. ReadAll and WriteAll handle
// those bytes without going through the model, and Records builds card stores of a chosen size.
// The hook is state shared by the whole process, so HookGuard clears it when the test ends.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The assertion only leaves this function; the calling test goes on after a failure.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folder, so that comes first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

CPersonDataList Records(int n)
{
    CPersonDataList list;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<CPersonRecord>();
        r->names[0][0] = "name" + std::to_string(i);
        // The letter starts again after 26 records: record 0 gets 'a' and record 27 gets 'b'.
        r->fields[0][0][0] = std::string(40, char('a' + i % 26));
        list.Add(std::move(r));
    }
    return list;
}

// The first test reads this list and then saves the parsed papers as the paper twin and as the
// user file.
const char kPapers[] = "ID = 5.0\n"
                       "\n"
                       "GroupName = 名刺\n"
                       "CompanyName = 乙社\n"
                       "ProductName = B-1\n"
                       "SheetSurfaces = 片面\n"
                       "SheetType = 2,1,2,0\n"
                       "SheetSize = 2100,2970\n"
                       "Fixed = 0,910,550\n"
                       "FixedHorzPos = 140,1050\n"
                       "FixedVertPos = 110,660\n"
                       "\n"
                       "END\n";

struct HookGuard {
    // The destructor also runs when an assertion leaves the test early; a hook left behind could
    // refuse saves in later tests.
    ~HookGuard() { CAtomicFile::SetFailureHook({}); }
};

} // namespace

TEST(FailedSave, EverySaverKeepsTheOldFileAndSaysSo)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    // Both source files have to be in the program folder before the papers are read and the media
    // list is loaded.
    WriteCp932File(program + "/QUORVI3.VLI", kPapers);
    WriteCp932File(program + "/MEDIADATA.DAI", "ID = 1.0\n1234 = 10, 20\n");
    CPaperInfoList papers;
    ASSERT_EQ(CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), papers), 1);

    struct Saver {
        const char* name;
        QString target;
        std::function<bool()> save;
    };
    // Each entry pairs a target path with a call that writes it, its result turned into true for
    // success. The list cache has no save call of its own here: Load writes it, so the result of
    // Load stands for the save.
    const std::vector<Saver> savers = {
        {"card records", CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD")),
         [] { return Records(30).Save(Boxes()) != FALSE; }},
        {"paper twin", CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI")),
         [&] { return CPaperDefFile().Save(QStringLiteral("QUORVI3.VLI"), papers, 0x502) != 0; }},
        {"user paper file", CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")),
         [&] {
             return CPaperDefFile::WriteText(
                 CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")), papers);
         }},
        {"list cache", CMediaInfoList().CachePath(), [] { return CMediaInfoList().Load() != 0; }},
    };
    HookGuard guard;
    for (const Saver& s : savers) {
        SCOPED_TRACE(s.name);
        const QByteArray old("old contents of the file");
        WriteAll(s.target, old);
        const QString target = s.target;
        // The hook refuses only the target of this saver and lets other paths through. It holds
        // its own copy of the path.
        CAtomicFile::SetFailureHook([target](const QString& path) { return path == target; });
        EXPECT_FALSE(s.save());
        EXPECT_EQ(ReadAll(s.target), old);
        CAtomicFile::SetFailureHook({});
        // With the old file gone, a file found after the second save must have been written by it.
        ASSERT_TRUE(QFile::remove(s.target));
        EXPECT_TRUE(s.save());
        EXPECT_NE(ReadAll(s.target), QByteArray("<missing>"));
    }
}

TEST(FailedSave, CardRecordsOnAFullDisk)
{
    ScopedFullFileSystem disk;
    // Where the small file system can't be mounted, the test is skipped instead of failing.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    ScopedTestFolders folders;
    const QString path = disk.Path(QStringLiteral("QUORVI.PFD"));
    ASSERT_TRUE(Records(20).Save(Boxes(), path));
    const QByteArray old = ReadAll(path);
    // Filled only after the first save, which needs room to create the file that must survive.
    ASSERT_TRUE(disk.Fill());

    CPersonDataList more = Records(30);
    EXPECT_EQ(more.Save(Boxes(), path), FALSE);
    // The message has three lines: the resource text, the path and the reason, which is the lack
    // of disk space.
    EXPECT_EQ(more.SaveFailureText().toStdString(),
              (ResString(42251) + QLatin1Char('\n') + path +
               QStringLiteral("\nディスクの空きが足りません。"))
                  .toStdString());
    EXPECT_EQ(ReadAll(path), old);
    CPersonDataList back;
    ASSERT_EQ(back.Load(Boxes(), path), TRUE);
    // 20 records, not 30: the file still loads and holds the first save.
    EXPECT_EQ(back.GetCount(), 20);
}

// A save of a store of many card records killed in its middle (kill -9): the store's file stays
// as it was, and the next save of the store leaves nothing of the killed one in its folder (only
// the lock that saves take turns with stays there).
TEST(FailedSave, CardRecordsSaveKilledInItsMiddleLeavesNothingAfterTheNextSave)
{
    ScopedTestFolders folders;
    CPersonDataList store = Records(3);
    ASSERT_TRUE(store.Save(Boxes()));
    const QString path = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QByteArray earlier = ReadAll(path);
    CPersonDataList many = Records(20000);

    // The save runs in a child process, so killing it leaves the test and its own copy of the
    // records intact for the save further down.
    SaveInChild killed([&](const SaveInChild::Stopped&) { many.Save(Boxes()); });
    ASSERT_TRUE(killed.WaitUntilStopped());
    const QDir folder = QFileInfo(path).absoluteDir();
    const QRegularExpression temporary(
        QStringLiteral("^\\.QUORVI\\.PFD\\.quorvi3-[A-Za-z0-9]{6}\\.tmp$"));
    // The temporary file's name starts with a dot, so hidden files have to be listed. Exactly one
    // proves that the child was stopped during its save; otherwise the clean-up check below would
    // show nothing.
    ASSERT_EQ(folder.entryList(QDir::Files | QDir::Hidden).filter(temporary).size(), 1);
    killed.Kill();
    EXPECT_EQ(ReadAll(path), earlier);

    ASSERT_TRUE(many.Save(Boxes()));
    // The whole folder is compared, so a leftover under any other name would be noticed too.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".QUORVI.PFD.lock"), QStringLiteral("QUORVI.PFD")}));
    CPersonDataList back;
    ASSERT_TRUE(back.Load(Boxes()));
    EXPECT_EQ(back.GetCount(), 20000);
}
