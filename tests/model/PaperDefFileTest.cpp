// Paper definition files: the text read through the program folders, the binary twin in the
// user folder, and what happens when the twin is damaged or stale.
#include "PaperTestUtil.h"

#include "NamedPipeWatch.h"
#include "TestFolders.h"
#include "graphics/CArchive.h"
#include "model/CPaperDefFile.h"
#include "model/PaperLimits.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace papertest;

namespace {

const char kTwoPapers[] = ";=============================================;\n"
                          "ID = 5.0\n"
                          "\n"
                          "GroupName = 定形\n"
                          "CompanyName = 甲社\n"
                          "ProductName = A-1\n"
                          "SheetSurfaces = 片面\n"
                          "SheetType = 2,2,2,0\n"
                          "SheetSize = 2100,2970\n"
                          "Free = 0,500,300\n"
                          "FreePos = 100,200\n"
                          "\n"
                          "GroupName = 名刺\n"
                          "CompanyName = 乙社\n"
                          "ProductName = B-1\n"
                          "SheetSurfaces = 両面\n"
                          "SheetType = 2,1,2,0\n"
                          "SheetSize = 2100,2970\n"
                          "Fixed = 0,910,550\n"
                          "FixedHorzPos = 140,1050\n"
                          "FixedVertPos = 110,660\n"
                          "\n"
                          "END\n";

std::unique_ptr<CPaperInfo> Paper(const char* group, const char* company, const char* product)
{
    auto p = std::make_unique<CPaperInfo>();
    p->m_strGroupName = Sj(group);
    p->m_strCompanyName = Sj(company);
    p->m_strProductName = Sj(product);
    return p;
}

class PaperDefFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = folders.UseProgramDir();
        WriteCp932File(program + "/QUORVI3.VLI", kTwoPapers);
    }
    QString Twin() const { return CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI")); }

    ScopedTestFolders folders;
    QString program;
};

} // namespace

TEST_F(PaperDefFileTest, TextIsReadOnceThenTheTwinInTheUserFolder)
{
    CPaperInfoList list;
    CPaperDefFile file;
    EXPECT_EQ(file.Load(QStringLiteral("QUORVI3.VLI"), list, 0), 0); // no twin yet
    EXPECT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), list, 0), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->GetLabelCount(), 4);
    EXPECT_TRUE(Twin().startsWith(CProgramFolder::UserDir()));
    ASSERT_TRUE(QFileInfo::exists(Twin()));

    // The twin is read now, even when asked in lower case.
    CPaperInfoList again;
    EXPECT_EQ(file.Load(QStringLiteral("quorvi3.vli"), again, 0), 1);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->m_strCompanyName, Sj("甲社"));
    DRect r;
    ASSERT_EQ(again[1]->GetLabelRect(3, r), 1);
    EXPECT_EQ(r, (DRect{1050, 660, 1960, 1210}));
}

// A named pipe for a paper file (the text or its twin) is not read: it would hold the program.
TEST_F(PaperDefFileTest, NamedPipesAreNotRead)
{
    QDir().mkpath(CProgramFolder::UserDir());
    NamedPipeWatch user(CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")));
    ASSERT_TRUE(user.Made());
    CPaperInfoList list;
    EXPECT_EQ(CPaperDefFile::ReadText(QStringLiteral("USER.VLI"), list), 0);
    EXPECT_TRUE(list.empty());

    // A twin that looks current (the text's time) but is a pipe: the text is read instead.
    NamedPipeWatch twin(Twin());
    ASSERT_TRUE(twin.Made());
    struct stat text { };
    ASSERT_EQ(::stat(QFile::encodeName(program + "/QUORVI3.VLI").constData(), &text), 0);
    const timespec times[2] = {text.st_mtim, text.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Twin()).constData(), times, 0), 0);
    EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), list, 0), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(user.Openings(), 0);
    EXPECT_EQ(twin.Openings(), 0);
}

