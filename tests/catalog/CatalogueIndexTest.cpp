/*
 * Checks the reading of a catalogue index: a fixed four-line banner followed by lines of the form
 * group,subgroup,folder. Most tests build the text in memory and pass it to ReadIndexText, which
 * adds groups to a caller's CAlbumList and answers 1 or 0. The folder tests then ask each album
 * for PictureFolder, which looks on the disk, so their folders must exist first. The last test
 * reads the sample indexes through ReadIndex.
 */
#include "CatalogueTestSupport.h"

#include "catalog/CatalogueIndex.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

using catalogue::IndexBanner;
using catalogue::ReadIndexText;

namespace {

// Ends every banner line with end, so that tests can feed both CR LF and plain LF; the reader must
// accept either.
QByteArray Banner(const char* end = "\r\n")
{
    QByteArray out;
    for (const std::string& line : IndexBanner())
        out += QByteArray::fromStdString(line) + end;
    return out;
}

// Names from an index stay in CP932 bytes, so expected Japanese names are converted before they
// are compared.
std::string Sjis(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

} // namespace

TEST(CatalogueIndex, BannerLinesAreFiftyThreeBytes)
{
    ASSERT_EQ(IndexBanner().size(), 4u);
    for (const std::string& line : IndexBanner())
        EXPECT_EQ(line.size(), 53u);
    EXPECT_EQ(IndexBanner()[0], IndexBanner()[3]);
}

TEST(CatalogueIndex, AnyBannerDifferenceRejectsTheIndex)
{
    std::vector<std::string> b = IndexBanner();
    struct Case {
        const char* what;
        QByteArray text;
    };
    std::vector<Case> cases = {
        {"line 3 one blank more",
         QByteArray::fromStdString(b[0] + "\n" + b[1] + "\n;" + std::string(52, ' ') + ";\n" +
                                   b[3] + "\n")},
        {"line 3 one blank less",
         QByteArray::fromStdString(b[0] + "\n" + b[1] + "\n;" + std::string(50, ' ') + ";\n" +
                                   b[3] + "\n")},
        {"line 1 with a trailing blank",
         QByteArray::fromStdString(b[0] + " \n" + b[1] + "\n" + b[2] + "\n" + b[3] + "\n")},
        {"three lines only", QByteArray::fromStdString(b[0] + "\n" + b[1] + "\n" + b[2] + "\n")},
        {"empty", QByteArray()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAlbumList list;
        // The added album line is well formed, so only the banner can be the cause of the 0.
        c.text += "a,,a\r\n";
        EXPECT_EQ(ReadIndexText(c.text, QStringLiteral("/cat"), list), 0);
        EXPECT_TRUE(list.empty());
    }
}

TEST(CatalogueIndex, AlbumLinesSplitAtFirstAndLastComma)
{
    // The group is the text before the first comma, the folder the text after the last, and the
    // subgroup all between: "x,b,c,d" gives x, "b,c" and d. A line with one comma or an empty
    // group name is dropped. On a repeated name the first line wins, and Dogs joins the Animals
    // group already in the list although other lines lie between.
    const QByteArray text = Banner("\n") +
        "Animals,Cats,animals\\cats\r\n"
        "Flowers,,flowers\n"
        "a,b\n"
        ",b,c\n"
        "x,b,c,d\n"
        "Animals,Dogs,animals\\dogs\n"
        "Flowers,,other\n"
        "Flowers,Roses,roses\n"
        "Animals,,animals\n"
        "Animals,Cats,elsewhere\n";
    CAlbumList list;
    ASSERT_EQ(ReadIndexText(text, QStringLiteral("/cat"), list), 1);
    ASSERT_EQ(list.size(), 3u);
    const CAlbumInfo& animals = *list[0];
    EXPECT_EQ(animals.m_strName, "Animals");
    ASSERT_EQ(animals.GetChildCount(), 2);
    EXPECT_EQ(animals.GetChild(0)->m_strName, "Cats");
    EXPECT_EQ(animals.GetChild(0)->m_strRelativeFolder, "animals\\cats");
    // The base folder gains a closing slash: "/cat" becomes "/cat/".
    EXPECT_EQ(animals.GetChild(0)->m_strBaseFolder, QStringLiteral("/cat/"));
    EXPECT_EQ(animals.GetChild(1)->m_strName, "Dogs");
    const CAlbumInfo& flowers = *list[1];
    EXPECT_EQ(flowers.GetChildCount(), 0); // an album by itself, never given subgroups
    EXPECT_EQ(flowers.m_strRelativeFolder, "flowers");
    const CAlbumInfo& x = *list[2];
    ASSERT_EQ(x.GetChildCount(), 1);
    EXPECT_EQ(x.GetChild(0)->m_strName, "b,c");
    EXPECT_EQ(x.GetChild(0)->m_strRelativeFolder, "d");
}

TEST(CatalogueIndex, AnIndexWithoutAlbumsFailsButEarlierGroupsCount)
{
    CAlbumList list;
    EXPECT_EQ(ReadIndexText(Banner(), QStringLiteral("/a"), list), 0);
    ASSERT_EQ(ReadIndexText(Banner() + "g,,f\r\n", QStringLiteral("/a"), list), 1);
    // The answer depends on the whole list, not on this text alone: the group g from the call
    // before is still there, so a bare banner now gives 1.
    EXPECT_EQ(ReadIndexText(Banner(), QStringLiteral("/b"), list), 1);
}

TEST(CatalogueIndex, FoldersResolveWithoutRegardToCaseAndNeverLeaveTheCatalogue)
{
    ScopedTestFolders folders;
    const QString root = folders.Path(QStringLiteral("cat"));
    QDir().mkpath(root + QStringLiteral("/Nature/Flowers"));
    // The folder outside the catalogue really exists, so the empty answer for "..\secret" comes
    // from the refusal to leave the root and not from a missing folder.
    QDir().mkpath(folders.Path(QStringLiteral("secret")));
    CAlbumList list;
    ASSERT_EQ(ReadIndexText(Banner() +
                                "n,f,NATURE\\flowers\r\nup,,..\\secret\r\nabs,,\\etc\r\n"
                                "here,,\r\nres,,:\r\n",
                            root, list),
              1);
    // The answer carries the spelling found on the disk, not the one in the index.
    EXPECT_EQ(list[0]->GetChild(0)->PictureFolder(), root + QStringLiteral("/Nature/Flowers/"));
    EXPECT_EQ(list[1]->PictureFolder(), QString());
    EXPECT_EQ(list[2]->PictureFolder(), QString());
    // An empty folder field means the catalogue root itself.
    EXPECT_EQ(list[3]->PictureFolder(), root + QStringLiteral("/"));
    EXPECT_EQ(list[4]->PictureFolder(), QString()); // ":" is no folder of the catalogue
}

TEST(CatalogueIndex, SampleCatalogueIndexesRead)
{
    struct Case {
        const char* folder;
        const char* index;
        std::size_t groups;
    } cases[] = {{"ILLUST", "illust.idx", 3}, {"FRAME", "bkg.idx", 1}, {"FRAME", "FRAME.idx", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CAlbumList list;
        const QString folder = cattest::DataDir() + QStringLiteral("/") + QLatin1String(c.folder);
        ASSERT_EQ(catalogue::ReadIndex(folder, QLatin1String(c.index), list), 1);
        EXPECT_EQ(list.size(), c.groups);
        for (const auto& g : list) {
            // A group without children is an album and needs a folder of its own; otherwise the
            // folders belong to the children.
            if (g->GetChildCount() == 0) {
                EXPECT_FALSE(g->PictureFolder().isEmpty());
            }
            for (int i = 0; i < g->GetChildCount(); ++i)
                EXPECT_FALSE(g->GetChild(i)->PictureFolder().isEmpty());
        }
    }
    CAlbumList list;
    catalogue::ReadIndex(cattest::DataDir() + QStringLiteral("/ILLUST"),
                         QStringLiteral("illust.idx"), list);
    EXPECT_EQ(list[1]->m_strName, Sjis("自然"));
    EXPECT_NE(list[1]->FindChild(Sjis("花")), nullptr);
}
