// Seal stamps: lines and cells of round and square seals, the automatic font size, the stored
// form (and damaged records), resizing, turning and mirroring, and renders compared with
// reference pictures (QUORVI_WRITE_REFERENCES=1 writes them anew).
#include "ArtTestSupport.h"

#include "graphics/CArchiveException.h"
#include "model/PartAttributes.h"
#include "platform/CFont.h"
#include "text/CTxStampParts.h"
#include "text/TextClasses.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace arttest;

namespace {

std::string Sjis(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// A stamp in "ＭＳ 明朝" with the text, its box at (0, 0)-(w, h).
std::unique_ptr<CTxStampParts> MakeStamp(const char* utf8, double w = 240, double h = 240,
                                         WORD shape = StampRecord::kRoundSeal,
                                         WORD direction = StampRecord::kVertical)
{
    auto stamp = std::make_unique<CTxStampParts>();
    StampRecord& r = stamp->Record();
    r.SetText(Sjis(utf8));
    r.SetFace(Sjis("ＭＳ 明朝"));
    r.size = 140;
    r.color = 0x0000FF;
    r.shape = shape;
    r.direction = direction;
    stamp->SetRect({0, 0, w, h});
    stamp->SetTextBoxSize({w, h});
    return stamp;
}

// Every character's extent set to (0, 0, cw, ch), as MeasureCells leaves them.
void SetExtents(CTxStampParts& stamp, double cw, double ch)
{
    for (auto& cell : stamp.Record().cells) {
        cell[0] = cell[1] = 0;
        cell[2] = cw;
        cell[3] = ch;
    }
}

struct Cell {
    double l, t, r, b;
};

void ExpectCell(const CTxStampParts& stamp, int k, const Cell& c, const char* what)
{
    const double* cell = stamp.GetRecord().cells[k];
    EXPECT_NEAR(cell[0], c.l, 1e-9) << what << " cell " << k;
    EXPECT_NEAR(cell[1], c.t, 1e-9) << what << " cell " << k;
    EXPECT_NEAR(cell[2], c.r, 1e-9) << what << " cell " << k;
    EXPECT_NEAR(cell[3], c.b, 1e-9) << what << " cell " << k;
}

QByteArray StoreObject(CTxStampParts& stamp)
{
    return Stored([&](CArchive& ar) { ar.WriteObject(&stamp); });
}

std::unique_ptr<CTxStampParts> LoadObject(const QByteArray& bytes)
{
    std::unique_ptr<CObject> read;
    Loaded(bytes, [&](CArchive& ar) { read.reset(ar.ReadObject(RUNTIME_CLASS(CTxParts))); });
    return std::unique_ptr<CTxStampParts>(dynamic_cast<CTxStampParts*>(read.release()));
}

// The stamp drawn into a white picture of w x h at one design unit per pixel, its box at
// (20, 20).
QImage Render(CTxStampParts& stamp, int w, int h)
{
    Canvas canvas(w, h);
    stamp.Offset(20, 20);
    stamp.Draw(&canvas.dc, nullptr);
    stamp.Offset(-20, -20);
    return canvas.image;
}

} // namespace

TEST(StampLayout, TextSplitsIntoLinesAtCrLf)
{
    struct Case {
        const char* text;
        std::vector<WORD> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"山田", {2}},
        {"山田\r\n太郎", {2, 2}},
        {"山田\r\n", {2}},             // no empty last line
        {"山\r\n\r\n太郎", {1, 0, 2}}, // an empty line between two counts
        {"ab\r\n株式会社", {2, 4}},    // one-byte characters count one each
        {"\r\n", {0}},
    };
    for (const Case& c : cases) {
        auto stamp = MakeStamp(c.text);
        EXPECT_EQ(stamp->SplitLines(), c.lines) << c.text;
    }
}

