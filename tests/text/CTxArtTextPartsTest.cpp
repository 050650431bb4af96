// The art-text part: its stored form with only the active engine, damaged records, copies,
// refitting of the box when a handle is dragged, mirroring, attribute changes, and drawing
// directly and through the block effect.
#include "ArtTestSupport.h"

#include "graphics/CArchiveException.h"
#include "graphics/CRuntimeClass.h"
#include "model/CTxEditSite.h"
#include "model/PartAttributes.h"
#include "text/CArtShared.h"
#include "text/CTxArtTextParts.h"
#include "text/TextClasses.h"

#include <cstring>

using namespace arttest;

namespace {

// A laid-out part at (20, 20) on a DC of one unit per pixel.
std::unique_ptr<CTxArtTextParts> MakePart(CDC& dc, int mode, int shape,
                                          const char* text = "Art名刺")
{
    auto part = std::make_unique<CTxArtTextParts>();
    ArtTextSettings s = Sample(text, 300);
    s.engineMode = BYTE(mode);
    s.shapeIndex = WORD(shape);
    s.fillColor = 0x00400080;
    part->SetRect({20, 20, 21, 21});
    part->SetSettings(dc, s, 96.0);
    part->FitRectToText(0);
    return part;
}

QByteArray StoreObject(const CObject& obj)
{
    return Stored([&](CArchive& ar) { ar.WriteObject(&obj); });
}

std::unique_ptr<CTxArtTextParts> LoadObject(const QByteArray& bytes)
{
    CObject* obj = nullptr;
    Loaded(bytes, [&](CArchive& ar) { obj = ar.ReadObject(); });
    return std::unique_ptr<CTxArtTextParts>(dynamic_cast<CTxArtTextParts*>(obj));
}

} // namespace

TEST(CTxArtTextParts, StoredFormHoldsOnlyTheActiveEngine)
{
    RegisterTextClasses();
    Canvas canvas(10, 10);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto part = MakePart(canvas.dc, mode, mode ? 8 : 0);
        const DPoint size = part->GetTextSize();
        EXPECT_GT(size.x, 50);
        EXPECT_EQ(part->GetRect().Width(), size.x);

        const QByteArray bytes = StoreObject(*part);
        auto back = LoadObject(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetEngineMode(), mode);
        EXPECT_EQ(back->GetLayoutScale(), 96.0);
        EXPECT_EQ(std::memcmp(&back->GetSettings(), &part->GetSettings(), 668), 0);
        EXPECT_EQ(back->GetTextSize(), size);
        EXPECT_EQ(back->GetRect(), part->GetRect());
        EXPECT_FALSE(back->IsEmpty());
        // The inactive engine was neither written nor read.
        if (mode == 1)
            EXPECT_EQ(back->GetTypeAlign().m_textSize, (DPoint{}));
        else
            EXPECT_EQ(back->GetHenkei().m_textSize, (DPoint{}));

        // Every cut of the record is an archive error.
        for (int cut : {1, 9, 700})
            EXPECT_THROW(LoadObject(bytes.left(bytes.size() - cut)), CArchiveException);
    }
}

