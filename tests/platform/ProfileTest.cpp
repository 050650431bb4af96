#include "TestFolders.h"
#include "platform/Cp932.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Profile, ValuesRoundTripThroughTheIniFile)
{
    ScopedTestFolders folders;
    const QString paper = QStringLiteral("Paper");
    EXPECT_EQ(CProfile::GetProfileInt(paper, QStringLiteral("名刺_06"), 1), 1);
    EXPECT_EQ(CProfile::GetProfileString(paper, QStringLiteral("名刺_04"), "x"), "x");
    std::vector<unsigned char> bin{9};
    EXPECT_FALSE(CProfile::GetProfileBinary(paper, QStringLiteral("Bin"), bin));
    EXPECT_TRUE(bin.empty());
    EXPECT_EQ(CProfile::GetProfileText(paper, QStringLiteral("Folder"), QStringLiteral("x")),
              QStringLiteral("x"));

    const QString folder = QStringLiteral("/home/𠮷野 😀");
    const std::string maker = cp932::FromUtf8("キヤノン");
    const std::vector<unsigned char> bytes{0, 1, 0xff, 0x80};
    EXPECT_TRUE(CProfile::WriteProfileInt(paper, QStringLiteral("名刺_06"), -7));
    EXPECT_TRUE(CProfile::WriteProfileString(paper, QStringLiteral("名刺_04"), maker));
    EXPECT_TRUE(CProfile::WriteProfileBinary(paper, QStringLiteral("Bin"), bytes));
    EXPECT_TRUE(CProfile::WriteProfileText(paper, QStringLiteral("Folder"), folder));
    CProfile::Sync();
    EXPECT_TRUE(QFile::exists(CProfile::FileName()));

    // A fresh reader of the same file sees the values.
    CProfile::SetFileName(CProfile::FileName());
    EXPECT_EQ(CProfile::GetProfileInt(paper, QStringLiteral("名刺_06"), 1), -7);
    EXPECT_EQ(CProfile::GetProfileString(paper, QStringLiteral("名刺_04")), maker);
    EXPECT_TRUE(CProfile::GetProfileBinary(paper, QStringLiteral("Bin"), bin));
    EXPECT_EQ(bin, bytes);
    // Texts are kept as they are named; a value written as Shift-JIS reads as the same text.
    EXPECT_EQ(CProfile::GetProfileText(paper, QStringLiteral("Folder"), QStringLiteral("x")),
              folder);
    EXPECT_EQ(CProfile::GetProfileText(paper, QStringLiteral("名刺_04")),
              QStringLiteral("キヤノン"));
}

TEST(Profile, NonNumberAnswersTheDefault)
{
    ScopedTestFolders folders;
    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("N"), "abc");
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("N"), 42), 42);
}

TEST(Profile, DefaultFileBelongsToTheOrganisation)
{
    CProfile::SetFileName(QString());
    const QString name = CProfile::FileName();
    EXPECT_TRUE(name.contains(QStringLiteral("TOVAN SYSTEMS"))) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("カルセトニア３"))) << name.toStdString();
}

} // namespace
