// The stamp that tells a file changed since it was read or written.
#include "platform/FileStamp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
