// The lock that copies of the program take in turns around saving a file, and the stamp that
// tells a file changed since it was read.
#include "platform/CFolderLock.h"
#include "platform/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One holder at a time: another waits in vain while the lock is held (here for no time at all),
// and has it once it is let go; a folder that is not there cannot be locked, and the caller may
// go on without.
TEST(FolderLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("QUORVI.PFD"));
    CFolderLock first(file), second(file);
    ASSERT_EQ(first.Lock(0), CFolderLock::State::kHeld);
    EXPECT_EQ(first.Lock(0), CFolderLock::State::kHeld); // already held
    EXPECT_EQ(second.Lock(0), CFolderLock::State::kBusy);
    EXPECT_FALSE(second.IsHeld());
    first.Unlock();
    EXPECT_EQ(second.Lock(0), CFolderLock::State::kHeld);
    {
        CFolderLock third(file);
        EXPECT_EQ(third.Lock(0), CFolderLock::State::kBusy);
        second.Unlock();
        EXPECT_EQ(third.Lock(0), CFolderLock::State::kHeld);
    } // let go as it ends
    EXPECT_EQ(first.Lock(0), CFolderLock::State::kHeld);

    CFolderLock nowhere(dir.filePath(QStringLiteral("missing/QUORVI.PFD")));
    EXPECT_EQ(nowhere.Lock(0), CFolderLock::State::kUnusable);
    // Nothing is made for the lock.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// A file written again, replaced by another or removed shows another stamp; one left alone, the
// same.
TEST(FileStamp, ChangesWithTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    EXPECT_EQ(FileStamp::OfPath(path), FileStamp());
    EXPECT_FALSE(FileStamp::OfPath(path).valid);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one");
    }
    const FileStamp first = FileStamp::OfPath(path);
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(FileStamp::OfPath(path), first);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("two");
    }
    EXPECT_NE(FileStamp::OfPath(path), first);
    const QString other = dir.filePath(QStringLiteral("g"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("one");
    }
    const FileStamp written = FileStamp::OfPath(path);
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(other, path));
    EXPECT_NE(FileStamp::OfPath(path), written);
    QFile::remove(path);
    EXPECT_EQ(FileStamp::OfPath(path), FileStamp());
}