TEST(StampLayout, CellsFillTheFrameLineByLine)
{
    struct Case {
        const char* what;
        const char* text;
        double w, h;
        WORD shape, direction;
        int thick;
        double cw, ch; // every character's extent
        std::vector<std::pair<int, Cell>> cells;
    };
    const Case cases[] = {
        // t = 6; inner 6..234 pulled a quarter to the centre: 34.5..205.5 (171); slots 57 high.
        {"round vertical one line",
         "山田太",
         240,
         240,
         StampRecord::kRoundSeal,
         StampRecord::kVertical,
         0,
         100,
         100,
         {{0, {70, 34.5, 170, 91.5}}, {2, {70, 148.5, 170, 205.5}}}},
        // Square seal, t = 5, inner 5..195; the first line is the right column (100..195), its
        // 2 characters spread over the full height; the second line has 4 slots of 47.5.
        {"square vertical two lines",
         "山田\r\n太郎花子",
         200,
         200,
         StampRecord::kSquareSeal,
         StampRecord::kVertical,
         0,
         60,
         80,
         {{0, {117.5, 12.5, 177.5, 92.5}},
          {1, {117.5, 107.5, 177.5, 187.5}},
          {2, {22.5, 5, 82.5, 52.5}},
          {5, {22.5, 147.5, 82.5, 195}}}},
        // Horizontal: rows top to bottom, characters spread across the full width.
        {"square horizontal two lines",
         "山田\r\n太郎花子",
         200,
         200,
         StampRecord::kSquareSeal,
         1,
         0,
         60,
         80,
         {{0, {22.5, 12.5, 82.5, 92.5}},
          {1, {117.5, 12.5, 177.5, 92.5}},
          {2, {5, 107.5, 52.5, 187.5}}}},
        // Thick frame: t = 10 % of half the smaller side (10 for 200 x 200).
        {"thick square one character",
         "印",
         200,
         200,
         StampRecord::kSquareSeal,
         StampRecord::kVertical,
         1,
         300,
         300,
         {{0, {10, 10, 190, 190}}}},
        // Four vertical lines in a round seal of 400: t = 10, inner 10..390 pulled to 57.5..342.5
        // (285), columns of 71.25 from the right.
        {"round vertical four lines",
         "一\r\n二\r\n三\r\n四",
         400,
         400,
         StampRecord::kRoundSeal,
         StampRecord::kVertical,
         0,
         50,
         50,
         {{0, {281.875, 175, 331.875, 225}}, {3, {68.125, 175, 118.125, 225}}}},
    };
    for (const Case& c : cases) {
        auto stamp = MakeStamp(c.text, c.w, c.h, c.shape, c.direction);
        stamp->Record().thickFrame = c.thick;
        SetExtents(*stamp, c.cw, c.ch);
        stamp->LayoutCells(stamp->SplitLines(), c.w, c.h, 0);
        for (const auto& [k, cell] : c.cells)
            ExpectCell(*stamp, k, cell, c.what);
    }
}

TEST(StampLayout, CellsKeepTheirProportionsInNarrowSlots)
{
    struct Case {
        bool vertical;
        double slot[4];
        double cw, ch;
        Cell expected;
    };
    const Case cases[] = {
        // Vertical: a column too narrow keeps the proportions (60 x 80 in 40 x 100: 40 x 53.33).
        {true, {0, 0, 40, 100}, 60, 80, {0, 23.3333333333333, 40, 76.6666666666667}},
        // Vertical: a slot too short squeezes the height only.
        {true, {0, 0, 100, 40}, 60, 80, {20, 0, 80, 40}},
        // Horizontal: a row too low keeps the proportions.
        {false, {0, 0, 100, 40}, 60, 80, {35, 0, 65, 40}},
        // Horizontal: a slot too narrow squeezes the width only.
        {false, {0, 0, 40, 100}, 60, 80, {0, 10, 40, 90}},
        // Never larger than the character itself; sizes below 1 are raised to 1.
        {true, {0, 0, 200, 200}, 60, 80, {70, 60, 130, 140}},
        {true, {0, 0, 0.5, 0.5}, 0, 0, {-0.25, -0.25, 0.75, 0.75}},
    };
    for (const Case& c : cases) {
        double cell[4] = {0, 0, c.cw, c.ch};
        CTxStampParts::FitCellToSlot(cell, c.slot, c.vertical);
        EXPECT_NEAR(cell[0], c.expected.l, 1e-9);
        EXPECT_NEAR(cell[1], c.expected.t, 1e-9);
        EXPECT_NEAR(cell[2], c.expected.r, 1e-9);
        EXPECT_NEAR(cell[3], c.expected.b, 1e-9);
    }
}

