// The image part: display copies (reduced and adjusted copies, decorative frames), sharing
// through clones, turning and handle drags of mirrored parts, sizing, the stored forms of every
// schema, and the search for a picture the document does not hold.

#include "PartsTestUtil.h"
#include "tests/TestFolders.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "model/CTxPageDocument.h"
#include "model/ModelClasses.h"
#include "model/PartAttributes.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "platform/CDC.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

using partstest::Bytes;

namespace {

using Doc = partstest::TestDocumentT<CTxPageDocument>;

// Builds a packed bitmap of one colour except for pixel (0, 0): 0xFF808080 becomes 0xFF909090
// there. Tests that compare colours therefore sample a pixel away from that corner.
CGlobalMem Picture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // A second colour keeps the picture at 24 bits.
    image.setPixel(0, 0, colour ^ 0x00101010);
    return PackedDibFromImage(image);
}

// A part with a picture of w x h in the box (0, 0, bw, bh).
std::unique_ptr<CTxImageParts> PartWith(int w, int h, double bw = 100, double bh = 100,
                                        QRgb colour = 0xFF808080)
{
    // The default grey 0x80 is a middle tone, which leaves room for an effect to show in both
    // directions.
    auto part = std::make_unique<CTxImageParts>();
    part->SetRect(DRect{0, 0, bw, bh});
    CGlobalMem dib = Picture(w, h, colour);
    // An EXPECT rather than an ASSERT, because a fatal check needs a function that returns void. A
    // failure is reported, but the part is still returned.
    EXPECT_EQ(part->AttachDIB(dib), 1);
    return part;
}

// Draws the part on white, so a pixel that comes back white was either left alone or painted
// white.
QImage Render(CTxParts& part, int w, int h, bool printer)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Declared after the image it draws into, so the device context goes first when the function
    // ends.
    CDC dc;
    dc.AttachImage(&image);
    // Chooses between the screen and the printer way of drawing, while the target stays the same
    // image for both.
    dc.m_bPrinting = printer ? TRUE : FALSE;
    part.Draw(&dc, nullptr);
    return image;
}

// Edges worked out through scale factors can differ in the last digits, so they are compared with
// a small tolerance instead of for equality.
void ExpectNear(const DRect& got, const DRect& want)
{
    EXPECT_NEAR(got.left, want.left, 1e-9);
    EXPECT_NEAR(got.top, want.top, 1e-9);
    EXPECT_NEAR(got.right, want.right, 1e-9);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9);
}

// The use of reduced copies is a static setting shared by all image parts. It is switched off
// before and after each test, so that a test that turns it on cannot change the next one.
class ImagePartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CTxImageParts::SetUseSmallImage(0);
    }
    void TearDown() override { CTxImageParts::SetUseSmallImage(0); }
};

} // namespace

TEST_F(ImagePartsTest, ReducedCopyFollowsTheSetting)
{
    // The longer side is brought to 256 and the other follows, rounded down: 200 x 300 gives 200 *
    // 256 / 300 = 170. A picture with both sides within 256, such as 200 x 250, gets no copy. For
    // 3000 x 10 the result would be 0, so the lower limit of 2 applies.
    const struct {
        int w, h, setting;
        int rw, rh; // 0: no reduced copy
    } cases[] = {
        {1000, 500, 1, 256, 128}, {200, 300, 1, 170, 256}, {200, 250, 1, 0, 0},
        {1000, 500, 0, 0, 0},     {3000, 10, 1, 256, 2}, // the shorter side is at least 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " setting " << c.setting);
        // Set before the part is made, because the reduced copy is built when the picture is
        // attached.
        CTxImageParts::SetUseSmallImage(c.setting);
        auto part = PartWith(c.w, c.h);
        const CDIB* reduced = part->GetReducedCopy();
        if (c.rw == 0) {
            EXPECT_EQ(reduced, nullptr);
            continue;
        }
        ASSERT_NE(reduced, nullptr);
        EXPECT_EQ(reduced->GetWidth(), c.rw);
        EXPECT_EQ(reduced->GetHeight(), c.rh);
        // Switching the setting off lets the copy go.
        CTxImageParts::SetUseSmallImage(0);
        // The setting does not reach existing parts by itself; the part drops its copy when the
        // display is rebuilt.
        part->RebuildDisplay();
        EXPECT_EQ(part->GetReducedCopy(), nullptr);
    }
}

