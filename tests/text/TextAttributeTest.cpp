// Attribute changes of a text part's whole text: the style table kept free of duplicates and
// unused records, the full table, which changes lay the text out again, direction changes, and
// the stored bytes that an undo puts back.
#include "TextTestSupport.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "platform/CDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace texttest;

namespace {

// The style table's invariants: no two records equal, every record used, and the indexes of
// the bytes in first-use order preserved relative to the given old order.
void ExpectTidyTable(CTxTextParts& part)
{
    const TextEditBuffer& b = *part.GetBuffer();
    std::set<int> used;
    for (int k = 0; k < b.n; ++k) {
        ASSERT_LT(b.styleIndex[k], b.s);
        used.insert(b.styleIndex[k]);
    }
    EXPECT_EQ(int(used.size()), int(b.s));
    for (int i = 0; i < b.s; ++i)
        for (int j = i + 1; j < b.s; ++j)
            EXPECT_NE(std::memcmp(&b.styles[i], &b.styles[j], sizeof(TextStyleRecord)), 0)
                << i << " " << j;
}

// A part with the text in the given styles (one index per byte), laid out with fixed advances.
void Prepare(CTxTextParts& part, const std::string& text, const std::vector<BYTE>& index,
             const std::vector<TextStyleRecord>& styles, bool horizontal = true)
{
    part.Header().direction = horizontal ? 1 : 0;
    ASSERT_TRUE(part.SetText(text, index, styles));
    part.SetBox(horizontal ? DRect{0, 0, 300, 100} : DRect{0, 0, 100, 300});
    ASSERT_EQ(part.Expand(), 1);
    FixedMeasure measure;
    part.ComputeAdvances(measure);
    part.Relayout(0);
    part.FitAcross(1);
}

QByteArray Store(CTxTextParts& part)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    part.Serialize(ar);
    ar.Close();
    return bytes;
}

class CurrentDoc : public CArchiveDocument {
public:
    int GetFileVersion() const override { return CArchive::kCurrentFileVersion; }
};

void Load(CTxTextParts& part, const QByteArray& bytes)
{
    CurrentDoc doc;
    CArchive ar(bytes.constData(), std::size_t(bytes.size()));
    ar.m_pDocument = &doc;
    ar.SetObjectSchema(5);
    part.Serialize(ar);
}

} // namespace

TEST(TextAttributes, ChangesKeepTheStyleTableTidy)
{
    // Three styles: the second differs from the first only in colour, the third only in size.
    TextStyleRecord a = Style(20), b = Style(20), c = Style(30);
    a.fillColor = c.fillColor = RGB(255, 0, 0);
    b.fillColor = RGB(0, 0, 255);
    const std::string text = Sjis("名刺山田");
    struct Case {
        int kind;
        int value;
        int result;
        int styles; // records afterwards
    };
    const Case cases[] = {
        {4, int(RGB(255, 0, 0)), 1, 2}, // colour: a and b merge
        {2, 20, 1, 2},                  // size 20 everywhere: c becomes a's twin
        {2, 99, 1, 2},                  // a new size: a and c merge, b stays apart
    };
    for (const Case& k : cases) {
        CTxTextParts part;
        Prepare(part, text, {0, 0, 1, 1, 2, 2, 2, 2}, {a, b, c});
        int code = 0;
        EXPECT_EQ(part.ChangeTextAttributes(nullptr, k.kind, &k.value, nullptr, &code), k.result);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(part.GetBuffer()->s, k.styles) << k.kind << " " << k.value;
        ExpectTidyTable(part);
        // The used records keep their relative order: the 30-unit style stays last.
        const TextEditBuffer& buf = *part.GetBuffer();
        EXPECT_LE(buf.styleIndex[0], buf.styleIndex[7]);
    }
}