TEST(StampLayout, NaturalLayoutMakesASquareAroundTheText)
{
    Canvas canvas(10, 10);
    auto stamp = MakeStamp("山田\r\n太郎花子", 10, 10, StampRecord::kSquareSeal);
    const SIZE m = stamp->MeasureCells(&canvas.dc);
    ASSERT_GT(m.cx, 0);
    ASSERT_GT(m.cy, 0);
    stamp->LayoutNatural(&canvas.dc);
    // Two columns of mw, four characters of mh: the side is the larger, plus the frame (and a
    // little more where whole-unit metrics round against the size).
    const double side = std::max(2.0 * m.cx, 4.0 * m.cy);
    const double t = side / 2 * 0.05;
    const DPoint box = stamp->GetTextBoxSize();
    EXPECT_DOUBLE_EQ(box.x, box.y);
    EXPECT_GE(box.x, side + 2 * t);
    EXPECT_LE(box.x, (side + 2 * t) * 1.03);
    EXPECT_GE(stamp->GetAutoSize(&canvas.dc, box.x, box.y), 140);
    // The box follows, so the cells fit the box that is drawn.
    EXPECT_DOUBLE_EQ(stamp->GetRect().Width(), box.x);
    EXPECT_DOUBLE_EQ(stamp->GetRect().Height(), box.y);

    // A round seal grows so that its inset inside still holds the characters at their size:
    // the size a panel chose stays when the seal is laid out again.
    for (const char* text : {"山田", "山田\r\n太郎花子", "株式会社山田商店"}) {
        auto round = MakeStamp(text, 10, 10, StampRecord::kRoundSeal);
        round->Record().size = 300;
        round->LayoutNatural(&canvas.dc);
        const DPoint box = round->GetTextBoxSize();
        EXPECT_GE(round->GetAutoSize(&canvas.dc, box.x, box.y), 300) << text;
        round->Relayout(&canvas.dc, nullptr, 0);
        EXPECT_EQ(round->GetRecord().size, 300) << text;
    }
}

TEST(StampLayout, AutoSizeFillsTheSealAndStaysInRange)
{
    Canvas canvas(10, 10);
    auto stamp = MakeStamp("山田太");
    // The 20-point metrics of the seal's font.
    auto probe = MakeStamp("山");
    probe->Record().size = 200;
    CFont font;
    ASSERT_TRUE(probe->CreateStampFont(&canvas.dc, font, 0.0));
    CFont* old = canvas.dc.SelectObject(&font);
    TEXTMETRIC tm{};
    canvas.dc.GetTextMetrics(&tm);
    canvas.dc.SelectObject(old);
    const double nominal = std::max(tm.tmMaxCharWidth, tm.tmHeight);
    ASSERT_GT(nominal, 0);

    // 240 x 240, 5 % frame, round: inner 228 pulled to 171, three cells of 57.
    EXPECT_EQ(stamp->GetAutoSize(&canvas.dc, 240, 240), WORD(std::round(200 * 57 / nominal)));
    EXPECT_EQ(stamp->GetRecord().size, 140); // asking changes nothing
    // Tiny and huge seals keep a size the field can hold.
    EXPECT_EQ(stamp->GetAutoSize(&canvas.dc, 1, 1), 10);
    EXPECT_EQ(stamp->GetAutoSize(&canvas.dc, 0, 0), 10);
    EXPECT_EQ(stamp->GetAutoSize(&canvas.dc, 1e7, 1e7), 9990);
    // An empty text keeps its size.
    auto empty = MakeStamp("");
    EXPECT_EQ(empty->GetAutoSize(&canvas.dc, 240, 240), 140);
}

