// Reading paper definition files into the paper dialogs: version lines, the files' order,
// update files, binary twins and the progress text.
#include "PaperFixtures.h"
#include "TestFolders.h"

#include "model/CPaperDefFile.h"
#include "print/CPaperByMakerDialog.h"
#include "print/CPaperFileLoader.h"
#include "print/CPaperSelectDialog.h"
#include "res/StringTable.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace paperfix;

namespace {

const std::string kTwo =
    Record("名刺", "ヒサゴ", "BM101S～104S") + Record("名刺", "汎用", "名刺 10面");

struct Folders {
    ScopedTestFolders folders;
    QString program = folders.UseProgramDir();
    QString In(const char* name) const { return program + QLatin1Char('/') + QLatin1String(name); }
};

std::vector<std::string> Products(const CPaperInfoList& list)
{
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(cp932::ToUtf8(p->m_strProductName));
    return out;
}

} // namespace

TEST(PaperLoader, VersionLinesOfThePaperDialogs)
{
    struct Case {
        const char* id;    // the version line(s)
        int selectRecords; // what the paper selection dialog reads
        WORD selectWord;
        int byMakerLoaded; // the paper-by-maker list takes any version
        WORD byMakerWord;
    };
    const Case cases[] = {
        {"ID = 5.0", 2, 0x502, 1, 0x500},
        {"ID5.2", 2, 0x502, 1, 0x502},
        {"  ID=5.1", 2, 0x502, 1, 0x501},
        {"ID = 5.0 ", 2, 0x502, 1, 0x500},      // a trailing blank is no digit
        {"ID = 5.0\r", 2, 0x502, 1, 0x500},     // nor a carriage return left by the line end
        {"ID 5\nID = 5.1", 2, 0x502, 1, 0x501}, // "ID 5" ends inside its digits: scan goes on
        {"ID = 5.3", 0, 0x502, 1, 0x503},
        {"ID = 6.0", 0, 0x502, 1, 0x600},
        {"; no version line", 0, 0x502, 0, 0x500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Folders f;
        WriteVli(f.In("PAPERS.VLI"), File(c.id, kTwo));

        CPaperInfoList list;
        WORD word = 0x502;
        EXPECT_EQ(CPaperFileLoader::ReadText(QStringLiteral("PAPERS.VLI"), list, word, {}),
                  c.selectRecords);
        EXPECT_EQ(word, c.selectWord);

        CPaperByMakerDialog byMaker;
        EXPECT_EQ(byMaker.LoadPaperFile(QStringLiteral("PAPERS.VLI"), Sj("名刺")), c.byMakerLoaded);
        EXPECT_EQ(byMaker.m_wVersion, c.byMakerWord);
        EXPECT_EQ(byMaker.Papers().size(), c.byMakerLoaded ? 2u : 0u);
    }
}

TEST(PaperLoader, ProgressTextEveryHundredRecords)
{
    Folders f;
    std::string records;
    for (int i = 0; i < 250; ++i)
        records += Record("名刺", "汎用", "P" + std::to_string(i), 1, 1);
    WriteVli(f.In("MANY.VLI"), File("ID = 5.0", records));
    std::vector<QString> shown;
    CPaperInfoList list;
    WORD word = 0;
    EXPECT_EQ(CPaperFileLoader::ReadText(QStringLiteral("MANY.VLI"), list, word, {},
                                         [&shown](const QString& t) { shown.push_back(t); }),
              250);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back(), QStringLiteral("用紙情報を読込み中です. . ."));
}