TEST_F(ImagePartsTest, AdjustedCopyIsMadeReusedAndLetGo)
{
    auto part = PartWith(4, 4);
    EXPECT_EQ(part->GetAdjustedCopy(), nullptr);

    // This is a copy of the style. Changes to it take effect through SetAttribute, which also
    // decides whether the adjusted copy has to be made again.
    PictureStyle style = part->GetPictureStyle();
    style.brightness = 10;
    style.transparentSwitch = 1;
    style.transparent[0] = RGB(128, 128, 128);
    EXPECT_EQ(part->SetAttribute(kAttrPictureStyle, &style, 0), 1);
    const CDIB* adjusted = part->GetAdjustedCopy();
    ASSERT_NE(adjusted, nullptr);
    // The transparent colour went through the same effect as the pixels.
    const COLORREF shown = part->GetDisplayStyle().transparent[0];
    EXPECT_NE(shown, RGB(128, 128, 128));
    // The stored colour equals the grey of the picture, so after the same effect it must match the
    // adjusted pixel exactly. Otherwise the transparent areas would no longer be recognised. Pixel
    // (2, 2) is clear of the odd corner pixel.
    EXPECT_EQ(shown, adjusted->GetPixelColor(2, 2));
    EXPECT_EQ(part->GetPictureStyle().transparent[0], RGB(128, 128, 128)); // stored unchanged

    // Only the transparent colours and the tolerance change: the copy is reused, and the new
    // colours go through its effect as well, so that they show at once (they used to wait for
    // the next tone change).
    style.transparent[1] = RGB(1, 2, 3);
    style.tolerance = 7;
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    // The same pointer shows that no new copy was made.
    EXPECT_EQ(part->GetAdjustedCopy(), adjusted);
    EXPECT_EQ(part->GetDisplayStyle().transparent[0], shown);
    EXPECT_EQ(part->GetDisplayStyle().tolerance, 7);
    PictureStyle fresh = style;
    // BuildAdjustedCopy also changes the transparent colours in the style it is given, and that is
    // the result wanted here. The bitmap it returns belongs to the caller and is deleted at once.
    delete CTxImageParts::BuildAdjustedCopy(*part->GetDIB(), fresh);
    EXPECT_NE(fresh.transparent[1], RGB(1, 2, 3));
    EXPECT_EQ(part->GetDisplayStyle().transparent[1], fresh.transparent[1]);

    // A tone change makes a new copy; all effects off lets it go.
    style.contrast = 20;
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    // The pointer is not compared with the earlier one, because a new copy may be given the
    // address of the one just freed.
    EXPECT_NE(part->GetAdjustedCopy(), nullptr);
    EXPECT_EQ(part->GetDisplayStyle().contrast, 20);
    // Brightness and contrast are the tone effects still on, so both have to return to 0 before
    // the copy can go.
    style.brightness = 0;
    style.contrast = 0;
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    EXPECT_EQ(part->GetAdjustedCopy(), nullptr);

    // A die-cut shape asks for the copy only together with the option.
    style.dieCutShape = 3;
    // All tone effects are off by now, so a copy that appears from here on is due to the die-cut
    // settings.
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    EXPECT_EQ(part->GetAdjustedCopy(), nullptr);
    style.dieCutOption = 1;
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    EXPECT_NE(part->GetAdjustedCopy(), nullptr);
}

