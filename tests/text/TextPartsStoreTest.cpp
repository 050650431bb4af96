// The stored form of the text part: round trips of every schema and of old documents, the
// empty text, copies, and damaged blocks that must read as an empty text or be refused.
#include "TextTestSupport.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "graphics/CArchiveException.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace texttest;

namespace {

// Stands in for the document that owns an archive, so that Load can present the same bytes as
// coming from a file of a chosen version.
class VersionDoc : public CArchiveDocument {
public:
    explicit VersionDoc(int version) : m_version(version) { }
    int GetFileVersion() const override { return m_version; }

private:
    int m_version;
};

// The part record and rectangle record as a given schema stored them.
void WriteBase(CArchive& ar, UINT schema)
{
    ar << DWORD(2);
    WritePoint(ar, DPoint{10, 20});
    WritePoint(ar, DPoint{110, 70});
    ar << int(0);
    if (schema >= 2)
        ar << int(0);
    if (schema == 4)
        ar << int(0) << int(0);
    if (schema >= 5)
        ar << int(0) << int(0) << WORD(0);
    ar << 0.0 << WORD(0);
}

// The seed makes the two gradients of a part differ, so a reader that swapped them would fail the
// comparisons. All eight stops are filled although stopCount is 3, because the tests compare whole
// records, including the entries past the count.
TextGradientRecord Gradient(int seed)
{
    TextGradientRecord g;
    g.on = 1;
    g.kind = 3 + seed;
    g.rotation = 30.0 + seed;
    g.centreX = 40;
    g.centreY = 60;
    g.flags = 0x0100;
    g.zoom = 7;
    g.value = 11;
    g.word = 13;
    g.stopCount = 3;
    for (int i = 0; i < 8; ++i) {
        g.stopPos[i] = i * 10;
        g.stopColor[i] = COLORREF(0x010203 * (i + seed));
    }
    return g;
}

// A text part with two styles laid out in its box.
void Fill(CTxTextParts& part)
{
    part.Header() = TextPartsHeader{1, 1, 2, -10, 20};
    part.TextGradient() = Gradient(1);
    part.ShadowGradient() = Gradient(2);
    part.m_dwReserved1 = 0x11223344;
    part.m_dwReserved2 = 0x55667788;
    part.SetLayoutScale(254.0);
    const std::string text = Sjis("名刺の文字\nABC");
    // The text is 14 bytes in CP932: five double-byte characters, the line feed and three letters.
    // With one index per byte, the last entry puts just the C into the bold style.
    std::vector<BYTE> index(text.size(), 0);
    index[text.size() - 1] = 1;
    TextStyleRecord bold = Style(30);
    bold.styleBits = TextStyleRecord::kBold;
    bold.kept80 = 0x7F;
    ASSERT_TRUE(part.SetText(text, index, {Style(20), bold}));
    part.SetBox(DRect{10, 20, 110, 70});
    part.Expand();
    FixedMeasure m;
    part.ComputeAdvances(m);
    part.Relayout(0);
    part.Compact();
}

QByteArray Store(CTxTextParts& part)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    part.Serialize(ar);
    ar.Close();
    return bytes;
}

// The bytes of the text part's own fields as stored now (after the base records).
QByteArray OwnBytes(CTxTextParts& part)
{
    QByteArray all = Store(part);
    QByteArray base;
    {
        CArchive ar(&base, CArchive::store);
        WriteBase(ar, 5);
        ar.Close();
    }
    return all.mid(base.size());
}

// Reads bare part bytes that carry no class header, so the schema has to be given by hand before
// Serialize. The document is declared before the archive because the archive keeps a plain pointer
// to it.
void Load(CTxTextParts& part, const QByteArray& bytes, UINT schema, int version)
{
    VersionDoc doc(version);
    CArchive ar(bytes.constData(), std::size_t(bytes.size()));
    ar.m_pDocument = &doc;
    ar.SetObjectSchema(schema);
    part.Serialize(ar);
}

