// Name alignment: the lines of the name-alignment table, the split into family and given name,
// the spacings a matching entry gives, the fit into the frame and the underline of each fill.
#include "BarcodeTestUtil.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "carddata/CTxFrameParts.h"
#include "carddata/NameAlignTable.h"
#include "model/CTxEditSite.h"
#include "platform/Cp932.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using barcodetest::Canvas;

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

void WriteTable(const QString& folder, const char* text)
{
    QFile f(folder + QStringLiteral("/NAMEALIGN.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The table is the program's one table: each test starts it empty.
struct TableReset {
    TableReset() { CNameAlignTable::Instance().Clear(); }
    ~TableReset() { CNameAlignTable::Instance().Clear(); }
};

int Ink(const QImage& image, int fromRow = 0)
{
    int n = 0;
    for (int y = fromRow; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

} // namespace

TEST(NameAlign, TableLines)
{
    const struct {
        const char* line;
        bool valid;
    } cases[] = {
        {"2,2,20,100,20", true},
        {"2,2,-10,100,20", false}, // negative family spacing
        {"2,2,10,-1,20", false},   // negative gap
        {"2,2,10,100,-50", true},  // a negative given spacing is allowed
        {"0,3,5,0,40", true},
        {" 1 , 1 , 0 , 200 , 0 , extra, 9", true}, // blanks and tokens after the fifth
        {"\"2\",\"3\",10,100,10", true},
        {"0,0,1,1,1", false},         // both lengths 0
        {"1,2,3,4", false},           // four tokens
        {"yamada,taro,a,b,c", false}, // text reads as zeros
        {"", false},
        {"0,3,0,0,-200", false},        // total width below 0
        {"500,500,100,100,100", false}, // total width above 100000
        // Fields beyond any width: refused before they overflow the sums (4 x this given
        // spacing wraps round to 100) or lose their high bits.
        {"0,5,0,0,4611686018427387929", false},
        {"9223372036854775807,4,0,0,0", false},
        {"1,1,3000000000,0,0", false},
    };
    for (const auto& c : cases) {
        NameAlignEntry e;
        EXPECT_EQ(CNameAlignTable::ParseLine(c.line, e) != 0, c.valid) << c.line;
    }
    NameAlignEntry e;
    ASSERT_TRUE(CNameAlignTable::ParseLine(" 1 , 1 , 0 , 200 , 0 , extra, 9", e));
    EXPECT_EQ(e.familyLength, 1);
    EXPECT_EQ(e.gap, 200);
}

TEST(NameAlign, TableIsReadFromTheProgramFolderAndLookedForAgainWhileEmpty)
{
    ScopedTestFolders folders;
    TableReset reset;
    const QString program = folders.UseProgramDir();
    EXPECT_EQ(CTxFrameParts::FindNameAlignEntry(S("山田"), S("太郎")), nullptr);
    WriteTable(program,
               "2,2,-10,100,20\r\nbad line\r\n2,2,20,100,20\r\n2,2,1,1,1\r\n0,3,5,0,40\r\n");
    // No restart needed while the table was empty.
    const NameAlignEntry* e = CTxFrameParts::FindNameAlignEntry(S("山田"), S("太郎"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->familySpacing, 20); // the first valid match wins
    EXPECT_EQ(CNameAlignTable::Instance().GetCount(), 3);
    ASSERT_NE(CTxFrameParts::FindNameAlignEntry("", S("ひかる")), nullptr);
    EXPECT_EQ(CTxFrameParts::FindNameAlignEntry(S("山"), S("太郎")), nullptr);
}

TEST(NameAlign, ThreadsLookingUpAtOnceFindTheTableReadOnce)
{
    // The print workers of a job where nothing has drawn a name yet all look up their first
    // name at once: the file is read once, and every worker finds the same whole table.
    ScopedTestFolders folders;
    TableReset reset;
    WriteTable(folders.UseProgramDir(), "2,2,20,100,20\r\n0,3,5,0,40\r\n1,1,0,200,0\r\n");
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<const NameAlignEntry*> found(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            found[std::size_t(i)] = CTxFrameParts::FindNameAlignEntry(S("山田"), S("太郎"));
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(CNameAlignTable::Instance().GetCount(), 3);
    for (const NameAlignEntry* e : found) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e, found[0]);
        EXPECT_EQ(e->familySpacing, 20);
    }
}

TEST(NameAlign, SplitAtTheFirstFullWidthSpace)
{
    const struct {
        const char* name;
        const char* family;
        const char* given;
    } cases[] = {
        {"山田　太郎", "山田", "太郎"},
        {"山田 太郎", "", "山田 太郎"},         // a half-width space does not divide
        {"山田　太郎　次", "山田", "太郎　次"}, // further full-width spaces stay
        {"ﾔﾏﾀﾞ　ﾀﾛｳ", "ヤマダ", "タロウ"},      // half-width katakana made full-width
        {"ﾊﾟｰﾄ", "", "パート"},
        {"　花子", "", "花子"},
    };
    for (const auto& c : cases) {
        std::string family, given, extra = "x";
        EXPECT_EQ(CTxFrameParts::SplitName(S(c.name), family, given, extra), 1) << c.name;
        EXPECT_EQ(cp932::ToUtf8(family), c.family) << c.name;
        EXPECT_EQ(cp932::ToUtf8(given), c.given) << c.name;
        EXPECT_EQ(extra, "");
    }
    std::string family, given, extra;
    EXPECT_EQ(CTxFrameParts::SplitName("", family, given, extra), 0);
}

TEST(NameAlign, EntrySpacesFamilyGapAndGivenName)
{
    Canvas c(1200, 200);
    CTxFrameParts f(DRect{0, 0, 1200, 150});
    f.m_style.sizeMode = FrameTextStyle::kSetSize;
    f.m_style.fontSize = 200;
    const NameAlignEntry entry{2, 2, 20, 100, 20};
    const std::string family = S("山田"), given = S("太郎");
    f.LayoutName(&c.dc, family, given, &entry);
    EXPECT_DOUBLE_EQ(f.m_style.widthPercent, 100.0);
    std::vector<DRect> boxes;
    f.PlaceNameChars(&c.dc, boxes, family, given);
    ASSERT_EQ(boxes.size(), 5u);
    const double h = f.m_layout.charHeight;
    const double w0 = boxes[0].Width(), w2 = boxes[2].Width();
    EXPECT_NEAR(boxes[1].left - boxes[0].right, 0.2 * w0, 0.01);
    EXPECT_NEAR(boxes[2].left - boxes[1].right, h, 0.01); // one full character
    EXPECT_NEAR(boxes[3].left - boxes[2].right, 0.2 * w2, 0.01);
    EXPECT_DOUBLE_EQ(boxes[4].left, boxes[4].right); // the end, no character

    // A given name alone with an entry 0,3: only the given spacing.
    const NameAlignEntry three{0, 3, 5, 0, 40};
    const std::string name = S("ひかる");
    f.LayoutName(&c.dc, "", name, &three);
    f.PlaceNameChars(&c.dc, boxes, "", name);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_NEAR(boxes[0].left, 0.0, 1e-9);
    EXPECT_NEAR(boxes[1].left - boxes[0].right, 0.4 * boxes[0].Width(), 0.01);

    // Without an entry every spacing is 10 %.
    f.LayoutName(&c.dc, family, given, nullptr);
    f.PlaceNameChars(&c.dc, boxes, family, given);
    EXPECT_NEAR(boxes[2].left - boxes[1].right, 0.1 * f.m_layout.charHeight, 0.01);
}

TEST(NameAlign, FitIntoTheFrame)
{
    Canvas c(400, 200);
    const std::string family = S("勅使河原"), given = S("龍之介");
    const NameAlignEntry entry{4, 3, 10, 100, 10};
    struct Case {
        int mode;
        DRect box;
    } const cases[] = {
        {FrameTextStyle::kAuto, DRect{0, 0, 300, 100}},
        {FrameTextStyle::kFitFrame, DRect{0, 0, 300, 100}},
        {FrameTextStyle::kSetSize, DRect{0, 0, 300, 100}},
        {FrameTextStyle::kAuto, DRect{0, 0, 100, 300}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        CTxFrameParts f(k.box);
        f.m_style.sizeMode = k.mode;
        f.m_style.fontSize = 100;
        f.m_style.horizontal = k.box.Width() > k.box.Height() ? 1 : 0;
        const double along = f.m_style.horizontal ? k.box.Width() : k.box.Height();
        const double total = f.FitName(&c.dc, family, given, &entry);
        EXPECT_LE(total, along * 1.01);
        EXPECT_GE(f.m_style.widthPercent, 5.0);
        if (k.mode == FrameTextStyle::kSetSize) {
            EXPECT_EQ(f.m_style.fontSize, 100); // the set size is kept
        }
        if (k.mode == FrameTextStyle::kFitFrame) {
            EXPECT_LT(f.m_style.widthPercent, 100.0); // narrower, not lower
        }
        if (k.mode == FrameTextStyle::kAuto) {
            EXPECT_DOUBLE_EQ(f.m_style.widthPercent, 100.0);
        }
    }
    // A short name that fits resets the width scale to 100 and takes the frame's height.
    CTxFrameParts f(DRect{0, 0, 1000, 100});
    f.m_style.widthPercent = 40.0;
    f.FitName(&c.dc, S("林"), S("一"), nullptr);
    EXPECT_DOUBLE_EQ(f.m_style.widthPercent, 100.0);
    EXPECT_EQ(f.m_style.fontSize, 283); // 100 units = 283 tenths of a point
}

TEST(NameAlign, UnderlineWithSolidAndHatchedFillsOnly)
{
    ScopedTestFolders folders;
    TableReset reset;
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE(kind);
        int ink[2] = {};
        for (int underline = 0; underline < 2; ++underline) {
            Canvas c(800, 200);
            CTxFrameParts f(DRect{0, 0, 800, 150});
            f.m_style.fill.kind = kind;
            f.m_style.fill.hatch = 4;
            f.m_style.paint.color0 = RGB(200, 0, 0);
            f.m_style.paint.color1 = RGB(0, 0, 200);
            f.m_style.face1Style = underline ? 4 : 0;
            f.m_style.alignment = 1;
            f.DrawName(&c.dc, S("山田　太郎"));
            ink[underline] = Ink(c.image);
            KeepPictureToLookAt(c.image,
                                QStringLiteral("name_fill%1_u%2.png").arg(kind).arg(underline));
        }
        EXPECT_GT(ink[0], 500);
        if (kind == 3) {
            EXPECT_EQ(ink[1], ink[0]);
        } else {
            EXPECT_GT(ink[1], ink[0] + 300);
        }
    }
}

namespace {

// Field kinds as the record store gives them.
class NameSite : public CTxEditSite {
public:
    int QueryCardData(int group, int index) override
    {
        return group == 1 && index == 0 ? 2 : group == 3 && index == 1 ? 3 : 0;
    }
};

} // namespace

// After the property sheet changed a frame, the view fits its current text: a bound name with
// alignment is fitted as a name.
TEST(NameAlign, LayoutTextFitsABoundNameAsAName)
{
    ScopedTestFolders folders;
    TableReset reset;
    Canvas c(300, 100);
    NameSite site;
    const std::string name = S("勅使河原　龍之介");
    CTxFrameParts byName(DRect{0, 0, 300, 100});
    byName.m_nGroup = 1;
    byName.m_nField = 0;
    byName.m_style.nameAuto = 1;
    byName.m_style.sizeMode = FrameTextStyle::kFitFrame;
    byName.m_strMerged = name;
    CTxFrameParts expected(byName);
    byName.LayoutText(&c.dc, &site);
    std::string family, given, extra;
    CTxFrameParts::SplitName(name, family, given, extra);
    expected.FitName(&c.dc, family, given, CTxFrameParts::FindNameAlignEntry(family, given));
    EXPECT_DOUBLE_EQ(byName.m_style.widthPercent, expected.m_style.widthPercent);
    EXPECT_LT(byName.m_style.widthPercent, 100.0);

    // Without the alignment bit the same text is fitted as ordinary text.
    CTxFrameParts plain(expected);
    plain.m_style = byName.m_style;
    plain.m_style.nameAuto = 0;
    plain.m_style.widthPercent = 100.0;
    plain.LayoutText(&c.dc, &site);
    EXPECT_NE(plain.m_style.widthPercent, byName.m_style.widthPercent);
}