TEST_F(ImagePartsTest, MonochromeFrameTakesItsColourOnScreenAndPrinter)
{
    // 300 x 300, black in the top-left quarter: large enough for a reduced copy.
    QImage mono(300, 300, QImage::Format_Mono);
    // Index 0 is black and index 1 white. The image is filled with 1, and the loops below then set
    // the top-left quarter to 0.
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(1);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            mono.setPixel(x, y, 0);
    CGlobalMem dib = PackedDibFromImage(mono);
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "with reduced copies on" : "plain");
        // Must be set before AttachDIB below, so that the pass with small on really has a reduced
        // copy to draw from.
        CTxImageParts::SetUseSmallImage(small);
        CTxImageParts part;
        part.SetRect(DRect{0, 0, 40, 40});
        // Attaching hands the block over to the part, so each pass gets a fresh copy and dib stays
        // usable for the next one.
        CGlobalMem copy = CGlobalMem::Alloc(dib.Size());
        std::memcpy(copy.Data(), dib.Data(), dib.Size());
        ASSERT_EQ(part.AttachDIB(copy), 1);
        ASSERT_EQ(part.GetDIB()->GetBitCount(), 1);
        // One bit per pixel is not enough: the part must also be marked as a decorative frame.
        EXPECT_EQ(part.IsMonochromeFrame(), 0);
        part.SetFrameColor(RGB(255, 0, 0)); // not a frame yet: ignored
        EXPECT_EQ(part.GetFrameColor(), 0u);
        // The mark has to come before the colour, since SetFrameColor ignores a part that is not
        // yet a monochrome frame.
        part.SetDecorativeFrame(1);
        part.SetFrameColor(RGB(255, 0, 0));
        // A reduced copy exists exactly in the pass with the setting on, so the pixels below cover
        // both sources of the drawing.
        EXPECT_EQ(part.GetReducedCopy() != nullptr, small);
        for (bool printer : {false, true}) {
            SCOPED_TRACE(printer ? "printer" : "screen");
            const QImage img = Render(part, 40, 40, printer);
            // The black quarter of 150 pixels covers 0 to 20 in the box of 40. Point (5, 5) lies
            // in it and takes the frame colour, while (35, 35) lies in the white part and stays
            // white.
            EXPECT_EQ(img.pixel(5, 5), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(35, 35), qRgb(255, 255, 255));
        }
    }
}

// Clone(1) shares the picture item and the adjusted copy by raising their share counts, and
// Clone(0) makes its own of both. Code that changes a shared picture therefore affects the undo
// copy too.
TEST_F(ImagePartsTest, ClonesShareOrDuplicate)
{
    auto part = PartWith(4, 4, 40, 40, 0xFF204080);
    PictureStyle style = part->GetPictureStyle();
    style.brightness = 30;
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    part->SetPath("C:\\pics\\a.bmp");
    // Plain pointers without a share of their own. They can still be used after the original is
    // deleted because the undo clone keeps both objects alive.
    CTxImageItem* item = part->GetItem();
    CDIB* adjusted = part->GetAdjustedCopy();

    std::unique_ptr<CTxParts> undo(part->Clone(1));
    auto* shared = static_cast<CTxImageParts*>(undo.get());
    EXPECT_EQ(shared->GetItem(), item);
    // The original and the undo clone make 2. The deep clone made later does not add to it.
    EXPECT_EQ(item->GetShareCount(), 2);
    EXPECT_EQ(shared->GetAdjustedCopy(), adjusted);
    EXPECT_EQ(adjusted->ShareCount(), 2);
    EXPECT_EQ(shared->GetPath(), "C:\\pics\\a.bmp");

    std::unique_ptr<CTxParts> deep(part->Clone(0));
    auto* own = static_cast<CTxImageParts*>(deep.get());
    EXPECT_NE(own->GetItem(), item);
    EXPECT_EQ(own->GetItem()->GetShareCount(), 1);
    EXPECT_NE(own->GetAdjustedCopy(), adjusted);
    EXPECT_EQ(own->GetAdjustedCopy()->ShareCount(), 1);

    // Deleting the original leaves the undo copy's picture and copies intact.
    const QImage before = Render(*shared, 40, 40, false);
    // Releases one share of each object, so the counts fall from 2 to 1 and nothing is freed that
    // the undo clone still draws from.
    part.reset();
    EXPECT_EQ(item->GetShareCount(), 1);
    EXPECT_EQ(adjusted->ShareCount(), 1);
    EXPECT_EQ(Render(*shared, 40, 40, false), before);
    EXPECT_EQ(Render(*own, 40, 40, false), before);
}