TEST(StampLayout, RelayoutNormalisesTextAndFace)
{
    Canvas canvas(10, 10);
    auto stamp = MakeStamp("ﾔﾏﾀﾞ");
    stamp->Record().SetFace("DejaVu Sans"); // no Japanese characters
    const DPoint size{300, 200};
    stamp->Relayout(&canvas.dc, &size, 1);
    EXPECT_EQ(stamp->GetRecord().Text(), Sjis("ヤマダ"));
    EXPECT_EQ(stamp->GetRecord().length, Sjis("ヤマダ").size());
    EXPECT_EQ(stamp->GetRecord().Face(), Sjis("ＭＳ 明朝"));
    EXPECT_EQ(stamp->GetRect().Width(), 300);
    EXPECT_EQ(stamp->GetRect().Height(), 200);
    EXPECT_EQ(stamp->GetRecord().size, stamp->GetAutoSize(&canvas.dc, 300, 200));

    // Half-width text that doubles past the record is cut on a character boundary.
    std::string longText(200, '\xB1'); // half-width katakana: 400 bytes when full-width
    stamp->Record().SetText(longText);
    stamp->Relayout(&canvas.dc, nullptr, 0);
    EXPECT_EQ(stamp->GetRecord().length, 256);
    EXPECT_EQ(stamp->GetRecord().text[256], '\0');

    // A size too big for the box shrinks when the text is laid out (never while drawing).
    stamp->Record().SetText(Sjis("山田"));
    stamp->Record().size = 5000;
    stamp->Relayout(&canvas.dc, nullptr, 0);
    EXPECT_EQ(stamp->GetRecord().size, stamp->GetAutoSize(&canvas.dc, 300, 200));
}

TEST(StampStore, RecordAndBoxSizeReadBackAndDrawWithoutRelayout)
{
    RegisterTextClasses();
    Canvas canvas(10, 10);
    auto stamp = MakeStamp("山田\r\n太郎", 240, 240, StampRecord::kSquareSeal);
    stamp->Record().style = StampRecord::kBold | StampRecord::kTransparent;
    stamp->Record().thickFrame = 1;
    stamp->SetAngle(30);
    const DPoint size{240, 240};
    stamp->Relayout(&canvas.dc, &size, 1);
    const QByteArray bytes = StoreObject(*stamp);
    auto read = LoadObject(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(&read->GetRecord(), &stamp->GetRecord(), sizeof(StampRecord)), 0);
    EXPECT_EQ(read->GetTextBoxSize(), stamp->GetTextBoxSize());
    EXPECT_EQ(read->GetAngle(), 30);
    EXPECT_EQ(read->GetRect().right, stamp->GetRect().right);
    // The stored cells are drawn as they are: both pictures are the same.
    EXPECT_EQ(Render(*read, 300, 300), Render(*stamp, 300, 300));
    // The text box size is the point after the rectangle data, then 8512 raw bytes.
    EXPECT_EQ(bytes.right(8512),
              QByteArray(reinterpret_cast<const char*>(&stamp->GetRecord()), 8512));
}

