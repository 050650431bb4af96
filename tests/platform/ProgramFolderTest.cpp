#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void Touch(const QString& path, const QByteArray& data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(ProgramFolder, ResolvesStoredNamesCaseInsensitivelyUserFolderFirst)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    Touch(program + QStringLiteral("/ILLUST/Animal/Cat.bmp"));
    Touch(program + QStringLiteral("/QUORVI3.VLI"), "program");
    Touch(CProgramFolder::UserDir() + QStringLiteral("/QUORVI3.VLI"), "user");

    EXPECT_EQ(CProgramFolder::FindFile(QStringLiteral("illust\\ANIMAL\\cat.BMP")),
              program + QStringLiteral("/ILLUST/Animal/Cat.bmp"));
    EXPECT_EQ(CProgramFolder::FindFile(QStringLiteral("quorvi3.vli")),
              CProgramFolder::UserDir() + QStringLiteral("/QUORVI3.VLI"));
    EXPECT_TRUE(CProgramFolder::FindFile(QStringLiteral("ILLUST\\Animal\\Dog.bmp")).isEmpty());
    EXPECT_TRUE(CProgramFolder::FindFile(QStringLiteral("ILLUST\\..\\QUORVI3.VLI")).isEmpty());
    EXPECT_TRUE(CProgramFolder::FindFile(QStringLiteral("")).isEmpty());
    // A file in the way of a folder part is no folder.
    EXPECT_TRUE(CProgramFolder::FindFile(QStringLiteral("QUORVI3.VLI\\x")).isEmpty());
}

TEST(ProgramFolder, UserFilePathCreatesItsFolders)
{
    ScopedTestFolders folders;
    const QString path = CProgramFolder::UserFilePath(QStringLiteral("TempUser\\横長\\a.DSF"));
    EXPECT_EQ(path, CProgramFolder::UserDir() + QStringLiteral("/TempUser/横長/a.DSF"));
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
}

TEST(ProgramFolder, BuildTreeFindsTheDataFolder)
{
    CProgramFolder::SetProgramDir(QString());
    EXPECT_TRUE(QFileInfo(CProgramFolder::ProgramDir() + QStringLiteral("/README")).exists());
}

} // namespace