// With one mirror flag the stored angle runs against the visible turn: 0 turned by 10 is stored as
// 350 and drawn at 360 - 350 = 10. With both flags or none the angle simply adds up, as in 100 +
// 10 = 110.
TEST_F(ImagePartsTest, TurningAMirroredPart)
{
    const int lr = CTxRectParts::kMirrorHorizontal, ud = CTxRectParts::kMirrorVertical;
    const struct {
        int flags;
        double angle, turn;
        double wantAngle;
        int wantFlags;
        int drawAngle;
    } cases[] = {
        {0, 0, 10, 10, 0, 10},
        {lr, 0, 10, 350, lr, 10},
        {ud, 30, 10, 20, ud, 340},
        {lr | ud, 170, 10, 0, 0, 0}, // both flags at 180: the same picture unmirrored
        {lr | ud, 100, 10, 110, lr | ud, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " angle " << c.angle);
        auto part = PartWith(4, 4, 100, 50);
        // Flags and angle are set before the turn because Rotate reads the flags to choose its
        // direction.
        part->SetFlags(c.flags);
        part->SetAngle(c.angle);
        part->Rotate(c.turn, nullptr);
        EXPECT_DOUBLE_EQ(part->GetAngle(), c.wantAngle);
        EXPECT_EQ(part->GetFlags(), c.wantFlags);
        EXPECT_EQ(part->GetDrawingAngle(), c.drawAngle);
        // With a null second argument the turn changes the angle and leaves the box in place:
        // still 100 wide with its centre at x = 50.
        const DRect r = part->GetRect();
        EXPECT_NEAR(r.Width(), 100, 1e-9);
        EXPECT_NEAR(r.Center().x, 50, 1e-9);
    }
    auto locked = PartWith(4, 4);
    locked->SetLock(1);
    locked->Rotate(30, nullptr);
    EXPECT_EQ(locked->GetAngle(), 0.0);
}

// The box must follow the mouse in the same way for a mirrored part, so handle numbers refer to
// the box and not to the mirrored picture: 0 is the top-left corner, 3 the right edge and 4 the
// bottom-right corner.
TEST_F(ImagePartsTest, HandleDragIsThePlainRectangleOnesMirroredOrNot)
{
    const int lr = CTxRectParts::kMirrorHorizontal, ud = CTxRectParts::kMirrorVertical;
    const struct {
        int flags, handle;
        double dx, dy;
        DRect want;
    } cases[] = {
        // The right edge dragged outwards grows the box to the right, whatever the flags.
        {0, 3, 20, 0, {0, 0, 120, 100}},
        {lr, 3, 20, 0, {0, 0, 120, 100}},
        {lr | ud, 3, 20, 0, {0, 0, 120, 100}},
        // An edge handle ignores the other axis.
        {ud, 3, 20, 10, {0, 0, 120, 100}},
        {lr, 0, -10, -10, {-10, -10, 100, 100}},
        {ud, 4, 10, 20, {0, 0, 110, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " handle " << c.handle);
        auto part = PartWith(4, 4);
        part->SetFlags(c.flags);
        double sx = 0, sy = 0;
        // Besides moving the box, the call hands back the scale factors: a drag of 20 on a width
        // of 100 gives sx = 1.2, and sy stays 1.
        EXPECT_EQ(part->ComputeHandleDrag(nullptr, c.handle, c.dx, c.dy, &sx, &sy), 1);
        ExpectNear(part->GetRect(), c.want);
        EXPECT_DOUBLE_EQ(sx, c.want.Width() / 100);
        EXPECT_DOUBLE_EQ(sy, c.want.Height() / 100);
        // ComputeHandleDrag has already changed the box. Without this reset DragHandle would start
        // from 120 and end at 140 in the first case.
        part->SetRect(DRect{0, 0, 100, 100});
        part->DragHandle(nullptr, c.handle, c.dx, c.dy);
        ExpectNear(part->GetRect(), c.want);
    }
    auto locked = PartWith(4, 4);
    locked->SetLock(1);
    // Neither the drag nor the scaling below may change the box of a locked part.
    locked->DragHandle(nullptr, 3, 20, 0);
    locked->Scale(nullptr, 2, 2, 0, 0);
    EXPECT_EQ(locked->GetRect(), (DRect{0, 0, 100, 100}));
}

TEST_F(ImagePartsTest, AspectAndNaturalSize)
{
    // The picture is twice as wide as it is high, so the box of 100 x 100 keeps its width and gets
    // a height of 50.
    auto part = PartWith(200, 100, 100, 100);
    part->RestoreAspectRatio();
    EXPECT_EQ(part->GetRect(), (DRect{0, 0, 100, 50}));
    part->SetRect(DRect{10, 10, 30, 110});
    // The box is 20 wide, so the height becomes 10 and the bottom moves from 110 to 20. The
    // top-left corner stays.
    part->RestoreAspectRatio(); // a tall box takes its height from its width
    EXPECT_EQ(part->GetRect(), (DRect{10, 10, 30, 20}));

    const struct {
        int w, h;
        bool limited;
        DRect want;
    } cases[] = {
        {200, 100, false, {5, 5, 205, 105}},
        {2000, 1000, true, {5, 5, 505, 255}},
        {4, 3, false, {5, 5, 15, 15}}, // at least 10 units a side
    };
    for (const auto& c : cases) {
        auto p = PartWith(c.w, c.h);
        // The size of this box does not matter, as the picture gives the new one; its corner (5,
        // 5) is kept.
        p->SetRect(DRect{5, 5, 6, 6});
        const DPoint limit{500, 500};
        // A null limit means the picture's own size. With a limit of 500 x 500, the picture of
        // 2000 x 1000 is scaled by 1/4 to 500 x 250 and keeps its proportions. The smallest side
        // of 10 does not keep them: 4 x 3 becomes 10 x 10.
        p->SetNaturalSize(c.limited ? &limit : nullptr, nullptr);
        EXPECT_EQ(p->GetRect(), c.want);
    }
}

TEST_F(ImagePartsTest, EmptyPartsAndFailedPictures)
{
    CTxImageParts part;
    // IsEmpty asks for an item and not for a picture, which is why a failed load below changes the
    // answer to 0.
    EXPECT_EQ(part.IsEmpty(), 1);
    EXPECT_EQ(part.LoadFile(QStringLiteral("/nonexistent/x.bmp")), 0);
    EXPECT_EQ(part.IsEmpty(), 0); // the empty item stays
    // The path is recorded even though the file could not be read.
    EXPECT_EQ(part.GetPath(), "/nonexistent/x.bmp");
    part.SetRect(DRect{0, 0, 20, 20});
    // Neither picture nor placeholder: drawing draws nothing.
    const QImage img = Render(part, 20, 20, false);
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 255, 255));
    // A block that was not allocated is refused with 0.
    CGlobalMem none;
    EXPECT_EQ(part.AttachDIB(none), 0);
}