TEST(StampStore, DamagedRecordsAreMadeSafeOrRefused)
{
    RegisterTextClasses();
    auto stamp = MakeStamp("山田");
    StampRecord& r = stamp->Record();
    // No terminators, a length past the text, a size no font has, cells that are no numbers.
    std::memset(r.text, 'A', sizeof r.text);
    std::memset(r.face, 'B', sizeof r.face);
    r.length = 60000;
    r.size = 0;
    r.cells[3][1] = std::nan("");
    r.cells[4][2] = INFINITY;
    const QByteArray bytes = StoreObject(*stamp);
    auto read = LoadObject(bytes);
    ASSERT_NE(read, nullptr);
    const StampRecord& got = read->GetRecord();
    EXPECT_EQ(got.length, 256);
    EXPECT_EQ(got.Text(), std::string(256, 'A'));
    EXPECT_EQ(got.Face(), std::string(32, 'B'));
    EXPECT_EQ(got.size, 10);
    EXPECT_EQ(got.cells[3][1], 0.0);
    EXPECT_EQ(got.cells[4][2], 0.0);
    // It lays out and draws without reading past its text.
    Canvas canvas(300, 300);
    read->Relayout(&canvas.dc, nullptr, 1);
    read->Draw(&canvas.dc, nullptr);

    // A record cut short is refused.
    EXPECT_THROW(LoadObject(bytes.left(bytes.size() - 100)), CArchiveException);
}

TEST(StampGeometry, ResizingScalesTheFontByTheVerticalFactor)
{
    struct Case {
        const char* what;
        int handle;
        double dx, dy;
        UINT keys;
        int expected; // font size from 100
    };
    const Case cases[] = {
        {"corner 1.5 x 2", 4, 120, 240, 0, 200},
        {"corner 1.5 x 2 with Shift", 4, 120, 240, 4, 150},
        {"side widening only", 3, 120, 0, 0, 100},
    };
    for (const Case& c : cases) {
        auto stamp = MakeStamp("山田", 240, 240);
        stamp->Record().size = 100;
        int handle = c.handle;
        DPoint delta{c.dx, c.dy};
        stamp->OnHandleDragKeys(nullptr, c.keys, handle, delta, DPoint{});
        stamp->DragHandle(nullptr, handle, c.dx, c.dy);
        EXPECT_EQ(stamp->GetRecord().size, c.expected) << c.what;
        EXPECT_EQ(stamp->GetDragKeyFlags(), 0) << c.what;
        const DRect r = stamp->GetRect();
        EXPECT_EQ(stamp->GetTextBoxSize(), (DPoint{r.Width(), r.Height()})) << c.what;
    }
    // Sizes stay within 10..9990.
    auto small = MakeStamp("山", 240, 240);
    small->Record().size = 12;
    small->Scale(nullptr, 0.1, 0.1, 0, 0);
    EXPECT_EQ(small->GetRecord().size, 10);
    // A locked stamp does not change.
    auto locked = MakeStamp("山", 240, 240);
    locked->SetLock(1);
    locked->Scale(nullptr, 2, 2, 0, 0);
    EXPECT_EQ(locked->GetRect().Width(), 240);
}

TEST(StampGeometry, TurningAndMirroring)
{
    auto stamp = MakeStamp("山田");
    stamp->Flip(nullptr, 1);
    stamp->Rotate(30, nullptr);
    EXPECT_DOUBLE_EQ(stamp->GetAngle(), 330);

    auto turned = MakeStamp("山田");
    turned->SetAngle(180);
    turned->Flip(nullptr, 1);
    turned->Flip(nullptr, 0);
    EXPECT_EQ(turned->GetAngle(), 0);
    EXPECT_EQ(turned->GetFlags() & 3, 0);

    // A zero side becomes a square of side 1.
    auto flat = MakeStamp("山", 100, 0);
    flat->RestoreAspectRatio();
    EXPECT_DOUBLE_EQ(flat->GetRect().Width(), 1);
    EXPECT_DOUBLE_EQ(flat->GetRect().Height(), 1);
}