// Base records of the schema, then the given text-part bytes.
QByteArray WithBase(UINT schema, const QByteArray& own)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    WriteBase(ar, schema);
    ar.Close();
    return bytes + own;
}

} // namespace

TEST(TextPartsStore, EverySchemaReadsBackTheSameText)
{
    CTxTextParts original;
    Fill(original);
    const QByteArray own = OwnBytes(original);
    for (UINT schema = 1; schema <= 5; ++schema) {
        // Before schema 2 the second reserved word is not stored.
        const QByteArray stored = schema >= 2 ? own : own.left(own.size() - 4);
        CTxTextParts part;
        Load(part, WithBase(schema, stored), schema, CArchive::kCurrentFileVersion);
        EXPECT_EQ(part.GetBlock(), original.GetBlock()) << schema;
        EXPECT_EQ(part.m_dwReserved1, 0x11223344u);
        EXPECT_EQ(part.m_dwReserved2, schema >= 2 ? 0x55667788u : 0u) << schema;
        EXPECT_EQ(std::memcmp(&part.Header(), &original.Header(), sizeof(TextPartsHeader)), 0);
        // 112 is the size of one gradient record; the two together make the 224 bytes that other
        // tests skip.
        EXPECT_EQ(std::memcmp(&part.TextGradient(), &original.TextGradient(), 112), 0);
        EXPECT_EQ(std::memcmp(&part.ShadowGradient(), &original.ShadowGradient(), 112), 0);
        // The box comes from the points in WriteBase, which repeat the corners that Fill sets.
        EXPECT_EQ(part.GetBox().right, 110.0);
        // The caret style becomes the first character's.
        EXPECT_EQ(part.CaretStyle().size, 20);
        // Storing again must give identical bytes whatever schema was read. Schema 1 is left out
        // because its second reserved word came back as 0 and would differ in the last four bytes.
        if (schema >= 2) {
            EXPECT_EQ(OwnBytes(part), own) << schema;
        }
    }
}

TEST(TextPartsStore, LayoutScalesBeyondAnyUnitReadAsTheCanvas)
{
    // Values up to 1e6 must come back as stored, while larger, negative, infinite and NaN ones
    // become 254. Since a bad value is replaced on reading, EXPECT_EQ works even for the NaN case,
    // and the text block must survive untouched.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double stored, read;
    } cases[] = {{600, 600}, {1e6, 1e6}, {1.5e6, 254}, {-1e300, 254}, {inf, 254}, {nan, 254}};
    for (const auto& c : cases) {
        CTxTextParts original;
        Fill(original);
        original.SetLayoutScale(c.stored);
        CTxTextParts part;
        Load(part, WithBase(5, OwnBytes(original)), 5, CArchive::kCurrentFileVersion);
        EXPECT_EQ(part.GetLayoutScale(), c.read) << c.stored;
        EXPECT_EQ(part.GetBlock(), original.GetBlock()) << c.stored;
    }
}