TEST_F(ImagePartsTest, FrameLineWidensTheOutline)
{
    auto part = PartWith(4, 4, 100, 100, 0xFF00FF00);
    PictureStyle style = part->GetPictureStyle();
    style.frameSwitch = 1;
    style.frameWidth = 10;
    style.frameColor = RGB(0, 0, 255);
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    DPoint out[4];
    part->GetOutlineBounds(out, 0);
    // Half the line width would be 5; the outline is expected one unit further out, at -6.
    EXPECT_DOUBLE_EQ(out[0].x, -6);
    part->GetOutlineBounds(out, 8);
    // The larger of the two distances counts and not their sum, so a margin of 8 gives -8 and not
    // -14.
    EXPECT_DOUBLE_EQ(out[0].x, -8);
    const QImage img = Render(*part, 110, 110, false);
    // The middle keeps the green of the picture, while the point just below the top edge shows the
    // blue line drawn over it.
    EXPECT_EQ(img.pixel(50, 50), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(50, 1), qRgb(0, 0, 255));

    BlockEffectStyle effect;
    effect.transparency = 40;
    // The return value cannot be used to tell whether a block effect was accepted; the next line
    // reads it back instead.
    EXPECT_EQ(part->SetAttribute(kAttrBlockEffect, &effect, 0), 0); // set, but answers 0
    EXPECT_EQ(part->GetBlockEffect().transparency, 40);
}