TEST(StampAttributes, FacesAndStyleBits)
{
    auto stamp = MakeStamp("山田");
    FaceNameList faces;
    EXPECT_EQ(stamp->GetAttribute(kAttrFaces, &faces, 0), 1);
    EXPECT_EQ(faces, FaceNameList{Sjis("ＭＳ 明朝")});
    FaceReplacementList map{{"Other", 0, "X", 0}, {Sjis("ＭＳ 明朝"), 1, Sjis("ＭＳ ゴシック"), 2}};
    EXPECT_EQ(stamp->SetAttribute(kAttrFaces, &map, 0), 1);
    EXPECT_EQ(stamp->GetRecord().Face(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(stamp->GetAttribute(kAttrCharSize, nullptr, 0), 0);

    // Only the bits named by the mask change.
    stamp->Record().style = StampRecord::kItalic;
    const std::int32_t value[2] = {0, 0}, boldOnly[2] = {1, 0};
    EXPECT_EQ(stamp->ApplyAttribute(nullptr, 3, value, boldOnly), 1);
    EXPECT_EQ(stamp->GetRecord().style, StampRecord::kItalic);
    const std::int32_t bold[2] = {1, 0};
    stamp->ApplyAttribute(nullptr, 3, bold, boldOnly);
    EXPECT_EQ(stamp->GetRecord().style, StampRecord::kItalic | StampRecord::kBold);
    const COLORREF green = 0x00FF00;
    EXPECT_EQ(stamp->ApplyAttribute(nullptr, 4, &green, nullptr), 1);
    EXPECT_EQ(stamp->GetRecord().color, green);
    EXPECT_EQ(stamp->ApplyAttribute(nullptr, 5, &green, nullptr), 0);
    // A size change lays the seal out at its natural size: the box follows the text box size.
    const WORD size = 300;
    stamp->ApplyAttribute(nullptr, 2, &size, nullptr);
    EXPECT_EQ(stamp->GetRecord().size, 300);
    EXPECT_DOUBLE_EQ(stamp->GetRect().Width(), stamp->GetTextBoxSize().x);
}

TEST(StampRender, RoundAndSquareSealsMatchTheirReferences)
{
    struct Case {
        const char* text;
        WORD shape, direction;
        int inverted, thick;
        double angle;
        int flags;
        const char* png;
    };
    const Case cases[] = {
        {"山田", StampRecord::kRoundSeal, StampRecord::kVertical, 0, 0, 0, 0, "stamp_round.png"},
        {"株式会社\r\nクオルヴィ", StampRecord::kSquareSeal, StampRecord::kVertical, 0, 1, 0, 0,
         "stamp_square.png"},
        {"山田\r\n太郎", StampRecord::kSquareSeal, 1, 1, 0, 90, 0, "stamp_square_inverted.png"},
        {"山田", StampRecord::kRoundSeal, 1, 0, 0, 30, 1, "stamp_round_mirrored.png"},
    };
    Canvas measure(10, 10);
    for (const Case& c : cases) {
        auto stamp = MakeStamp(c.text, 240, 240, c.shape, c.direction);
        stamp->Record().inverted = c.inverted;
        stamp->Record().thickFrame = c.thick;
        const DPoint size{240, 240};
        stamp->Relayout(&measure.dc, &size, 1);
        stamp->SetAngle(c.angle);
        if (c.flags)
            stamp->SetFlags(c.flags);
        const QImage image = Render(*stamp, 280, 280);
        CompareWithReference(image, c.png);
    }
}

TEST(StampRender, BlockEffectsDrawThroughTheOffScreenImage)
{
    Canvas measure(10, 10);
    auto pink = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += qRed(c) > 200 && qGreen(c) > 80 && qGreen(c) < 180 && qBlue(c) > 80 &&
                    qBlue(c) < 180;
            }
        return n;
    };
    auto stamp = MakeStamp("山田");
    stamp->Record().inverted = 1; // a filled seal shows the transparency well
    const DPoint size{240, 240};
    stamp->Relayout(&measure.dc, &size, 1);
    EXPECT_LT(pink(Render(*stamp, 280, 280)), 100);
    BlockEffectStyle half;
    half.transparency = 50;
    half.options = BlockEffectStyle::kAllSides;
    stamp->SetBlockEffect(half);
    EXPECT_GT(pink(Render(*stamp, 280, 280)), 20000);
}
