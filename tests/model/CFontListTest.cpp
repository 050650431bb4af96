/*
 * Tests a font-face list and the two helpers that fill controls with font sizes. Face names are
 * held in CP932, so expectations written in UTF-8 are converted on the way in and lists are
 * converted back before they are compared. The enumeration tests depend on particular font files
 * being installed and skip themselves otherwise. The remaining tests build their lists by hand, so
 * sorting, the archive byte layout and lookups are checked without any font.
 */
#include "model/CFontList.h"
#include "TestFonts.h"
#include "graphics/CArchive.h"
#include "platform/Cp932.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into the CP932 bytes the list stores; plain ASCII names are the same in
// both and are passed without it.
std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// Keeps the list's own order, so one vector comparison checks both content and sorting.
std::vector<std::string> Faces(const CFontList& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(cp932::ToUtf8(CFontList::FaceName(*list.GetAt(i))));
    return out;
}

const QString kMincho = QStringLiteral("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
const QString kGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
const QString kPGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf");
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kBitmap = QStringLiteral("/usr/share/fonts/X11/misc/6x13.pcf.gz");

TEST(FontList, EnumeratesOutlineFamiliesUnderJapaneseNames)
{
    // All five files are needed, because the expected list below is exact and a missing family
    // would change it.
    for (const QString& f : {kMincho, kGothic, kPGothic, kDejaVu, kBitmap})
        if (!QFile::exists(f))
            GTEST_SKIP() << "missing test font " << f.toStdString();
    TestFonts fonts({kMincho, kGothic, kPGothic, kDejaVu, kBitmap});

    CFontList list;
    // This entry is absent from the expected names: enumerating replaces what the list held.
    list.AddFace("stale");
    ASSERT_EQ(list.Enumerate(), TRUE);
    list.Sort(TRUE);
    // The IPA families under their Japanese names, the bitmap font left out, and the Windows
    // faces whose families are installed.
    EXPECT_EQ(Faces(list),
              (std::vector<std::string>{"DejaVu Sans", "IPA Pゴシック", "IPAゴシック", "IPA明朝",
                                        "MS Gothic", "MS Mincho", "MS PGothic", "ＭＳ Ｐゴシック",
                                        "ＭＳ ゴシック", "ＭＳ 明朝"}));

    const ENUMLOGFONT* gothic = list.FindFace(S("ＭＳ ゴシック"));
    ASSERT_NE(gothic, nullptr);
    EXPECT_EQ(gothic->elfLogFont.lfCharSet, SHIFTJIS_CHARSET);
    // The low two bits hold the pitch; the mask drops the family bits above them.
    EXPECT_EQ(gothic->elfLogFont.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_EQ(gothic->elfLogFont.lfWeight, 400);
    const ENUMLOGFONT* pgothic = list.FindFace(S("IPA Pゴシック"));
    ASSERT_NE(pgothic, nullptr);
    EXPECT_EQ(pgothic->elfLogFont.lfPitchAndFamily & 3, VARIABLE_PITCH);
    const ENUMLOGFONT* dejavu = list.FindFace("DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    EXPECT_EQ(dejavu->elfLogFont.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(std::string(dejavu->elfStyle), "Book");
}

TEST(FontList, BitmapFontsOnlyGiveNothing)
{
    if (!QFile::exists(kBitmap))
        GTEST_SKIP() << "missing test font";
    TestFonts fonts({kBitmap});
    CFontList list;
    // Even an enumeration that returns FALSE must empty the list.
    list.AddFace("stale");
    EXPECT_EQ(list.Enumerate(), FALSE);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FontList, SortFoldsWidthKanaAndCase)
{
    struct Case {
        std::vector<const char*> in;
        BOOL ascending;
        std::vector<std::string> out;
    };
    // Names equal after folding come out in reverse input order in both directions: "A", "a" gives
    // "a", "A" whether ascending or descending.
    const Case cases[] = {
        {{"b", "A", "a"}, TRUE, {"a", "A", "b"}}, // equal names reverse their order
        {{"b", "A", "a"}, FALSE, {"b", "a", "A"}},
        {{"ア", "ｱ", "あ", "ＡＢ", "ab"}, TRUE, {"ab", "ＡＢ", "あ", "ｱ", "ア"}},
        {{"明朝", "ゴシック", "Arial"}, TRUE, {"Arial", "ゴシック", "明朝"}},
        {{}, TRUE, {}},
    };
    for (const Case& c : cases) {
        CFontList list;
        for (const char* f : c.in)
            list.AddFace(S(f));
        list.Sort(c.ascending);
        EXPECT_EQ(Faces(list), c.out);
    }
}

TEST(FontList, NameTableRoundTripAndLookups)
{
    CFontList list;
    list.AddFace(S("ＭＳ 明朝"));
    list.AddFace("Arial");
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    const std::string mincho = S("ＭＳ 明朝");
    // The layout is a four-byte little-endian count, then for each name a length byte and its
    // CP932 bytes without a terminator.
    QByteArray expected("\x02\x00\x00\x00", 4);
    expected.append(char(mincho.size())).append(mincho.data(), qsizetype(mincho.size()));
    // The literal is split because "\x05A" would be read as one longer hex escape.
    expected.append("\x05"
                    "Arial");
    EXPECT_EQ(bytes, expected);

    // Loading appends; over-long names keep their first 31 bytes of whole characters.
    const std::string longAscii(40, 'x');
    const std::string longKanji = S("明朝明朝明朝明朝明朝明朝明朝明朝明朝明朝"); // 40 bytes
    // Raises the count from 2 to 4 to cover the two names appended next.
    bytes.replace(0, 4, QByteArray("\x04\x00\x00\x00", 4));
    bytes.append(char(40)).append(longAscii.data(), 40);
    bytes.append(char(40)).append(longKanji.data(), 40);
    CFontList loaded;
    loaded.AddFace("first");
    {
        CArchive ar(&bytes, CArchive::load);
        loaded.Serialize(ar);
    }
    ASSERT_EQ(loaded.GetCount(), 5);
    // "first" keeps index 0, so the four loaded names take 1 to 4.
    EXPECT_EQ(CFontList::FaceName(*loaded.GetAt(1)), mincho);
    EXPECT_EQ(CFontList::FaceName(*loaded.GetAt(3)), std::string(31, 'x'));
    // Each kanji takes two bytes, so a cut at 31 would split the sixteenth; 15 whole characters
    // make 30 bytes.
    EXPECT_EQ(CFontList::FaceName(*loaded.GetAt(4)), longKanji.substr(0, 30));
    EXPECT_EQ(loaded.GetAt(2)->elfLogFont.lfWeight, 0); // a stored record is all zero
    EXPECT_EQ(loaded.GetAt(2)->elfLogFont.lfCharSet, 0);

    // A count of zero and one with every bit set both load as no names. The explicit length of 4
    // is needed because the first literal starts with a NUL.
    for (const char* count : {"\x00\x00\x00\x00", "\xFF\xFF\xFF\xFF"}) {
        QByteArray none(count, 4);
        CArchive ar(&none, CArchive::load);
        CFontList empty;
        empty.Serialize(ar);
        EXPECT_EQ(empty.GetCount(), 0);
    }

    EXPECT_EQ(loaded.FindFaceIndex("Arial"), 2);
    EXPECT_EQ(loaded.FindFaceIndex("arial"), -1); // exact comparison
    EXPECT_EQ(loaded.FindFace("nothing"), nullptr);
    EXPECT_EQ(loaded.GetAt(5), nullptr);
    // The index refers to the list passed in and the result to the list called on: Arial is 2 in
    // loaded and 1 in list.
    EXPECT_EQ(list.TranslateIndex(2, loaded), 1);  // Arial
    EXPECT_EQ(list.TranslateIndex(0, loaded), -1); // "first" is not in list
    EXPECT_EQ(list.TranslateIndex(9, loaded), -1);
}

TEST(FontList, FontSizeControls)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    EXPECT_EQ(FillFontSizeCombo(&combo), TRUE);
    // The count and a first item of "5" show that the "old" entry was cleared before filling.
    ASSERT_EQ(combo.count(), 19);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("5"));
    EXPECT_EQ(combo.itemText(18), QStringLiteral("72"));
    QListWidget listBox;
    EXPECT_EQ(FillFontSizeListBox(&listBox), TRUE);
    ASSERT_EQ(listBox.count(), 19);
    EXPECT_EQ(listBox.item(8)->text(), QStringLiteral("14"));
}

} // namespace