TEST_F(ImagePartsTest, StoresAndLoadsTheNewestForm)
{
    auto part = PartWith(3, 2, 30, 20, 0xFF336699);
    PictureStyle style = part->GetPictureStyle();
    style.gamma = 1.5;
    style.colorizeSwitch = 1;
    style.colorizeColor = RGB(10, 20, 30);
    part->SetAttribute(kAttrPictureStyle, &style, 0);
    part->SetPath("C:\\X\\a.bmp");
    part->SetDecorativeFrame(1);

    const QByteArray bytes = partstest::StoreObject(part.get());
    // Declared before the loaded part, so the document is still there when the part is destroyed.
    Doc doc;
    auto loaded = partstest::LoadObject(bytes, &doc);
    auto* back = dynamic_cast<CTxImageParts*>(loaded.get());
    ASSERT_NE(back, nullptr);
    // Comparing the whole structure means that a field added to PictureStyle is covered here
    // without a new line.
    EXPECT_EQ(std::memcmp(&back->GetPictureStyle(), &style, sizeof style), 0);
    EXPECT_EQ(back->GetPath(), "C:\\X\\a.bmp");
    EXPECT_EQ(back->IsDecorativeFrame(), 1);
    EXPECT_EQ(back->GetItem()->GetShareCount(), 1);
    EXPECT_EQ(back->GetDIB()->GetWidth(), 3);
    EXPECT_NE(back->GetAdjustedCopy(), nullptr); // display copies rebuilt
    // Storing the loaded part again must give the same bytes, so a value that reading drops or
    // alters shows up even if no line above checks it.
    EXPECT_EQ(partstest::StoreObject(back), bytes);
}

// Numbers of a stored picture style that the tone table cannot compute with are brought into
// range on reading; the tones they give stay those of the extreme levels.
TEST_F(ImagePartsTest, StoredToneNumbersAreCheckedOnReading)
{
    // Each case replaces the light tone and gamma in the stored bytes. INT_MAX is kept as 32 and
    // turns the grey white, INT_MIN as -32 and turns it black, and 3 is in range and kept. A gamma
    // that is not a number becomes 1.0, which together with light tone 0 leaves no effect and so
    // no copy.
    struct Case {
        std::int32_t lightTone;
        double gamma;
        std::int32_t keptLevel;
        int grey; // of the adjusted copy of a grey 0x80 picture; -1 for none made
    };
    const Case cases[] = {
        {INT_MAX, 1.0, 32, 255},
        {INT_MIN, 1.0, -32, 0},
        {3, 1.0, 3, 64 + 48 + 112},
        {0, std::numeric_limits<double>::quiet_NaN(), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lightTone);
        auto part = PartWith(3, 2, 30, 20, 0xFF808080);
        PictureStyle style = part->GetPictureStyle();
        // The record is first written with a valid tone, and the bad numbers are put into the
        // bytes afterwards. The unusual colour below helps to make the style easy to find among
        // them.
        style.lightTone = 1;
        style.colorizeColor = RGB(0xAB, 0xCD, 0xEF);
        part->SetAttribute(kAttrPictureStyle, &style, 0);
        QByteArray bytes = partstest::StoreObject(part.get());
        // The style is stored as the raw bytes of the structure, so its position can be found by
        // searching for them.
        const qsizetype at =
            bytes.indexOf(QByteArray(reinterpret_cast<const char*>(&style), sizeof style));
        // A result of -1 would mean the style was not found, and the replacement below could not
        // be made.
        ASSERT_GE(at, 0);
        style.lightTone = c.lightTone;
        style.gamma = c.gamma;
        // As many bytes go in as come out, so the rest of the record keeps its place.
        bytes.replace(at, sizeof style,
                      QByteArray(reinterpret_cast<const char*>(&style), sizeof style));

        Doc doc;
        auto loaded = partstest::LoadObject(bytes, &doc);
        auto* back = dynamic_cast<CTxImageParts*>(loaded.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPictureStyle().lightTone, c.keptLevel);
        EXPECT_EQ(back->GetPictureStyle().gamma, 1.0);
        const CDIB* adjusted = back->GetAdjustedCopy();
        if (c.grey < 0) {
            EXPECT_EQ(adjusted, nullptr);
            continue;
        }
        ASSERT_NE(adjusted, nullptr);
        // Pixel (2, 1) is the last one of the 3 x 2 picture and has the plain grey, unlike (0, 0).
        EXPECT_EQ(adjusted->GetPixelColor(2, 1), RGB(BYTE(c.grey), BYTE(c.grey), BYTE(c.grey)));
    }
}

