// Saving whole or not at all: replacing a file, failures before the replacement (an injected
// one, and a really full disk) that keep the old file and are reported, and no temporary file
// left behind either way.
#include "platform/CAtomicFile.h"
#include "FileBytes.h"
#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Writes bytes through the helper, both through its device and directly.
bool Save(const QString& path, const QByteArray& bytes, QString* error = nullptr)
{
    CAtomicFile file(path);
    if (!file.Open())
        return false;
    const qsizetype half = bytes.size() / 2;
    const bool written = file.Device()->write(bytes.constData(), half) == half &&
        file.Write(bytes.constData() + half, bytes.size() - half);
    const bool ok = written && file.Commit();
    if (error)
        *error = file.ErrorString();
    return ok;
}

struct HookGuard {
    ~HookGuard() { CAtomicFile::SetFailureHook({}); }
};

} // namespace

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    ASSERT_TRUE(Save(path, QByteArray(20000, 'n')));
    EXPECT_EQ(ReadAll(path), QByteArray(20000, 'n'));
    ASSERT_TRUE(Save(path, QByteArray("short")));
    EXPECT_EQ(ReadAll(path), QByteArray("short"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});

    // Dropped on purpose, or never committed: the target stays.
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("other", 5));
        file.Cancel();
        EXPECT_FALSE(file.Commit());
    }
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("other", 5));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("short"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("a.dat")});

    // A folder that does not exist: no file can be opened.
    CAtomicFile missing(dir.filePath(QStringLiteral("no/such/b.dat")));
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.ErrorString(), QStringLiteral("保存先のフォルダが見つかりません。"));
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ(missing.ErrorString(), QStringLiteral("保存先のフォルダが見つかりません。"));
}

TEST(AtomicFile, InjectedFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dat"));
    const QString other = dir.filePath(QStringLiteral("b.dat"));
    WriteAll(path, "old contents");
    HookGuard guard;
    CAtomicFile::SetFailureHook([&](const QString& target) { return target == path; });

    for (int size : {10, 5125, 70000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(Save(path, QByteArray(size, 'x'), &error));
        EXPECT_EQ(error, QStringLiteral("ディスクの空きが足りません。"));
        EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
    }
    // Other files are not touched by the hook.
    EXPECT_TRUE(Save(other, "fine"));
    EXPECT_EQ(FilesIn(dir.path()), (QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")}));
}

// Small writes stay in a buffer until the very end; on a full disk they must fail before the
// temporary file replaces the target.
TEST(AtomicFile, FullDiskKeepsTheOldFile)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.Path(QStringLiteral("QUORVI.PFD"));
    const QByteArray old(5125, 'o');
    WriteAll(path, old);
    ASSERT_TRUE(disk.Fill());

    for (int size : {100, 5125, 40000}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(Save(path, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error, QStringLiteral("ディスクの空きが足りません。"));
        EXPECT_EQ(ReadAll(path), old);
    }
    EXPECT_EQ(FilesIn(disk.Path(QString())),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("QUORVI.PFD")}));

    // With room again the save goes through.
    ASSERT_TRUE(QFile::remove(disk.Path(QStringLiteral(".filler"))));
    EXPECT_TRUE(Save(path, QByteArray(5125, 'n')));
    EXPECT_EQ(ReadAll(path), QByteArray(5125, 'n'));
}