TEST_F(PaperDefFileTest, ReplaceFollowsTheStandardPaperRule)
{
    CPaperInfoList records;
    records.push_back(Paper("定形", "新社", "A-1"));
    records.push_back(Paper("名刺", "新社", "B-1")); // another maker: appended
    records.push_back(Paper("名刺", "乙社", "B-2"));
    ASSERT_EQ(CPaperDefFile().Save(QStringLiteral("UPDATE.VLI"), records, 0x502), 1);

    CPaperInfoList list;
    list.push_back(Paper("定形", "甲社", "A-1"));
    list.push_back(Paper("名刺", "乙社", "B-2"));
    list.push_back(Paper("名刺", "乙社", "B-1"));
    ASSERT_EQ(CPaperDefFile().Load(QStringLiteral("UPDATE.VLI"), list, 1), 1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->m_strCompanyName, Sj("新社")); // replaced although the maker differs
    EXPECT_EQ(list[1]->m_strCompanyName, Sj("乙社")); // B-2 replaced by the same maker's
    EXPECT_EQ(list[2]->m_strCompanyName, Sj("乙社")); // B-1 of 乙社 kept
    EXPECT_EQ(list[3]->m_strCompanyName, Sj("新社")); // B-1 of 新社 appended

    // Without replace everything is appended.
    CPaperInfoList plain;
    plain.push_back(Paper("定形", "甲社", "A-1"));
    ASSERT_EQ(CPaperDefFile().Load(QStringLiteral("UPDATE.VLI"), plain, 0), 1);
    EXPECT_EQ(plain.size(), 4u);
}

TEST_F(PaperDefFileTest, DamagedOrForeignTwinsFallBackToTheText)
{
    CPaperInfoList first;
    ASSERT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), first, 0), 1);
    QFile twin(Twin());
    ASSERT_TRUE(twin.open(QIODevice::ReadOnly));
    const QByteArray good = twin.readAll();
    twin.close();
    const QDateTime stamp = QFileInfo(Twin()).fileTime(QFileDevice::FileModificationTime);

    QByteArray foreign = good;
    foreign[10] = 'X';
    QByteArray hugeCount = good;
    // The version word 0x502 and the count 2 follow the banner.
    const qsizetype countAt = good.indexOf(QByteArray("\x02\x05\x02\x00", 4)) + 2;
    ASSERT_GT(countAt, 2);
    hugeCount[countAt] = char(0xFF);
    hugeCount[countAt + 1] = char(0xFF);
    const QByteArray cases[] = {good.left(good.size() - 5), good.left(60), foreign, hugeCount,
                                QByteArray()};
    for (const QByteArray& bad : cases) {
        ASSERT_TRUE(twin.open(QIODevice::WriteOnly | QIODevice::Truncate));
        twin.write(bad);
        twin.setFileTime(stamp, QFileDevice::FileModificationTime); // damaged, not stale
        twin.close();

        CPaperInfoList list;
        list.push_back(Paper("定形", "甲社", "A-1"));
        CPaperInfo* kept = list[0].get();
        EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), list, 1), 0);
        ASSERT_EQ(list.size(), 1u); // the list is as it was
        EXPECT_EQ(list[0].get(), kept);

        // The loader reads the text instead and writes a good twin again.
        EXPECT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), list, 1), 1);
        EXPECT_EQ(list.size(), 3u);
        CPaperInfoList again;
        EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), again, 0), 1);
        EXPECT_EQ(again.size(), 2u);
    }
}

TEST_F(PaperDefFileTest, ATwinIsRebuiltWhenItsTextChanges)
{
    CPaperInfoList list;
    ASSERT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), list, 0), 1);
    const QString text = program + "/QUORVI3.VLI";
    const QDateTime made = QFileInfo(text).fileTime(QFileDevice::FileModificationTime);
    // A newer text, and an older one put back over it (as a package downgrade would).
    for (int seconds : {3600, -7200}) {
        WriteCp932File(text, kTwoPapers);
        {
            QFile f(text);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(made.addSecs(seconds), QFileDevice::FileModificationTime);
        }
        CPaperInfoList fresh;
        EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), fresh, 0), 0) << seconds;
        EXPECT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), fresh, 0), 1);
        CPaperInfoList cached;
        EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), cached, 0), 1) << seconds;
    }
}