TEST_F(ImagePartsTest, ReadsTheOlderStoredForms)
{
    // Words of the older picture-style forms; gamma 2.0 is the double 0x40000000'00000000.
    const std::vector<std::uint32_t> w0 = {1,  0xFF, 7, 1,  0x00FFFFFF, 0x00050003, 90,
                                           80, 5,    6, 12, 34,         0,          0x40000000};
    // Compared with w0 this form adds the transparent colours 0x10, 0x20 and 0x30, the die-cut
    // option 1 and the colorize pair at the end.
    const std::vector<std::uint32_t> w1 = {1,    0xFF, 7,  1,          0x00FFFFFF, 0x10,      0x20,
                                           0x30, 3,    90, 80,         5,          6,         1,
                                           12,   34,   0,  0x40000000, 2,          0x00112233};
    // The words 99 and 77 are extra compared with w1. No field checked below may take them:
    // tolerance and light tone are expected to be 0.
    const std::vector<std::uint32_t> w2 = {
        1,  0xFF, 7, 1, 0x00FFFFFF, 0x10, 0x20, 0x30, 99,         3, 90,
        80, 5,    6, 1, 12,         34,   77,   0,    0x40000000, 2, 0x00112233};
    // Schemas 2 and 3 share the same style words and differ in the path at the end of the record.
    const struct {
        WORD schema;
        const std::vector<std::uint32_t>* words;
    } cases[] = {{0, &w0}, {1, &w1}, {2, &w2}, {3, &w2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "schema " << c.schema);
        Bytes b;
        b.NewObject("CTxImageParts", c.schema);
        b.Dword(2).Point(0, 0).Point(30, 20).Int(0);
        // The record has no field names, so a field must be written for exactly those schemas that
        // contain it; one too many would shift all that follows. The mark starts with schema 2,
        // the path with schema 3.
        if (c.schema >= 2)
            b.Int(1); // screen-only mark
        b.Double(0).Word(0);
        for (std::uint32_t v : *c.words)
            b.Dword(v);
        b.Dword(0).Dword(CTxImageItem::kFormNoPicture);
        if (c.schema >= 3)
            b.Append(QByteArray(1, '\0')); // empty path: a length byte of 0
        Doc doc;
        auto loaded = partstest::LoadObject(b.Data(), &doc);
        auto* part = dynamic_cast<CTxImageParts*>(loaded.get());
        ASSERT_NE(part, nullptr);
        const PictureStyle& s = part->GetPictureStyle();
        EXPECT_EQ(s.frameSwitch, 1);
        EXPECT_EQ(s.frameWidth, 7);
        EXPECT_EQ(s.transparent[0], 0x00FFFFFFu);
        // Fields that an older form lacks get a neutral value: for schema 0 the second transparent
        // colour is kNoColor, and the option and the colorize values below are 0.
        EXPECT_EQ(s.transparent[1], c.schema == 0 ? PictureStyle::kNoColor : 0x10u);
        EXPECT_EQ(s.tolerance, 0);
        EXPECT_EQ(s.dieCutShape, 3);
        EXPECT_EQ(s.sizeX, 90);
        EXPECT_EQ(s.offsetY, 6);
        EXPECT_EQ(s.dieCutOption, c.schema == 0 ? 0 : 1);
        EXPECT_EQ(s.brightness, 12);
        EXPECT_EQ(s.contrast, 34);
        EXPECT_DOUBLE_EQ(s.gamma, 2.0);
        EXPECT_EQ(s.colorizeSwitch, c.schema == 0 ? 0 : 2);
        EXPECT_EQ(s.colorizeColor, c.schema == 0 ? 0u : 0x00112233u);
        EXPECT_EQ(s.lightTone, 0);
        EXPECT_EQ(s.rotation, 0.0);
        EXPECT_EQ(part->GetImageFlags(), 0);
        EXPECT_EQ(part->GetFrameColor(), 0u);
        EXPECT_EQ(part->GetScreenOnlyMark(), c.schema >= 2 ? 1 : 0);
        // An item is created even when the record holds no picture, so GetItem can be used here
        // without a null check.
        EXPECT_FALSE(part->GetItem()->HasBitmap());
    }
}

TEST_F(ImagePartsTest, TruncatedRecordIsRefused)
{
    auto part = PartWith(3, 2);
    QByteArray bytes = partstest::StoreObject(part.get());
    // Taking 6 bytes off leaves the start of the record intact, so the reader gets well into it
    // before the data runs out.
    bytes.chop(6);
    Doc doc;
    EXPECT_THROW(partstest::LoadObject(bytes, &doc), CArchiveException);
}

