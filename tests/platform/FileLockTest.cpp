// The lock two running copies of the program take around reading, comparing and writing the
// same file: held by one process, it is refused to another until the holder lets it go or dies
// (as kill -9 ends it); the lock file beside the file is never a named pipe that holds the taker.
#include "FileBytes.h"
#include "FileNodes.h"
#include "SaveInChild.h"
#include "platform/CFileLock.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(FileLock, AnotherProcessWaitsUntilTheHolderEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("USER.VLI"));
    WriteAll(path, "sheets");
    EXPECT_EQ(CFileLock::LockFilePath(path), dir.filePath(QStringLiteral(".USER.VLI.lock")));

    SaveInChild holder([&path](const SaveInChild::Stopped& stopped) {
        CFileLock lock(path);
        if (!lock.Held())
            return;
        stopped();
        for (;;)
            ::pause();
    });
    ASSERT_TRUE(holder.WaitUntilStopped());
    EXPECT_FALSE(CFileLock(path, false).Held());
    holder.Kill();
    {
        CFileLock lock(path, false);
        EXPECT_TRUE(lock.Held());
        EXPECT_FALSE(CFileLock(path, false).Held()) << "one holder at a time, in one process too";
    }
    EXPECT_TRUE(CFileLock(path, false).Held());
    EXPECT_EQ(ReadAll(path), QByteArray("sheets"));
}

TEST(FileLock, ANamedPipeInTheLockFilesPlaceIsNotOpenedToWaitOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("USER.VLI"));
    ASSERT_TRUE(MakeNamedPipe(CFileLock::LockFilePath(path)));
    CFileLock lock(path);
    EXPECT_FALSE(lock.Held());
    EXPECT_EQ(LookAtNode(CFileLock::LockFilePath(path)).type, mode_t(S_IFIFO));
}