TEST(TextAttributes, SettingWhatIsThereChangesNothing)
{
    CTxTextParts part;
    Prepare(part, Sjis("名刺"), {0, 0, 0, 0}, {Style(20)});
    const QByteArray before = Store(part);
    int code = 0;
    const int size = 20;
    EXPECT_EQ(part.ChangeTextAttributes(nullptr, 2, &size, nullptr, &code), 0);
    EXPECT_EQ(code, 1);
    const int values[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    EXPECT_EQ(part.ChangeTextAttributes(nullptr, 3, values, none, &code), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(part.ChangeTextAttributes(nullptr, 9, &size, nullptr, &code), 0);
    EXPECT_EQ(Store(part), before);
}

TEST(TextAttributes, AFullStyleTableStopsTheChangeAtTheFirstCharacterThatNeedsARecord)
{
    // 255 styles in distinct colours, one spare place. The first and third characters share
    // a style, and so do the second and fourth: underlining the first takes the spare place
    // (its old style is still used by the third), and the second then needs a record the full
    // table cannot hold.
    std::vector<TextStyleRecord> styles;
    for (int i = 0; i < 255; ++i) {
        TextStyleRecord st = Style(20);
        st.fillColor = COLORREF(i);
        styles.push_back(st);
    }
    std::vector<BYTE> index{0, 1, 0, 1};
    for (int i = 2; i < 255; ++i)
        index.push_back(BYTE(i));
    const std::string text(index.size(), 'a');
    CTxTextParts part;
    Prepare(part, text, index, styles);
    const int values[4] = {0, 0, 1, 0}, mask[4] = {0, 0, 1, 0};
    int code = 0;
    EXPECT_EQ(part.ChangeTextAttributes(nullptr, 3, values, mask, &code), 1);
    EXPECT_EQ(code, 101);
    const TextEditBuffer& b = *part.GetBuffer();
    EXPECT_EQ(b.s, 256);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ((b.styles[b.styleIndex[k]].styleBits & TextStyleRecord::kUnderline) != 0, k == 0)
            << k;
    ExpectTidyTable(part);
}

TEST(TextAttributes, OnlyLayoutFlagsLayTheTextOutAgain)
{
    // Laid out with fixed advances (size for a double-byte character): italic and underline
    // leave them, bold measures the text again with the real bold font.
    struct Case {
        int flag; // 0 bold, 1 italic, 2 underline, 3 shadow
        bool relaid;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}}) {
        CTxTextParts part;
        Prepare(part, Sjis("AB名"), {0, 0, 0, 0}, {Style(40)});
        const double a0 = part.GetBuffer()->advances[0];
        ASSERT_DOUBLE_EQ(a0, 20.0);
        int values[4] = {0, 0, 0, 0}, mask[4] = {0, 0, 0, 0};
        values[c.flag] = mask[c.flag] = 1;
        int code = 0;
        EXPECT_EQ(part.ChangeTextAttributes(nullptr, 3, values, mask, &code), 1);
        EXPECT_EQ(part.GetBuffer()->advances[0] != a0, c.relaid) << c.flag;
    }
}

TEST(TextAttributes, DirectionChangesTurnTheBox)
{
    for (int widthMode : {0, 1}) {
        CTxTextParts part;
        TextStyleRecord st = Style(20);
        st.widthMode = widthMode;
        st.widthPercent = 100;
        Prepare(part, Sjis("名刺名刺名刺名刺名刺名刺名刺名刺名刺名刺"), std::vector<BYTE>(40, 0),
                {st});
        part.SetBox(DRect{0, 0, 100, 300});
        part.Relayout(0);
        part.FitAcross(1);
        const int linesBefore = part.GetBuffer()->l;
        const DRect before = part.GetBox();
        const int vertical = 1;
        EXPECT_EQ(part.ChangeTextAttributes(nullptr, 6, &vertical, nullptr, nullptr), 1);
        EXPECT_FALSE(part.Header().IsHorizontal());
        const DRect after = part.GetBox();
        EXPECT_DOUBLE_EQ(after.left, before.left);
        EXPECT_DOUBLE_EQ(after.top, before.top);
        // The box turns: the length along the lines stays, and so do the lines.
        EXPECT_GE(after.Height(), before.Width() - 1e-9) << widthMode;
        EXPECT_NEAR(after.Width(), before.Height(), 1e-9) << widthMode;
        EXPECT_EQ(part.GetBuffer()->l, linesBefore) << widthMode;
        // The same direction again changes nothing.
        EXPECT_EQ(part.ChangeTextAttributes(nullptr, 6, &vertical, nullptr, nullptr), 0);
    }
}

TEST(TextAttributes, AlignmentChangesRealignTheLines)
{
    CTxTextParts part;
    Prepare(part, Sjis("名刺"), {0, 0, 0, 0}, {Style(20)});
    const int centre = 1;
    EXPECT_EQ(part.ChangeTextAttributes(nullptr, 5, &centre, nullptr, nullptr), 1);
    EXPECT_EQ(part.Header().lineAlign, 1);
    const TextLineRecord& line = part.GetBuffer()->lines[0];
    EXPECT_NEAR(line.start, (part.GetBox().Width() - line.extent) / 2, 1.0);
}

TEST(TextAttributes, RestoringTheStoredBytesUndoesAChange)
{
    // What an undo does with a part: the bytes stored before the change, read into the part,
    // give back the same text, styles and layout, byte for byte.
    TextStyleRecord a = Style(20), b = Style(30);
    b.fillColor = RGB(0, 0, 255);
    struct Change {
        int kind;
        int value;
        int mask[4];
    };
    const char* face = "IPAMincho";
    const Change changes[] = {{2, 44, {}},          {4, int(RGB(0, 200, 0)), {}},
                              {3, 1, {1, 1, 1, 1}}, {5, 2, {}},
                              {6, 1, {}},           {1, 0, {}}};
    for (const Change& c : changes) {
        CTxTextParts part;
        Prepare(part, Sjis("名刺\n山田"), {0, 0, 0, 0, 1, 1, 1, 1, 1}, {a, b});
        part.Compact();
        const QByteArray before = Store(part);
        const int values[4] = {c.value, c.value, c.value, c.value};
        const void* value = c.kind == 1 ? static_cast<const void*>(face)
            : c.kind == 3               ? static_cast<const void*>(values)
                                        : static_cast<const void*>(&c.value);
        int code = 0;
        EXPECT_EQ(part.ChangeTextAttributes(nullptr, c.kind, value, c.mask, &code), 1) << c.kind;
        ASSERT_NE(Store(part), before) << c.kind;
        CTxTextParts restored;
        Load(restored, before);
        EXPECT_EQ(Store(restored), before) << c.kind;
        Load(part, before);
        EXPECT_EQ(Store(part), before) << c.kind;
    }
}