TEST(CTxArtTextParts, DamagedAndEmptyRecords)
{
    RegisterTextClasses();
    Canvas canvas(10, 10);
    auto part = MakePart(canvas.dc, 1, 4);
    QByteArray bytes = StoreObject(*part);
    // The settings sit at the end of the stored form, before the two edges (128 bytes): a text
    // length past the text field and a face without its NUL are mended on loading.
    const int settings = bytes.size() - 128 - 668;
    const WORD tooLong = 300;
    std::memcpy(bytes.data() + settings + 216, &tooLong, 2);
    std::memset(bytes.data() + settings + 38, 'F', 32);
    auto back = LoadObject(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_LE(back->GetSettings().textBytes, 64);
    EXPECT_EQ(back->GetSettings().textBytes, part->GetSettings().textBytes);
    EXPECT_EQ(back->GetSettings().faceName[31], '\0');

    // A part without text is empty: the page drops it after loading.
    auto empty = MakePart(canvas.dc, 0, 4, "");
    EXPECT_TRUE(LoadObject(StoreObject(*empty))->IsEmpty());
    // It draws nothing.
    Canvas picture(100, 100);
    empty->Draw(&picture.dc, nullptr);
    EXPECT_EQ(CountNonWhite(picture.image), 0);
}

TEST(CTxArtTextParts, CloneCopiesTheActiveEngine)
{
    Canvas canvas(10, 10);
    auto part = MakePart(canvas.dc, 1, 2);
    part->GetHenkei().ScaleEnvelope(canvas.dc, 2.0, 1.0);
    std::unique_ptr<CTxArtTextParts> copy(static_cast<CTxArtTextParts*>(part->Clone(0)));
    EXPECT_EQ(copy->GetHenkei().m_edgeA[3], part->GetHenkei().m_edgeA[3]);
    EXPECT_EQ(copy->GetHenkei().m_settings.size10pt, part->GetSettings().size10pt);
    EXPECT_EQ(copy->GetTextSize(), part->GetTextSize());
}

// Another shape given to a part lays it out with that shape on the next update, also when its
// settings reached the engine first (the part copies them in before every draw and store), and
// in a copy made in between (an undo snapshot).
TEST(CTxArtTextParts, AnUpdateTakesTheNewShapeWhateverReachedTheEngineFirst)
{
    Canvas canvas(10, 10);
    struct Case {
        int mode, from, to;
    };
    for (Case c : {Case{1, 1, 3}, Case{1, 7, 0}, Case{0, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << c.mode << ": " << c.from << " to " << c.to);
        for (bool copied : {false, true}) {
            auto part = MakePart(canvas.dc, c.mode, c.from);
            if (copied)
                part.reset(static_cast<CTxArtTextParts*>(part->Clone(0)));
            auto plain = MakePart(canvas.dc, c.mode, c.from);
            for (CTxArtTextParts* p : {part.get(), plain.get()})
                p->Settings().shapeIndex = WORD(c.to);
            part->Draw(&canvas.dc, nullptr); // copies the settings into the engine
            part->Relayout(canvas.dc, 1);
            plain->Relayout(canvas.dc, 1);
            if (c.mode == 1) {
                for (int i = 0; i < 4; ++i) {
                    EXPECT_EQ(part->GetHenkei().m_edgeA[i], plain->GetHenkei().m_edgeA[i]);
                    EXPECT_EQ(part->GetHenkei().m_edgeB[i], plain->GetHenkei().m_edgeB[i]);
                }
            } else {
                EXPECT_EQ(part->GetTypeAlign().m_wCurveForm, plain->GetTypeAlign().m_wCurveForm);
                EXPECT_EQ(part->GetTypeAlign().m_lineEnd, plain->GetTypeAlign().m_lineEnd);
            }
            EXPECT_EQ(part->GetTextSize(), plain->GetTextSize());
        }
    }
}

TEST(CTxArtTextParts, HandleDragRefitsToTheText)
{
    Canvas canvas(10, 10);
    auto part = MakePart(canvas.dc, 1, 0);
    const DRect before = part->GetRect();
    // The top-left handle pulled out: the bottom-right corner stays, the box is the new text size.
    part->DragHandle(nullptr, 0, -30, -10);
    const DRect after = part->GetRect();
    EXPECT_NEAR(after.right, before.right, 1e-9);
    EXPECT_NEAR(after.bottom, before.bottom, 1e-9);
    EXPECT_NEAR(after.Width(), part->GetTextSize().x, 1e-9);
    EXPECT_NEAR(after.Height(), part->GetTextSize().y, 1e-9);
    EXPECT_GT(after.Width(), before.Width());

    // Dragged past the opposite edge: the box turns over and hangs from the edge that stayed.
    auto flipped = MakePart(canvas.dc, 1, 0);
    const DRect b = flipped->GetRect();
    flipped->DragHandle(nullptr, 4, -(b.Width() + 40), 0);
    const DRect r = flipped->GetRect();
    EXPECT_NEAR(r.right, b.left, 1e-6);
    EXPECT_NEAR(r.Width(), flipped->GetTextSize().x, 1e-9);
}

// A site that always says shape handles.
class ShapeHandleSite : public CTxEditSite {
public:
    int UseShapeHandles(CTxParts*) override { return 1; }
};

TEST(CTxArtTextParts, HandleDragKeepsTheMinimumSize)
{
    Canvas canvas(10, 10);
    auto part = MakePart(canvas.dc, 1, 0);
    const DRect r = part->GetRect();
    ShapeHandleSite site;
    struct Case {
        int handle;
        DPoint delta;
        DPoint want;
    };
    // Deformation text: at least 50 x 50; drags that keep more than that pass unchanged.
    const Case cases[] = {
        {0, {r.Width(), r.Height()}, {r.Width() - 50, r.Height() - 50}},
        {4, {-r.Width(), -r.Height()}, {50 - r.Width(), 50 - r.Height()}},
        {3, {-5, 0}, {-5, 0}},
        {7, {10, 3}, {10, 3}},
    };
    for (const Case& c : cases) {
        int handle = c.handle;
        DPoint delta = c.delta;
        EXPECT_EQ(part->OnHandleDragKeys(&site, 0, handle, delta, {}), 1);
        EXPECT_NEAR(delta.x, c.want.x, 1e-9) << "handle " << c.handle;
        EXPECT_NEAR(delta.y, c.want.y, 1e-9) << "handle " << c.handle;
    }
    EXPECT_EQ(part->GetRect(), r);
    // Without shape handles nothing is limited.
    int handle = 0;
    DPoint delta{500, 500};
    EXPECT_EQ(part->OnHandleDragKeys(nullptr, 0, handle, delta, {}), 0);
    EXPECT_EQ(delta, (DPoint{500, 500}));
}

TEST(CTxArtTextParts, FlipRotateAndAttributes)
{
    Canvas canvas(10, 10);
    auto part = MakePart(canvas.dc, 0, 4);
    part->Rotate(180.0, nullptr);
    part->Flip(nullptr, 1);
    part->Flip(nullptr, 0);
    EXPECT_EQ(part->GetAngle(), 0.0);
    EXPECT_EQ(part->GetFlags(), 0);

    // Clearing bold on a part that is not bold leaves it not bold; setting italic keeps bold off.
    const std::int32_t value[2] = {0, 1}, mask[2] = {1, 1};
    EXPECT_EQ(part->ApplyAttribute(&canvas.dc, kAttrStyleBits, value, mask), 1);
    EXPECT_EQ(part->GetSettings().styleBits & 3, 2);
    std::int32_t bits[4] = {9, 9, 9, 9};
    EXPECT_EQ(part->GetAttribute(kAttrStyleBits, bits, 0), 1);
    EXPECT_EQ(bits[0], 0);
    EXPECT_NE(bits[1], 0);

    // A bigger size keeps the curve (the characters crowd on it) and refits the box from its
    // top-left corner to the taller glyphs.
    const DRect before = part->GetRect();
    const WORD size = 600;
    part->ApplyAttribute(&canvas.dc, kAttrCharSize, &size, nullptr);
    EXPECT_EQ(part->GetRect().left, before.left);
    EXPECT_EQ(part->GetRect().top, before.top);
    EXPECT_GT(part->GetRect().Height(), before.Height() * 1.5);
    double got = 0;
    part->GetAttribute(kAttrCharSize, &got, 0);
    EXPECT_EQ(got, 600.0);
    EXPECT_EQ(part->ApplyAttribute(&canvas.dc, 9, &size, nullptr), 0);

    // Face mapping after loading replaces a missing face.
    FaceReplacementList list;
    FaceReplacement pair;
    pair.oldFace = part->GetSettings().faceName;
    pair.newFace = "IPAGothic";
    list.push_back(pair);
    EXPECT_EQ(part->SetAttribute(kAttrFaces, &list, 0), 1);
    EXPECT_STREQ(part->GetSettings().faceName, "IPAGothic");
}

// The part on the canvas: directly, and through the block effect (half transparent: lighter
// ink, and a second drawing of a moved part comes from the render cache).
TEST(CTxArtTextParts, DrawsDirectlyAndThroughTheBlockEffect)
{
    Canvas layout(10, 10);
    auto part = MakePart(layout.dc, 1, 8);
    Canvas direct(260, 120);
    part->Draw(&direct.dc, nullptr);
    CompareWithReference(direct.image, "arttext_part_bulge.png");

    auto curve = MakePart(layout.dc, 0, 1);
    curve->Rotate(-15.0, nullptr);
    Canvas turned(260, 160);
    curve->Draw(&turned.dc, nullptr);
    CompareWithReference(turned.image, "arttext_part_curve_turned.png");

    BlockEffectStyle effect;
    effect.transparency = 50;
    part->SetBlockEffect(effect);
    Canvas faded(260, 120);
    part->Draw(&faded.dc, nullptr);
    const int ink = CountNonWhite(direct.image);
    EXPECT_NEAR(CountNonWhite(faded.image), ink, ink / 5);
    int darkDirect = 0, darkFaded = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 260; ++x) {
            darkDirect += qGray(direct.image.pixel(x, y)) < 80;
            darkFaded += qGray(faded.image.pixel(x, y)) < 80;
        }
    EXPECT_GT(darkDirect, 200);
    EXPECT_LT(darkFaded, darkDirect / 4);
}
