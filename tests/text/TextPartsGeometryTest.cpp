// Geometry of the text part: a new box from the defaults, turning and mirroring, outline bounds,
// handle drags with re-wrapping, and the attributes the font mapping uses.
#include "TextTestSupport.h"

#include "model/PartAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace texttest;

namespace {

DRect Bounds(CTxTextParts& part, double margin = 0.0)
{
    DPoint c[4];
    part.GetOutlineBounds(c, margin);
    DRect r;
    GetPointsBounds(r, c, 4);
    return r;
}

} // namespace

TEST(TextPartsGeometry, NewBoxesFromAClickFollowTheLabelAndTheDirection)
{
    struct Case {
        bool horizontal;
        double clickX;
        DRect want;
    };
    // Caret 100 units, one inch 254 units, label (-500, -300, 500, 300); the click's seed box
    // has its top-left at (x, -1).
    const Case cases[] = {
        {true, 0, {0, -1, 500, -1 + 540}},           // to the label's far corner, 5.4 carets across
        {false, 0, {-540, -1, 0, 300}},              // grows to the left
        {true, 1000, {1000, -1, 2000, -1 + 540}},    // outside the label: the label's size
        {true, 400, {400, -1, 400 + 254, -1 + 540}}, // at least an inch along
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        part.AddPoint(c.clickX, 0);
        TextPartsHeader header;
        header.direction = c.horizontal ? 1 : 0;
        TextStyleRecord caret = Style(100);
        caret.unit = 1;
        const double area[4] = {-500, -300, 500, 300};
        TextGradientRecord g;
        TextDefaults d{area, &header, &g, &caret, &g};
        part.InitFromDefaults(0, nullptr, &d);
        const DRect box = part.GetBox();
        EXPECT_DOUBLE_EQ(box.left, c.want.left) << c.horizontal << c.clickX;
        EXPECT_DOUBLE_EQ(box.top, c.want.top) << c.horizontal << c.clickX;
        EXPECT_DOUBLE_EQ(box.right, c.want.right) << c.horizontal << c.clickX;
        EXPECT_DOUBLE_EQ(box.bottom, c.want.bottom) << c.horizontal << c.clickX;
        EXPECT_EQ(part.IsEmpty(), 1);
    }
    CTxTextParts untouched;
    untouched.InitFromDefaults(0, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(untouched.GetLayoutScale(), 254.0);
}

TEST(TextPartsGeometry, TurningAMirroredPartGoesTheOtherWay)
{
    CTxTextParts one;
    one.SetBox(DRect{0, 0, 100, 50});
    one.Flip(nullptr, 1);
    one.Rotate(10, nullptr);
    EXPECT_DOUBLE_EQ(one.GetAngle(), 350.0);

    CTxTextParts both;
    both.SetBox(DRect{0, 0, 100, 50});
    both.SetFlags(3);
    both.SetAngle(170);
    both.Rotate(10, nullptr);
    EXPECT_DOUBLE_EQ(both.GetAngle(), 0.0);
    EXPECT_EQ(both.GetFlags(), 0);

    CTxTextParts toggled;
    toggled.SetBox(DRect{0, 0, 100, 50});
    toggled.SetAngle(180);
    toggled.SetFlags(1);
    EXPECT_EQ(toggled.ToggleMirrorVertical(), 1);
    EXPECT_DOUBLE_EQ(toggled.GetAngle(), 0.0);
    EXPECT_EQ(toggled.GetFlags(), 0);
}

TEST(TextPartsGeometry, OutlineBoundsGrowWhereShadowsAndSlantsReach)
{
    // Upside down, a shadow 20 % downwards reaches above the box.
    CTxTextParts part;
    TextStyleRecord st = Style(40);
    st.shadowOn = 1;
    st.shadowY = 20;
    part.SetText(Sjis("あ"), {0, 0}, {st});
    part.SetBox(DRect{0, 0, 100, 50});
    part.SetFlags(2);
    DRect r = Bounds(part);
    EXPECT_DOUBLE_EQ(r.top, -8.0);
    EXPECT_DOUBLE_EQ(r.bottom, 50.0);

    // Each style's size in its own unit: 72 pt (254 units) and 10 units; a shadow of 100 %.
    CTxTextParts mixed;
    TextStyleRecord small = Style(10);
    TextStyleRecord points = Style(720);
    points.unit = 0;
    points.shadowOn = 1;
    points.shadowX = 100;
    mixed.SetText("ab", {0, 1}, {small, points});
    mixed.SetBox(DRect{0, 0, 100, 50});
    EXPECT_DOUBLE_EQ(Bounds(mixed).right, 100.0 + 254.0);

    // Italic horizontal text widens the right side by S tan 14; an outline every side.
    CTxTextParts italic;
    TextStyleRecord it = Style(100);
    it.styleBits = TextStyleRecord::kItalic;
    it.outlineOn = 1;
    it.outlineWidth = 8;
    italic.Header().direction = 1;
    italic.SetText("a", {0}, {it});
    italic.SetBox(DRect{0, 0, 100, 50});
    r = Bounds(italic, 1.0);
    EXPECT_NEAR(r.right, 100 + 100 * std::tan(14.0 * M_PI / 180) + 1, 1e-9);
    EXPECT_DOUBLE_EQ(r.left, -4.0 - 1.0);
}

TEST(TextPartsGeometry, CtrlDragsRewrapAndFollowTheBoxTheTextTakes)
{
    // Two lines of 30 in a box 30 wide: widening by 20 through the right handle makes one line;
    // the handle becomes the bottom-right corner and the drag follows the shorter box.
    CTxTextParts part;
    LayOut(part, Sjis("あいうえお"), DRect{0, 0, 30, 20});
    part.Compact();
    int handle = 3;
    DPoint delta{20, 0};
    part.OnHandleDragKeys(nullptr, 8, handle, delta, DPoint{});
    EXPECT_EQ(handle, 4);
    EXPECT_DOUBLE_EQ(delta.x, 20.0);
    EXPECT_DOUBLE_EQ(delta.y, -10.0);
    EXPECT_EQ(part.GetBox().right, 30.0); // the preview left the part as it was
    part.DragHandle(nullptr, handle, delta.x, delta.y);
    EXPECT_EQ(part.GetBox().right, 50.0);
    EXPECT_EQ(part.GetBox().bottom, 10.0);
    part.Expand();
    EXPECT_EQ(part.GetBuffer()->l, 1);
    part.Compact();

    // The edges the lines run along cannot be dragged in this mode.
    for (int h : {1, 5}) {
        int hh = h;
        DPoint d{5, 7};
        part.OnHandleDragKeys(nullptr, 8, hh, d, DPoint{});
        EXPECT_EQ(d.x, 0.0);
        EXPECT_EQ(d.y, 0.0);
    }

    // A drag that changes nothing leaves box and text alone.
    const std::vector<BYTE> before = part.GetBlock();
    part.DragHandle(nullptr, 4, 0, 0);
    EXPECT_EQ(part.GetBlock(), before);
}

TEST(TextPartsGeometry, FontMappingReadsAndReplacesFaces)
{
    CTxTextParts part;
    TextStyleRecord a = Style(10), b = Style(20), c = Style(30);
    std::strcpy(c.face, "Other");
    part.SetText("xyz", {0, 1, 2}, {a, b, c});
    FaceNameList faces;
    EXPECT_EQ(part.GetAttribute(kAttrFaces, &faces, 0), 1);
    EXPECT_EQ(faces, (FaceNameList{Sjis("ＭＳ ゴシック"), "Other"}));

    FaceReplacementList map{{"Missing", -1, "X", -1}, {"Other", -1, "IPAGothic", -1}};
    const std::vector<BYTE> before = part.GetBlock();
    EXPECT_EQ(part.SetAttribute(kAttrFaces, &map, 0), 1);
    faces.clear();
    part.GetAttribute(kAttrFaces, &faces, 0);
    EXPECT_EQ(faces, (FaceNameList{Sjis("ＭＳ ゴシック"), "IPAGothic"}));
    EXPECT_EQ(part.GetBlock().size(), before.size());

    double size = -1;
    EXPECT_EQ(part.GetAttribute(kAttrCharSize, &size, 0), 0); // sizes differ
    CTxTextParts empty;
    EXPECT_EQ(empty.GetAttribute(kAttrCharSize, &size, 0), 1);
    EXPECT_EQ(size, -1);
    int bits[4];
    EXPECT_EQ(part.GetAttribute(kAttrStyleBits, bits, 0), 1);
    EXPECT_EQ(bits[0] + bits[1] + bits[2] + bits[3], 0);
    std::int32_t vertical = -1;
    part.Header().direction = 0;
    EXPECT_EQ(part.GetAttribute(kAttrText6, &vertical, 0), 1);
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(part.SetAttribute(kAttrCharSize, &size, 0), 0);
}