TEST_F(ImagePartsTest, MissingPictureIsFoundInTheCatalogue)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    QDir(program).mkpath(QStringLiteral("Illust/Animal"));
    QImage cat(5, 4, QImage::Format_RGB32);
    cat.fill(Qt::red);
    // The file is CAT.bmp under Illust/Animal, while the stored path says ILLUST\ANIMAL\cat.bmp,
    // so the search has to ignore case in folders and file name.
    ASSERT_TRUE(cat.save(program + QStringLiteral("/Illust/Animal/CAT.bmp"), "BMP"));
    const QStringList none;
    // An empty list of roots keeps drives of the test machine out of the search. The list stays in
    // scope until the null at the end restores the normal roots.
    CTxBackGround::SetCdRomRootsForTest(&none);

    auto part = PartWith(3, 2);
    // Clearing the item leaves the path, so the stored record gives the reader nothing but a name
    // to search for.
    part->GetItem()->Clear(); // the document holds only the path
    part->SetPath("C:\\X\\ILLUST\\ANIMAL\\cat.bmp");
    const QByteArray bytes = partstest::StoreObject(part.get());
    // The history is checked by its size below, so messages from earlier steps must be gone.
    CMessageBoxScript::Clear();
    Doc doc;
    auto loaded = partstest::LoadObject(bytes, &doc);
    auto* back = static_cast<CTxImageParts*>(loaded.get());
    ASSERT_TRUE(back->GetItem()->HasBitmap());
    // The part was made with a picture 3 wide and the file is 5 wide, so 5 proves that the picture
    // came from the catalogue.
    EXPECT_EQ(back->GetDIB()->GetWidth(), 5);
    // Reading tells the user once which picture was found, giving the path from the catalogue
    // folder on.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("イラストは、ILLUST\\ANIMAL\\cat.bmp です。"));

    // Not a catalogue folder: the placeholder picture, after the message.
    CMessageBoxScript::Clear();
    EXPECT_TRUE(CTxImageParts::ResolveImagePath("C:\\photos\\me.bmp")
                    .endsWith(QStringLiteral("MeishiDef.bmp")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(
        CMessageBoxScript::History()[0].text.contains(QStringLiteral("C:\\photos\\me.bmp")));
    // The setting is static and would otherwise stay in force for the tests that follow.
    CTxBackGround::SetCdRomRootsForTest(nullptr);
}

// Draws a background with effects and compares a pixel with the result of BuildAdjustedCopy, so
// that backgrounds and image parts cannot drift apart in their tones.
TEST_F(ImagePartsTest, BackgroundEffectsUseTheImagePartsRoutine)
{
    CTxBackGround bg;
    bg.SetArea(DRect{0, 0, 20, 10});
    auto* item = new CTxImageItem;
    CGlobalMem dib = Picture(4, 2, 0xFF808080);
    ASSERT_EQ(item->AttachDIB(dib), 1);
    // The background takes over the item, which is why it is created with new and not deleted
    // here. The pointer stays usable below as long as bg keeps the item.
    bg.AdoptPicture(item);
    bg.GetPaintStyle().fillKind = 4;
    bg.SetFitMode(CTxBackGround::kStretch);
    PictureStyle& s = bg.GetPictureStyle();
    s.brightness = 40;
    s.transparentSwitch = 1;
    s.transparent[0] = RGB(1, 2, 3);
    // s refers to the style inside the background, so a separate copy is needed to see whether
    // drawing changes it.
    const PictureStyle before = s;

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    bg.DrawBackground(&dc, nullptr, 0);
    // BuildAdjustedCopy changes the style it is given, so it works on a further copy and leaves
    // before as it was for the last check.
    PictureStyle expectStyle = before;
    std::unique_ptr<CDIB> expected(CTxImageParts::BuildAdjustedCopy(*item->GetDIB(), expectStyle));
    const COLORREF c = expected->GetPixelColor(2, 1);
    // The 4 x 2 picture is stretched five times to 20 x 10, so target pixel (10, 7) comes from
    // source pixel (10 / 5, 7 / 5) = (2, 1).
    EXPECT_EQ(image.pixel(10, 7), qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    // Shows that the effect did something: without this check the test would also pass if both
    // routines left the grey unchanged.
    EXPECT_GT(qRed(image.pixel(10, 7)), 0x80);
    // Drawing leaves the stored style as it was.
    EXPECT_EQ(std::memcmp(&bg.GetPictureStyle(), &before, sizeof before), 0);
}
