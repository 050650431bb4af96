// The face list of the font-name combo on a fixed set of fonts: the Japanese and the other
// faces, the same-face entry first in the alphanumeric list, sorting without duplicates, and a
// machine without the default face.
#include "TestFonts.h"
#include "sheets/CFontNameComboBox.h"
#include "sheets/CTextSheet.h"
#include "sheets/CTextStylePage.h"

#include "platform/Cp932.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace {

const QString kMincho = QStringLiteral("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
const QString kGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kDejaVuSerif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");

std::vector<std::string> Items(const CFontNameComboBox& combo)
{
    std::vector<std::string> out;
    for (int i = 0; i < combo.count(); ++i)
        out.push_back(combo.itemText(i).toStdString());
    return out;
}

bool HaveFonts()
{
    for (const QString& f : {kMincho, kGothic, kDejaVu, kDejaVuSerif})
        if (!QFile::exists(f))
            return false;
    return true;
}

const char* const kSame = "(日本語用と同じフォント)";

TEST(FontNameCombo, JapaneseAndOtherFacesInNameOrder)
{
    if (!HaveFonts())
        GTEST_SKIP() << "missing test fonts";
    TestFonts fonts({kDejaVuSerif, kGothic, kMincho, kDejaVu});

    CFontNameComboBox japanese;
    ASSERT_EQ(japanese.BuildFontList(nullptr), TRUE);
    ASSERT_TRUE(japanese.HasDefault());
    japanese.FillList(CFontNameComboBox::kJapaneseFaces, QString());
    EXPECT_EQ(Items(japanese),
              (std::vector<std::string>{"IPAゴシック", "IPA明朝", "MS Gothic", "MS Mincho",
                                        "ＭＳ ゴシック", "ＭＳ 明朝"}));

    CFontNameComboBox other;
    other.BuildFontList(nullptr);
    other.FillList(CFontNameComboBox::kOtherFaces, QString::fromUtf8(kSame));
    EXPECT_EQ(Items(other), (std::vector<std::string>{kSame, "DejaVu Sans", "DejaVu Serif"}));
    // The first item carries the default face's record under the label.
    const CFontNameComboBox::ItemFont* first = other.GetItemFont(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag, 4u);
    EXPECT_EQ(first->font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(cp932::ToQString(first->font.lfFaceName).toStdString(), kSame);

    // Faces are found exactly and listed once; an index outside the list has no face.
    EXPECT_EQ(other.FindFace("DejaVu Serif"), 2);
    EXPECT_EQ(other.FindFace("dejavu serif"), -1);
    EXPECT_EQ(other.AddFont(other.GetItemFont(1)->font, 4, 0), -1);
    EXPECT_EQ(other.GetFaceName(other.count()), nullptr);
    EXPECT_EQ(other.GetFaceName(-1), nullptr);
    EXPECT_STREQ(other.GetFaceName(1), "DejaVu Sans");
    // All faces with filter 0; every item 18 pixels high.
    CFontNameComboBox all;
    all.BuildFontList(nullptr);
    const int records = all.FillList(CFontNameComboBox::kAllFaces, QString());
    EXPECT_EQ(records, all.count());
    QStyleOptionViewItem option;
    EXPECT_EQ(all.itemDelegate()->sizeHint(option, all.model()->index(0, 0)).height(), 18);
}

TEST(FontNameCombo, WithoutTheDefaultFaceTheStylePageStillOffersTheSameFaceFirst)
{
    if (!HaveFonts())
        GTEST_SKIP() << "missing test fonts";
    TestFonts fonts({kMincho, kDejaVu});
    CFontNameComboBox combo;
    combo.BuildFontList(nullptr);
    EXPECT_FALSE(combo.HasDefault());
    combo.FillList(CFontNameComboBox::kOtherFaces, QString::fromUtf8(kSame));
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"DejaVu Sans"}));

    // The page's list: item 0 still means the same face as the Japanese font.
    CTextSheet sheet;
    CFontNameComboBox* alphanumeric = sheet.StylePage()->Face2Combo();
    EXPECT_EQ(Items(*alphanumeric), (std::vector<std::string>{kSame, "DejaVu Sans"}));
    EXPECT_EQ(alphanumeric->GetFaceName(0), nullptr);
}

} // namespace