TEST(PaperLoader, StandardFilesInTheirOrder)
{
    const std::string main = File("ID = 5.0", kTwo);
    // The update file names the ヒサゴ paper again (now 8 labels) and brings a new one.
    const std::string update =
        File("ID = 5.0",
             Record("名刺", "ヒサゴ", "BM101S～104S", 2, 4) + Record("名刺", "汎用", "新製品"));
    const std::string user = File("ID = 5.0", Record("ﾕｰｻﾞｰｼｰﾄ", "ユーザーシート", "私の用紙"));
    const std::string defaults =
        File("ID = 5.0", Record("ﾕｰｻﾞｰｼｰﾄ", "ユーザーシート", "既定の用紙"));

    Folders f;
    WriteVli(f.In("QUORVI3.VLI"), main);
    WriteVli(f.In("UPDATE.VLI"), update);
    WriteVli(f.In("DEFAULT.VLI"), defaults);

    // Twice: the first time every file is read from its text, the second time the main and
    // update files from their twins; the update replaces the same way both times.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CPaperSelectDialog dlg;
        ASSERT_EQ(dlg.LoadStandardFiles(), 1);
        EXPECT_EQ(Products(dlg.Papers()),
                  (std::vector<std::string>{"BM101S～104S", "名刺 10面", "新製品", "既定の用紙"}));
        EXPECT_EQ(dlg.Papers()[0]->GetLabelCount(), 8);
        EXPECT_TRUE(QFileInfo::exists(CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI"))));
        EXPECT_TRUE(QFileInfo::exists(CPaperDefFile::TwinPath(QStringLiteral("UPDATE.VLI"))));
        EXPECT_FALSE(QFileInfo::exists(CPaperDefFile::TwinPath(QStringLiteral("DEFAULT.VLI"))));
    }

    // A user file takes the place of the default one.
    WriteVli(CProgramFolder::UserFilePath(QStringLiteral("USER.VLI")), user);
    {
        CPaperSelectDialog dlg;
        ASSERT_EQ(dlg.LoadStandardFiles(), 1);
        EXPECT_EQ(cp932::ToUtf8(dlg.Papers().back()->m_strProductName), "私の用紙");
        EXPECT_EQ(dlg.Papers().size(), 4u);
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // Without the main file: message 42037 and nothing to choose from.
    QFile::remove(f.In("QUORVI3.VLI"));
    QFile::remove(CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI")));
    CPaperSelectDialog dlg;
    EXPECT_EQ(dlg.LoadStandardFiles(), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42037u);
}

TEST(PaperLoader, ChangedTextIsReadAgainDespiteItsTwin)
{
    Folders f;
    WriteVli(f.In("QUORVI3.VLI"), File("ID = 5.0", kTwo), -60);
    {
        CPaperSelectDialog dlg;
        ASSERT_EQ(dlg.LoadPaperFile(QStringLiteral("QUORVI3.VLI"), 1, 0), 1);
        EXPECT_EQ(dlg.Papers().size(), 2u);
    }
    ASSERT_TRUE(QFileInfo::exists(CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI"))));
    WriteVli(f.In("QUORVI3.VLI"), File("ID = 5.0", kTwo + Record("名刺", "汎用", "追加")));
    for (int round = 0; round < 2; ++round) { // from the text, then from the new twin
        CPaperSelectDialog dlg;
        ASSERT_EQ(dlg.LoadPaperFile(QStringLiteral("QUORVI3.VLI"), 1, 0), 1);
        EXPECT_EQ(dlg.Papers().size(), 3u) << round;
    }
}

TEST(PaperLoader, ClearAndAppend)
{
    Folders f;
    WriteVli(f.In("A.VLI"), File("ID = 5.0", kTwo));
    WriteVli(f.In("B.VLI"), File("ID = 5.2", Record("名刺", "ヒサゴ", "BM101S～104S", 1, 1)));
    CPaperSelectDialog dlg;
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("A.VLI"), 0, 0), 1);
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("B.VLI"), 0, 0), 1); // no replace: appended
    EXPECT_EQ(dlg.Papers().size(), 3u);
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("MISSING.VLI"), 0, 0), 0);
    EXPECT_EQ(dlg.Papers().size(), 3u);
    EXPECT_EQ(dlg.LoadPaperFile(QStringLiteral("B.VLI"), 1, 0), 1);
    EXPECT_EQ(dlg.Papers().size(), 1u);
}

TEST(PaperByMaker, GroupFilterAndFindPaper)
{
    Folders f;
    WriteVli(f.In("QUORVI3.VLI"),
             File("ID = 5.0",
                  Record("名刺", "ヒサゴ", "BM101S") + Record("名刺", "ヒサゴ", "BM101S～104S") +
                      Record("写真シール,名刺", "汎用", "") + Record("OAラベル", "ヒサゴ", "OA1") +
                      Record("名刺", "hisago", "X1")));
    CPaperByMakerDialog byMaker;
    ASSERT_EQ(byMaker.LoadPaperFile(QStringLiteral("QUORVI3.VLI"), Sj("名刺")), 1);
    EXPECT_EQ(byMaker.Papers().size(), 4u); // the OAラベル paper is left out
    EXPECT_EQ(byMaker.FilterText(), Sj("名刺"));

    struct Case {
        const char* maker;
        const char* product;
        int found; // index into the list, -1 none
    };
    const Case cases[] = {
        {"ヒサゴ", "BM101S～104S", 0}, // the earlier, shorter product is a prefix
        {"ヒサゴ", "BM101S", 0},
        {"ヒサゴ", "BM10", -1}, // shorter than every product of the maker
        {"HISAGO", "X1", -1},   // the maker's case must agree
        {"hisago", "X1 extra", 3},
        {"汎用", "anything", 2}, // an empty product matches every text
        {"汎用", "", 2},
        {"ヒサゴ", "", -1},    // an empty text matches only an empty product
        {"ヒサゴ", "OA1", -1}, // not in the group
    };
    for (const Case& c : cases) {
        const CPaperInfo* p = byMaker.FindPaper(Sj(c.maker), Sj(c.product));
        EXPECT_EQ(p, c.found < 0 ? nullptr : byMaker.Papers()[std::size_t(c.found)].get())
            << c.maker << " / " << c.product;
    }

    // A file with no paper of the group: read, but an empty list and the filter kept.
    EXPECT_EQ(byMaker.LoadPaperFile(QStringLiteral("QUORVI3.VLI"), Sj("カレンダー")), 1);
    EXPECT_TRUE(byMaker.Papers().empty());
    EXPECT_EQ(byMaker.FilterText(), Sj("名刺"));
    EXPECT_EQ(byMaker.LoadPaperFile(QStringLiteral("NONE.VLI"), Sj("名刺")), 0);
}