TEST_F(PaperDefFileTest, UserFilesAndOtherNamesHaveNoTwin)
{
    CPaperInfoList list;
    list.push_back(Paper("名刺", "甲社", "A"));
    for (const char* name : {"user.vli", "DEFAULT.VLI", "/tmp/x/USER.VLI", "PAPERS.TXT"}) {
        const QString n = QString::fromUtf8(name);
        EXPECT_FALSE(CPaperDefFile::HasTwin(n)) << name;
        EXPECT_EQ(CPaperDefFile().Save(n, list, 0x502), 0) << name;
        EXPECT_EQ(CPaperDefFile().Load(n, list, 0), 0) << name;
    }
    EXPECT_TRUE(QDir(CProgramFolder::UserDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(PaperDefFileTest, UserSheetFileWrittenAndReadBack)
{
    CPaperInfoList list;
    ASSERT_EQ(CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), list), 2);
    const QString user = CProgramFolder::UserFilePath(QStringLiteral("USER.VLI"));
    ASSERT_TRUE(CPaperDefFile::WriteText(user, list));

    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(";=============================================;\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nID = 5.0\r\n\r\nGroupName = "));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\nEND\r\n"));

    CPaperInfoList back;
    WORD version = 0;
    ASSERT_EQ(CPaperDefFile::ReadText(QStringLiteral("USER.VLI"), back, &version), 2);
    EXPECT_EQ(version, 0x500);
    EXPECT_EQ(back[1]->GetLabelCount(), 4);
    EXPECT_EQ(back[0]->m_Front.m_Labels[0].m_dY, 200);

    // A version outside the accepted range reads nothing.
    WriteCp932File(program + "/NEW.VLI", "ID = 6.0\n\nGroupName = x\n");
    CPaperInfoList none;
    EXPECT_EQ(CPaperDefFile::ReadText(QStringLiteral("NEW.VLI"), none, &version), 0);
    EXPECT_EQ(version, 0x600);
    EXPECT_TRUE(none.empty());
}

namespace {

// A fixed sheet of columns x rows labels in the text form.
std::string GridRecord(const char* product, int columns, int rows)
{
    std::string text = "GroupName = ユーザー\nCompanyName = 丙社\nProductName = ";
    text += product;
    text += "\nSheetSurfaces = 片面\nSheetType = 2,1,2,0\nSheetSize = 2100,2970\n"
            "Fixed = 0,10,10\nFixedHorzPos = ";
    for (int i = 0; i < columns; ++i)
        text += (i ? "," : "") + std::to_string(i % 2000);
    text += "\nFixedVertPos = ";
    for (int i = 0; i < rows; ++i)
        text += (i ? "," : "") + std::to_string(i % 2900);
    return text + "\n\n";
}

} // namespace

// One label limit for every reader of a sheet: the text (with a message naming what was left
// out), the twin and the document's binary form. A sheet at the limit is read everywhere.
TEST_F(PaperDefFileTest, SheetsOfTooManyLabelsAreLeftOut)
{
    const std::string text = "ID = 5.0\n\n" + GridRecord("大", 31623, 31623) +
        GridRecord("満杯", 100, 100) + GridRecord("一枚多い", 101, 100) + "END\n";
    WriteCp932File(program + "/QUORVI3.VLI", text.c_str());
    CMessageBoxScript::Clear();

    CPaperInfoList list;
    std::vector<std::string> refused;
    ASSERT_EQ(CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), list, nullptr, 0x500, 0x502,
                                      &refused),
              1);
    EXPECT_EQ(list[0]->GetLabelCount(), kMaxPaperLabels);
    EXPECT_EQ(refused, (std::vector<std::string>{Sj("丙社 大"), Sj("丙社 一枚多い")}));
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // The paper dialogs' road tells the user, and the twin holds only what was kept.
    CPaperInfoList read;
    ASSERT_EQ(CPaperDefFile::LoadDefinitions(QStringLiteral("QUORVI3.VLI"), read, 0), 1);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("用紙定義ファイル QUORVI3.VLI の次の用紙は、ラベルが1面10000枚を超える"
                             "ため読み込みませんでした。\n丙社 大\n丙社 一枚多い"));
    CMessageBoxScript::Clear();
    CPaperInfoList twin;
    EXPECT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), twin, 0), 1);
    EXPECT_EQ(twin.size(), 1u);

    // The binary form: a sheet over the limit (front or back) is a damaged record.
    for (int back = 0; back < 2; ++back) {
        CPaperInfo over;
        over.Copy(*list[0]);
        (back ? over.m_Back : over.m_Front).m_Blocks[0].m_HorzPos.push_back(1900);
        EXPECT_TRUE(HasTooManyLabels(over));
        QByteArray bytes;
        {
            CArchive out(&bytes, CArchive::store);
            over.Serialize(out);
            out.Close();
        }
        CArchive in(bytes.constData(), std::size_t(bytes.size()));
        CPaperInfo again;
        EXPECT_THROW(again.Serialize(in), CArchiveException) << back;
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());
}