TEST(TextPartsStore, OldDocumentsHoldOneShortGradient)
{
    // The old 104-byte record: bytes 0-1, 4-31, 32-35 (stops), 36-67 (positions), 68-99 (colours).
    BYTE old[104];
    // Values run from 1 to 104, so no source byte is zero and a cleared byte in the result can't
    // be mistaken for a copied one.
    for (int i = 0; i < 104; ++i)
        old[i] = BYTE(i + 1);
    CTxTextParts original;
    Fill(original);
    const QByteArray own = OwnBytes(original);
    // Replace the two gradients (after 4 + 8 + 16 bytes) by the old record.
    const QByteArray oldOwn =
        own.left(28) + QByteArray(reinterpret_cast<const char*>(old), 104) + own.mid(28 + 224);
    CTxTextParts part;
    // The file version, not the schema, selects the old gradient form here: the schema is 5 as in
    // the current round trips.
    Load(part, WithBase(5, oldOwn), 5, 0x400);
    const auto* g = reinterpret_cast<const BYTE*>(&part.TextGradient());
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[1], 2);
    // Old bytes 2 and 3 are not carried over; the two positions are cleared.
    EXPECT_EQ(g[2], 0);
    EXPECT_EQ(g[3], 0);
    for (int i = 4; i < 32; ++i)
        EXPECT_EQ(g[i], i + 1) << i;
    for (int i = 32; i < 44; ++i)
        EXPECT_EQ(g[i], 0) << i;
    // From here on the fields sit 12 bytes later than in the old record. Byte 44 comes from old
    // byte 32 and so holds 33; byte 111 comes from old byte 99 and holds 100.
    for (int i = 44; i < 48; ++i)
        EXPECT_EQ(g[i], i - 12 + 1) << i;
    for (int i = 48; i < 112; ++i)
        EXPECT_EQ(g[i], i - 12 + 1) << i;
    // Old files have no second gradient, so the shadow gets defaults: switched off, with two stops
    // from yellow at 0 to orange at 100 (COLORREF keeps red in the low byte).
    const TextGradientRecord& shadow = part.ShadowGradient();
    EXPECT_EQ(shadow.on, 0);
    EXPECT_EQ(shadow.stopCount, 2);
    EXPECT_EQ(shadow.stopPos[0], 0);
    EXPECT_EQ(shadow.stopPos[1], 100);
    EXPECT_EQ(shadow.stopColor[0], 0x0000FFFFu);
    EXPECT_EQ(shadow.stopColor[1], 0x000080FFu);
    EXPECT_EQ(part.GetBlock(), original.GetBlock());
}

TEST(TextPartsStore, EmptyTextKeepsItsZeroBlockUntilCompacted)
{
    CTxTextParts empty;
    empty.Header().direction = 1;
    const QByteArray own = OwnBytes(empty);
    // The last two terms are the block, which is just three zero WORD counts when there is no
    // text, and the second reserved word.
    EXPECT_EQ(own.size(), 4 + 8 + 16 + 224 + 6 + 4);
    EXPECT_EQ(own.mid(4 + 8 + 16 + 224, 6), QByteArray(6, '\0'));
    CTxTextParts part;
    Load(part, WithBase(5, own), 5, CArchive::kCurrentFileVersion);
    EXPECT_TRUE(part.HasBlock());
    EXPECT_EQ(part.GetBlock().size(), 6u);
    // A zero block still counts as a present block, so the part doesn't report itself empty until
    // Expand has unpacked it. Compact then drops the block instead of writing a zero one again.
    EXPECT_EQ(part.IsEmpty(), 0);
    part.Expand();
    EXPECT_EQ(part.IsEmpty(), 1);
    part.Compact();
    EXPECT_FALSE(part.HasBlock());
    EXPECT_EQ(part.IsEmpty(), 1);
}

TEST(TextPartsStore, CopiesOwnTheirText)
{
    auto original = std::make_unique<CTxTextParts>();
    Fill(*original);
    std::unique_ptr<CTxParts> copy(original->Clone(1));
    auto* text = dynamic_cast<CTxTextParts*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetBlock(), original->GetBlock());
    const std::string before = original->GetText();
    // The original is destroyed before the copy's text is read, so a copy that shared the text
    // would be caught here.
    original.reset();
    EXPECT_EQ(text->GetText(), before);
    EXPECT_EQ(text->m_dwReserved2, 0x55667788u);
}

