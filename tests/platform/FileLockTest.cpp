// The lock two running copies of the program take around reading, comparing and writing the
// same file: held by one process, it is refused to another until the holder lets it go or dies
// (as kill -9 ends it); held by one object, to another of the same process. What stands in the
// lock file's place is left as it was, and where no lock can be had the user is asked before a
// save goes on without; a folder that cannot be written is left to the save to name.
#include "BoxSite.h"
#include "FileBytes.h"
#include "FileModesObeyed.h"
#include "FileNodes.h"
#include "LockHolder.h"
#include "platform/CFileLock.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using State = CFileLock::State;

TEST(FileLock, OneHolderAtATimeUntilItEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("USER.VLI"));
    WriteAll(path, "sheets");
    EXPECT_EQ(CFileLock::LockFilePath(path), dir.filePath(QStringLiteral(".USER.VLI.lock")));
    {
        LockHolder holder(path);
        ASSERT_TRUE(holder.Holds());
        EXPECT_EQ(CFileLock(path).TryLock(), State::kBusy);
        holder.Release();
    }
    {
        CFileLock lock(path);
        EXPECT_EQ(lock.TryLock(), State::kHeld);
        EXPECT_EQ(lock.TryLock(), State::kHeld); // already held
        EXPECT_EQ(CFileLock(path).TryLock(), State::kBusy) << "one holder in one process too";
    }
    EXPECT_EQ(CFileLock(path).TryLock(), State::kHeld);
    EXPECT_EQ(ReadAll(path), QByteArray("sheets"));
}

// A named pipe, a link (to a file or to nowhere) or a folder in the lock file's place is neither
// waited on nor followed, and stays as it was; a save asks before it goes on without a lock, and
// asks once.
TEST(FileLock, WhatStandsInTheLockFilesPlaceIsNamedAndLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("USER.VLI"));
    const QString lockFile = CFileLock::LockFilePath(path);
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const struct {
        const char* what;
        std::function<bool()> make;
        const char* cause;
    } cases[] = {
        {"named pipe", [&] { return MakeNamedPipe(lockFile); }, "通常のファイルではありません"},
        {"link to a file",
         [&] {
             WriteAll(target, "x");
             return MakeLink(target, lockFile);
         },
         "リンクになっています"},
        {"link to nowhere",
         [&] { return MakeLink(dir.filePath(QStringLiteral("none")), lockFile); },
         "リンクになっています"},
        {"folder", [&] { return QDir().mkdir(lockFile); }, "通常のファイルではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const FileNode before = LookAtNode(lockFile);
        CFileLock lock(path);
        EXPECT_EQ(lock.TryLock(), State::kUnavailable);
        EXPECT_TRUE(lock.UnavailableText().contains(QString::fromUtf8(c.cause)))
            << lock.UnavailableText().toStdString();
        EXPECT_TRUE(lock.UnavailableText().contains(QDir::toNativeSeparators(lockFile)));

        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(IDNO);
        EXPECT_EQ(lock.LockForSave(Boxes(), QStringLiteral("ユーザーシート")),
                  lock.UnavailableText());
        CMessageBoxScript::Push(IDYES);
        EXPECT_EQ(lock.LockForSave(Boxes(), QStringLiteral("ユーザーシート")), QString());
        EXPECT_EQ(lock.LockForSave(Boxes(), QStringLiteral("ユーザーシート")), QString());
        ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
        EXPECT_TRUE(CMessageBoxScript::History()[0].text.startsWith(lock.UnavailableText()));
        EXPECT_TRUE(CMessageBoxScript::History()[0].text.endsWith(
            QStringLiteral("ほかのウィンドウが同時にユーザーシートを保存したとき、その内容が失わ"
                           "れることがあります。保存しますか？")));
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(LookAtNode(lockFile), before);
        if (QFileInfo::exists(target)) {
            EXPECT_EQ(ReadAll(target), QByteArray("x"));
        }
        QFile::remove(lockFile);
        QDir().rmdir(lockFile);
        QFile::remove(target);
    }
    CMessageBoxScript::Clear();
}

// A lock file that this user may not write (another user's) is still locked; a folder that
// cannot be written gets no lock file, and the save goes on to name that itself, unasked.
TEST(FileLock, AFileOrFolderThatMayNotBeWritten)
{
    const ScopedFileModesObeyed modes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUORVI.PFD"));
    const QString lockFile = CFileLock::LockFilePath(path);
    WriteAll(lockFile, "");
    ASSERT_TRUE(QFile::setPermissions(lockFile, QFileDevice::ReadOwner));
    if (QFile(lockFile).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "file modes are not enforced here";
    {
        CFileLock lock(path);
        EXPECT_EQ(lock.TryLock(), State::kHeld);
        EXPECT_EQ(CFileLock(path).TryLock(), State::kBusy);
    }
    ASSERT_TRUE(QFile::setPermissions(lockFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::remove(lockFile));

    const QString folder = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString inside = folder + QStringLiteral("/QUORVI.PFD");
    CFileLock lock(inside);
    EXPECT_EQ(lock.TryLock(), State::kReadOnly);
    CMessageBoxScript::Clear();
    EXPECT_EQ(lock.LockForSave(Boxes(), QStringLiteral("名刺データ")), QString());
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_FALSE(QFileInfo::exists(CFileLock::LockFilePath(inside)));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