TEST(TextPartsStore, DocumentsFindTheClassByName)
{
    // Must come before ReadObject, which creates the object from the class name in the stream.
    RegisterTextClasses();
    CTxTextParts original;
    Fill(original);
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        ar.WriteObject(&original);
        // The storing archive is closed before the same byte array is opened for loading, so that
        // all its output has arrived.
        ar.Close();
    }
    CArchive ar(&bytes, CArchive::load);
    // Asks for the base class, so the cast below proves that the name in the stream led to the
    // derived one. The caller owns the object returned.
    std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CTxParts)));
    auto* part = dynamic_cast<CTxTextParts*>(read.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetBlock(), original.GetBlock());
}

TEST(TextPartsStore, DamagedBlocksReadAsEmptyText)
{
    // A sound block of "あい\n" and "A" (n 4, one style, two lines), then each damage.
    struct Block {
        std::vector<BYTE> text{0x82, 0xA0, 0x82, 0xA2, 0x0A, 'A'};
        std::vector<BYTE> index{0, 0, 0, 0, 0, 0};
        std::vector<TextStyleRecord> styles{Style(10)};
        std::vector<TextLineRecord> lines;
        // Index, advances and positions have one entry per byte. A double-byte character puts its
        // whole advance on the first byte and 0 on the second, and positions start again at 0 for
        // the A on the second line.
        std::vector<double> advances{10, 0, 10, 0, 5, 5};
        std::vector<double> positions{0, 10, 10, 20, 20, 0};
        int n = -1, s = -1, l = -1; // counts written instead of the sizes, when set
        Block()
        {
            TextLineRecord a, b;
            a.first = 0;
            a.count = 5;
            b.first = 5;
            b.count = 1;
            lines = {a, b};
        }
        // The counts come first, then the six arrays in this order. Only the text's size is
        // written for the per-byte arrays, so a case that resizes the text must resize index,
        // advances and positions with it.
        QByteArray Bytes() const
        {
            QByteArray out;
            const WORD wn = WORD(n >= 0 ? n : int(text.size()));
            const WORD ws = WORD(s >= 0 ? s : int(styles.size()));
            const WORD wl = WORD(l >= 0 ? l : int(lines.size()));
            out.append(reinterpret_cast<const char*>(&wn), 2);
            out.append(reinterpret_cast<const char*>(&ws), 2);
            out.append(reinterpret_cast<const char*>(&wl), 2);
            out.append(reinterpret_cast<const char*>(text.data()), qsizetype(text.size()));
            out.append(reinterpret_cast<const char*>(index.data()), qsizetype(index.size()));
            out.append(reinterpret_cast<const char*>(styles.data()),
                       qsizetype(styles.size() * sizeof(TextStyleRecord)));
            out.append(reinterpret_cast<const char*>(lines.data()),
                       qsizetype(lines.size() * sizeof(TextLineRecord)));
            out.append(reinterpret_cast<const char*>(advances.data()),
                       qsizetype(advances.size() * 8));
            out.append(reinterpret_cast<const char*>(positions.data()),
                       qsizetype(positions.size() * 8));
            return out;
        }
    };
    struct Case {
        const char* name;
        std::function<void(Block&)> damage;
    };
    const Case cases[] = {
        {"sound", [](Block&) {}},
        {"more than 8192 bytes",
         [](Block& b) {
             const std::size_t n = 8193;
             b.text.assign(n, 'A');
             b.index.assign(n, 0);
             b.advances.assign(n, 5);
             b.positions.assign(n, 0);
             b.lines.resize(1);
             b.lines[0].first = 0;
             b.lines[0].count = 8193;
         }},
        {"more than 256 styles", [](Block& b) { b.styles.resize(257); }},
        {"more than 512 lines",
         [](Block& b) {
             b.lines.resize(513);
             for (auto& l : b.lines)
                 l = TextLineRecord{};
         }},
        {"text without styles", [](Block& b) { b.styles.clear(); }},
        {"lines that reach past an empty text",
         [](Block& b) {
             b.text.clear();
             b.index.clear();
             b.advances.clear();
             b.positions.clear();
             b.lines.resize(1);
             // The end, 60000 + 5000 = 65000, still fits in 16 bits, so the line is out of range
             // without any wrap-around.
             b.lines[0].first = 60000;
             b.lines[0].count = 5000;
         }},
        {"text without lines", [](Block& b) { b.lines.clear(); }},
        {"style index beyond the records", [](Block& b) { b.index[5] = 1; }},
        {"lines that leave bytes out", [](Block& b) { b.lines[1].count = 0; }},
        {"lines that overlap", [](Block& b) { b.lines[1].first = 4; }},
        {"lines past the text", [](Block& b) { b.lines[1].count = 2000; }},
        {"a character split by a line end",
         [](Block& b) {
             // The first line takes bytes 0 to 2 and ends on the lead byte of the second
             // character. The lines still cover all six bytes without overlap, so coverage alone
             // wouldn't reveal it.
             b.lines[0].count = 3;
             b.lines[1].first = 3;
             b.lines[1].count = 3;
         }},
        {"a line feed inside a line",
         [](Block& b) {
             b.lines.resize(1);
             // The line feed at byte 4 is now followed by the A in the same line; in the sound
             // block it is the last byte of its line.
             b.lines[0].count = 6;
         }},
        {"halves of a character in two styles",
         [](Block& b) {
             // The second style is added so that index 1 is valid and only the split character is
             // at fault.
             b.styles.push_back(Style(20));
             b.index[1] = 1;
         }},
        {"a position that is not a number",
         [](Block& b) { b.positions[2] = std::numeric_limits<double>::quiet_NaN(); }},
    };
    CTxTextParts prototype;
    prototype.Header().direction = 1;
    // Keeps the 252 bytes before the block and drops the prototype's own zero block and reserved
    // word.
    const QByteArray head = OwnBytes(prototype).left(4 + 8 + 16 + 224);
    QByteArray tail;
    tail.append("\xEF\xBE\xAD\xDE", 4); // reserved word 2 after the block
    for (const Case& c : cases) {
        Block b;
        c.damage(b);
        CTxTextParts part;
        ASSERT_NO_THROW(
            Load(part, WithBase(5, head + b.Bytes() + tail), 5, CArchive::kCurrentFileVersion))
            << c.name;
        // The stream stays in step: the word after the block is read as stored.
        EXPECT_EQ(part.m_dwReserved2, 0xDEADBEEFu) << c.name;
        const bool sound = std::string(c.name) == "sound";
        EXPECT_EQ(part.IsEmpty(), sound ? 0 : 1) << c.name;
        EXPECT_EQ(part.GetText().size(), sound ? 6u : 0u) << c.name;
        // Laying out and storing whatever was read is safe.
        part.Expand();
        FixedMeasure m;
        part.ComputeAdvances(m);
        part.Relayout(0);
        part.Compact();
    }
}

TEST(TextPartsStore, BlocksLongerThanTheStreamAreRefused)
{
    struct Case {
        WORD n, s, l;
    };
    // Only 100 bytes follow the counts, fewer than any of these cases asks for. That is the
    // difference from the damaged blocks above: 8193 characters that are present read as empty
    // text, but missing bytes must throw.
    const Case cases[] = {{60000, 1, 1}, {4, 200, 1}, {0, 0, 65535}, {65535, 65535, 65535}};
    CTxTextParts prototype;
    const QByteArray head = OwnBytes(prototype).left(4 + 8 + 16 + 224);
    for (const Case& c : cases) {
        QByteArray block;
        block.append(reinterpret_cast<const char*>(&c.n), 2);
        block.append(reinterpret_cast<const char*>(&c.s), 2);
        block.append(reinterpret_cast<const char*>(&c.l), 2);
        block.append(QByteArray(100, '\0'));
        CTxTextParts part;
        EXPECT_THROW(Load(part, WithBase(5, head + block), 5, CArchive::kCurrentFileVersion),
                     CArchiveException)
            << c.n << " " << c.s << " " << c.l;
    }
}
