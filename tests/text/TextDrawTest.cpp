// Drawing of text parts with their decorations: the layer and path rules, the placement across a
// line, gradient conversion, renders of a horizontal and a vertical card text in each decoration
// compared with reference pictures in tests/data (QUORVI_WRITE_REFERENCES=1 writes them anew),
// and glyphs landing where the layout put them.
#include "TestPictures.h"
#include "TextTestSupport.h"

#include "graphics/PaintStyle.h"
#include "platform/CDC.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <quorvi_paths.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace texttest;

namespace {

// Tolerant comparison: a pixel differs when a channel is off by more than 40. At most 1 % of
// the pixels may differ (glyph edges fall differently between font versions); a missing or
// misplaced decoration changes far more.
void CompareWithReference(const QImage& rendered, const char* name)
{
    // The picture is kept for viewing before any check runs, so a failed comparison still leaves
    // the rendering behind.
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    KeepPictureToLookAt(rendered, QLatin1String(name));
    // In write mode the rendering becomes the reference and the function returns, so such a run
    // compares nothing. An ASSERT here ends only this helper; the calling loop goes on to its next
    // picture.
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    // The saved file may load in another pixel format, so it is brought to the format the
    // renderings use.
    reference = reference.convertToFormat(QImage::Format_RGB32);
    // The loop below reads the reference at the rendering's coordinates, so the sizes must agree
    // before any pixel is read.
    ASSERT_EQ(reference.size(), rendered.size());
    int differing = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            // The comparison yields 0 or 1, which is added to the count. Only the worst channel
            // matters, and a difference of exactly 40 still counts as equal.
            differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))}) > 40;
        }
    // Integer division gives the limit: a 200 by 120 picture has 24000 pixels, so 240 may differ.
    EXPECT_LE(differing, rendered.width() * rendered.height() / 100) << name;
}

// Pixels near a colour.
int CountNear(const QImage& image, QRgb colour, int tolerance = 60)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Unlike the reference comparison, this sums the three channel differences. Against
            // (220, 0, 0) with tolerance 60, the pixel (200, 20, 20) differs by exactly 60 and
            // counts, while (200, 20, 21) does not.
            n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) <=
                tolerance;
        }
    return n;
}

// Smallest rectangle around the pixels near a colour, using the same summed distance as CountNear.
// The box starts as a null rectangle, which a union ignores, so it stays empty when nothing
// matches; callers test isEmpty() before reading its edges. right() and bottom() are the last
// matching column and row, not one past them.
QRect BoxOfColour(const QImage& image, QRgb colour, int tolerance = 60)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                    std::abs(qBlue(p) - qBlue(colour)) <=
                tolerance)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A card text of two lines in the box, laid out on the screen's measures, one unit per pixel.
void MakeCardText(CTxTextParts& part, bool horizontal, const TextStyleRecord& style,
                  const DRect& box)
{
    part.Header().direction = horizontal ? 1 : 0;
    const std::string text = Sjis("名刺Ab\n山田");
    // Style indexes go by byte, not by character: the text has four double-byte characters, two
    // letters and a line break, so 11 bytes and 11 zeros, all pointing at the single style.
    ASSERT_TRUE(part.SetText(text, std::vector<BYTE>(text.size(), 0), {style}));
    part.SetBox(box);
    // Every layout in these drawing tests keeps one order: box, Expand, advances, Relayout,
    // FitAcross, and Compact before drawing. Anything a test wants from the edit buffer is read
    // between FitAcross and Compact.
    ASSERT_EQ(part.Expand(), 1);
    part.ComputeAdvances(static_cast<CDC*>(nullptr));
    part.Relayout(0);
    part.FitAcross(1);
    part.Compact();
}

// Draws a laid out part on white paper. No mapping is set on the device context, so the part's
// units are taken as pixels. The fill is needed because a new QImage holds undefined pixels, and
// the white is what the colour counts and the layering rely on.
QImage Draw(CTxTextParts& part, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The context gets a pointer to the image, so it is declared after the image and destroyed
    // before it.
    CDC dc;
    dc.AttachImage(&image);
    part.Draw(&dc, nullptr);
    return image;
}

// A COLORREF keeps red in its lowest byte, while a QRgb keeps blue there. These constants
// therefore go into styles only; the pixel checks spell the same numbers out with qRgb.
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);
constexpr COLORREF kGrey = RGB(150, 150, 150);

} // namespace

// A decision table for a static function, so no part or layout is needed. A mirror or a forbidden
// fill is enough by itself to need a path. Otherwise the fill of the current pass decides:
// fillKind for the text, shadowFill for its shadow, with 2 meaning a hatch. An outline counts only
// in the text pass and only over fill kinds 0 and 1.
TEST(TextDraw, CharactersNeedPathsOnlyForMirrorsHatchesOutlinesAndNoFill)
{
    struct Case {
        int fill, shadowFill, outline, mirror;
        bool fillAllowed, shadow, path;
    };
    const Case cases[] = {
        {1, 1, 0, 0, true, false, false}, // plain solid
        {3, 1, 0, 0, true, false, false}, // other fill kinds draw plainly
        {0, 1, 0, 0, true, false, false}, // nothing to fill, no outline: plain (skipped)
        {1, 1, 0, 1, true, false, true},  // mirrored
        {1, 1, 0, 2, true, true, true},
        {1, 1, 0, 0, false, false, true}, // fill not allowed (gradient layer's outlines)
        {2, 1, 0, 0, true, false, true},  // hatch
        {1, 2, 0, 0, true, true, true},   // hatched shadow
        {1, 1, 1, 0, true, false, true},  // outline over solid
        {0, 1, 1, 0, true, false, true},  // outline alone
        {3, 1, 1, 0, true, false, false}, // outline with another fill kind: plain
        {1, 1, 1, 0, true, true, false},  // shadows have no outline
    };
    for (const Case& c : cases) {
        TextStyleRecord st = Style();
        st.fillKind = c.fill;
        st.shadowFill = c.shadowFill;
        st.outlineOn = c.outline;
        EXPECT_EQ(CTxTextParts::NeedsOutlinePath(st, c.shadow, c.fillAllowed, c.mirror), c.path)
            << c.fill << " " << c.shadowFill << " " << c.outline << " " << c.mirror;
    }
}

// The expected shifts follow from line thickness 40, character thickness 20, font height 24 and
// descent 4. Plain horizontal text uses the font height: centred (40 - 24) / 2 = 8, at the far
// edge 40 - 24 = 16. Plain vertical text uses the character thickness: (40 - 20) / 2 = 10 and 40 -
// 20 = 20. Path rows fit a baseline: centred 10 + 20 - 4 = 26, at the far edge 40 - 4 = 36.
TEST(TextDraw, CharactersArePlacedAcrossTheLineByAlignment)
{
    TEXTMETRIC tm;
    tm.tmHeight = 24;
    tm.tmDescent = 4;
    struct Case {
        bool path, horizontal;
        int align;
        double dx, dy;
    };
    // Line thickness 40, character thickness 20.
    const Case cases[] = {
        {false, true, 1, 0, 8},    {false, true, 2, 0, 0},    {false, true, 0, 0, 16},
        {false, false, 1, -10, 0}, {false, false, 0, -20, 0}, {true, true, 1, 0, 26},
        {true, true, 2, 0, 0},     {true, true, 0, 0, 36},    {true, false, 1, -26, 0},
        {true, false, 3, -36, 0},
    };
    for (const Case& c : cases) {
        TextPartsHeader h;
        h.direction = c.horizontal ? 1 : 0;
        h.charAlign = c.align;
        // The position is changed in place. Both coordinates are checked, so a shift along the
        // line instead of across it fails too. Horizontal text moves down, towards larger y;
        // vertical text moves left, towards smaller x.
        double x = 100, y = 100;
        CTxTextParts::PlaceCharInLine(c.path, h, 40, 20, x, y, tm);
        EXPECT_DOUBLE_EQ(x, 100 + c.dx) << c.path << c.horizontal << c.align;
        EXPECT_DOUBLE_EQ(y, 100 + c.dy) << c.path << c.horizontal << c.align;
    }
}

TEST(TextDraw, GradientsFollowTheTurnAndTheMirrors)
{
    TextGradientRecord r;
    r.on = 1;
    r.kind = 2;
    r.rotation = 30;
    r.centreX = 25;
    r.centreY = 75;
    r.zoom = 3;
    r.value = 7;
    r.word = 9;
    r.stopCount = 2;
    r.stopPos[1] = 100;
    r.stopColor[1] = kBlue;
    struct Case {
        double angle;
        int mirror;
        double rotation;
        WORD flagBits;
    };
    // The turn is subtracted and the result kept within a full circle: 30 - 45 = -15 gives 345.
    // Mirror 1 gives 180 - 30 = 150, mirror 2 gives -30 = 330, and both together add half a turn:
    // 30 - 10 + 180 = 200. Each mirror also sets its own flag bit, 0x200 for mirror 1 and 0x100
    // for mirror 2.
    const Case cases[] = {{0, 0, 30, 0},
                          {45, 0, 345, 0},
                          {0, 1, 150, 0x200},
                          {0, 2, 330, 0x100},
                          {10, 3, 200, 0x300}};
    for (const Case& c : cases) {
        // The adjustment works in place, so each case gets a copy; the untouched record is
        // converted below.
        TextGradientRecord g = r;
        CTxTextParts::AdjustGradientForTransform(g, c.angle, c.mirror);
        EXPECT_DOUBLE_EQ(g.rotation, c.rotation) << c.angle << " " << c.mirror;
        EXPECT_EQ(g.flags & 0x300, c.flagBits);
    }
    // The printer switch changes only the raster among the checked fields. The rotation changes
    // sign, 30 becoming -30, while the centre, zoom and the other values pass through unchanged.
    for (bool printer : {false, true}) {
        const PaintStyle p = CTxTextParts::GradientToPaintStyle(r, printer);
        EXPECT_EQ(p.fillKind, 3);
        EXPECT_EQ(p.color, 0u);
        EXPECT_EQ(p.patternColor, 0x00FFFFFFu);
        EXPECT_EQ(p.raster, printer ? 256 : 64);
        EXPECT_EQ(p.gradKind, 2);
        EXPECT_DOUBLE_EQ(p.rotation, -30);
        EXPECT_DOUBLE_EQ(p.shiftX, 25);
        EXPECT_DOUBLE_EQ(p.shiftY, 75);
        EXPECT_EQ(p.stopColor[1], kBlue);
        EXPECT_EQ(p.gradScale, 3);
        EXPECT_EQ(p.gradDetail, 7);
        EXPECT_EQ(p.reserved1, 9);
    }
}

TEST(TextDraw, CardTextsInEachDecorationMatchTheirReferences)
{
    struct Case {
        const char* name;
        std::function<void(CTxTextParts&, TextStyleRecord&)> decorate;
        // May be null: the underline, italic and mirror cases have no check of their own and rest
        // on the reference alone.
        std::function<void(const QImage&)> check; // what must be seen besides the reference
    };
    const Case cases[] = {
        {"plain", [](CTxTextParts&, TextStyleRecord& s) { s.fillColor = kRed; },
         [](const QImage& im) { EXPECT_GT(CountNear(im, qRgb(220, 0, 0)), 400); }},
        {"outline",
         [](CTxTextParts&, TextStyleRecord& s) {
             // Yellow is far enough from the paper to be counted: white differs from it by 255 in
             // blue, well over the tolerance of 60.
             s.fillColor = RGB(255, 255, 0);
             s.outlineOn = 1;
             s.outlineWidth = 2;
             s.outlineColor = kBlue;
         },
         [](const QImage& im) {
             EXPECT_GT(CountNear(im, qRgb(0, 0, 220)), 300);
             EXPECT_GT(CountNear(im, qRgb(255, 255, 0)), 50);
         }},
        {"shadow",
         [](CTxTextParts&, TextStyleRecord& s) {
             s.shadowOn = 1;
             s.shadowX = s.shadowY = 10;
             s.shadowFill = 1;
             // The check narrows the tolerance to 30, which for a neutral grey means 10 per
             // channel, so fewer blended glyph edges pass for shadow.
             s.shadowColor = kGrey;
         },
         [](const QImage& im) { EXPECT_GT(CountNear(im, qRgb(150, 150, 150), 30), 100); }},
        {"gradient",
         [](CTxTextParts& p, TextStyleRecord&) {
             // The gradient belongs to the part, not to a character style, which is why the
             // decorating functions receive both. Its check widens the tolerance to 120 because
             // few pixels have a pure end colour: in a linear blend from red to blue, about the
             // first and last quarter come that close.
             TextGradientRecord& g = p.TextGradient();
             g.on = 1;
             g.kind = 1;
             g.stopCount = 2;
             g.stopPos[0] = 0;
             g.stopPos[1] = 100;
             g.stopColor[0] = kRed;
             g.stopColor[1] = kBlue;
         },
         [](const QImage& im) {
             EXPECT_GT(CountNear(im, qRgb(220, 0, 0), 120), 30);
             EXPECT_GT(CountNear(im, qRgb(0, 0, 220), 120), 30);
         }},
        {"hatch",
         [](CTxTextParts&, TextStyleRecord& s) {
             s.fillKind = 2;
             s.hatch = 5;
             s.fillColor = kRed;
             s.hatchBack = RGB(255, 255, 0);
         },
         [](const QImage& im) {
             EXPECT_GT(CountNear(im, qRgb(220, 0, 0)), 50);
             EXPECT_GT(CountNear(im, qRgb(255, 255, 0)), 200);
         }},
        {"underline",
         [](CTxTextParts&, TextStyleRecord& s) { s.styleBits |= TextStyleRecord::kUnderline; },
         nullptr},
        {"italic",
         [](CTxTextParts&, TextStyleRecord& s) {
             s.styleBits |= TextStyleRecord::kItalic;
             s.slantOn = 1;
             s.slantAngle = 20;
             s.outlineOn = 1;
         },
         nullptr},
        {"mirror", [](CTxTextParts& p, TextStyleRecord&) { p.SetFlags(1); }, nullptr},
    };
    for (const Case& c : cases) {
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Each direction gets a fresh part and style, so nothing set for one carries over. The
        // decoration is applied before MakeCardText because the style is handed to SetText there.
        for (bool horizontal : {true, false}) {
            CTxTextParts part;
            TextStyleRecord st = Style(36);
            c.decorate(part, st);
            MakeCardText(part, horizontal, st,
                         horizontal ? DRect{4, 4, 124, 90} : DRect{110, 4, 196, 116});
            // The two boxes overlap between x = 110 and x = 124. Copying only the pixels that are
            // not white keeps the second layer's paper from erasing the horizontal text already in
            // the picture.
            const QImage layer = Draw(part, 200, 120);
            // Both texts in one picture: the vertical one on the right.
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 200; ++x)
                    if (layer.pixel(x, y) != qRgb(255, 255, 255))
                        picture.setPixel(x, y, layer.pixel(x, y));
        }
        if (c.check)
            c.check(picture);
        // The temporary string lives until the call returns, so its c_str() stays valid throughout
        // the comparison.
        CompareWithReference(picture, (std::string("text_") + c.name + ".png").c_str());
    }
}

TEST(TextDraw, UnderlinesRunBelowHorizontalAndLeftOfVerticalLines)
{
    for (bool horizontal : {true, false}) {
        CTxTextParts part;
        TextStyleRecord st = Style(40);
        st.fillColor = kRed;
        st.styleBits |= TextStyleRecord::kUnderline;
        // The last character takes the same size but blue ink and no underline, so nothing of it
        // can lengthen a run of red pixels.
        TextStyleRecord plain = st;
        plain.styleBits = 0;
        plain.fillColor = kBlue;
        part.Header().direction = horizontal ? 1 : 0;
        const std::string text = Sjis("名刺田");
        // The last character is not underlined.
        ASSERT_TRUE(part.SetText(text, {0, 0, 0, 0, 1, 1}, {st, plain}));
        part.SetBox(horizontal ? DRect{10, 10, 200, 80} : DRect{100, 10, 180, 200});
        ASSERT_EQ(part.Expand(), 1);
        part.ComputeAdvances(static_cast<CDC*>(nullptr));
        part.Relayout(0);
        part.FitAcross(1);
        const TextEditBuffer& b = *part.GetBuffer();
        const TextLineRecord line = b.lines[0];
        // Positions go by byte: index 4 is where the third character starts, so this is where the
        // two underlined characters end, measured from the box edge. Line and end are taken as
        // values before Compact, and the buffer is not read after it.
        const double end = line.start + b.positions[4];
        part.Compact();
        const QImage image = Draw(part, 220, 220);
        // A solid band: the longest run of red pixels along the line covers the two
        // underlined characters and stops before the third.
        int best = 0, bestFrom = 0;
        // The scan covers the picture line by line in the text's own direction: rows for
        // horizontal text, columns for vertical text.
        for (int across = 0; across < 220; ++across) {
            int run = 0;
            for (int along = 0; along < 220; ++along) {
                const QRgb p = horizontal ? image.pixel(along, across) : image.pixel(across, along);
                // The run starts again at each pixel that is not red and at each new row or
                // column. Glyph strokes are red as well but broken by gaps, so the longest run is
                // the underline.
                run = (qRed(p) > 180 && qGreen(p) < 60) ? run + 1 : 0;
                if (run > best) {
                    best = run;
                    // Turns the last pixel of the run into its first: a run of 80 ending at 89
                    // starts at 10.
                    bestFrom = along - run + 1;
                }
            }
        }
        // The length equals the end position only when the line starts at the box edge. The next
        // check confirms that: both boxes begin at 10 along the line.
        EXPECT_NEAR(best, end, 3) << horizontal;
        EXPECT_NEAR(bestFrom, 10, 2) << horizontal;
    }
}

TEST(TextDraw, GlyphsLandWhereTheLayoutPutThem)
{
    // Three characters in three colours: each colour's ink lies inside its character's cell
    // along the line and inside the line across it, horizontally and vertically, in plain and
    // in path mode (mirror off, outline on).
    const COLORREF colours[3] = {kRed, RGB(0, 160, 0), kBlue};
    for (bool horizontal : {true, false})
        for (int outline : {0, 1}) {
            CTxTextParts part;
            std::vector<TextStyleRecord> styles;
            for (COLORREF c : colours) {
                TextStyleRecord st = Style(40);
                st.fillColor = c;
                st.outlineOn = outline;
                // Outline and fill share one colour, so all the ink of a character is found by a
                // single colour search.
                st.outlineColor = c;
                styles.push_back(st);
            }
            part.Header().direction = horizontal ? 1 : 0;
            part.Header().charAlign = 1;
            const std::string text = Sjis("田中山");
            ASSERT_TRUE(part.SetText(text, {0, 0, 1, 1, 2, 2}, styles));
            const DRect box = horizontal ? DRect{20, 30, 220, 90} : DRect{120, 20, 190, 220};
            part.SetBox(box);
            ASSERT_EQ(part.Expand(), 1);
            part.ComputeAdvances(static_cast<CDC*>(nullptr));
            part.Relayout(0);
            part.FitAcross(1);
            // A copy, not a reference, because the positions and advances are still needed after
            // Compact.
            const TextEditBuffer b = *part.GetBuffer();
            // The box is read after FitAcross rather than taken from the one set above, so the
            // limits follow the box as the layout left it.
            const DRect laid = part.GetBox();
            part.Compact();
            const QImage image = Draw(part, 240, 240);
            const TextLineRecord& line = b.lines[0];
            for (int i = 0; i < 3; ++i) {
                const QRect ink = BoxOfColour(
                    image,
                    qRgb(GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i])));
                ASSERT_FALSE(ink.isEmpty()) << i;
                // Each character takes two bytes, so character i has its position and advance at
                // byte 2 * i. The cell runs from there to the position plus the advance, counted
                // from the start of the box.
                const double from = line.start + b.positions[std::size_t(2 * i)];
                const double to = from + b.advances[std::size_t(2 * i)];
                const double slack = 2;
                if (horizontal) {
                    EXPECT_GE(ink.left(), laid.left + from - slack) << i << outline;
                    EXPECT_LE(ink.right(), laid.left + to + slack) << i << outline;
                    EXPECT_GE(ink.top(), laid.top + line.across - slack) << i << outline;
                    EXPECT_LE(ink.bottom(), laid.top + line.across + line.thickness + slack);
                } else {
                    EXPECT_GE(ink.top(), laid.top + from - slack) << i << outline;
                    EXPECT_LE(ink.bottom(), laid.top + to + slack) << i << outline;
                    // In vertical text the distance across is counted leftwards from the right
                    // edge. With the right edge at 190, a line at 0 that is 40 thick would cover x
                    // from 150 to 190.
                    EXPECT_LE(ink.right(), laid.right - line.across + slack) << i << outline;
                    EXPECT_GE(ink.left(), laid.right - line.across - line.thickness - slack);
                }
            }
        }
}

TEST(TextDraw, UnderlinesOfUnfilledTurnedTextAreStillDrawn)
{
    // Characters without fill or outline draw nothing; their underline is drawn, as a turned
    // polygon at 45 degrees and as a device rectangle at 0 and 90, inside the turned box.
    for (double angle : {0.0, 45.0, 90.0}) {
        CTxTextParts part;
        TextStyleRecord st = Style(40);
        st.fillKind = 0;
        st.fillColor = kRed;
        st.styleBits = TextStyleRecord::kUnderline;
        MakeCardText(part, true, st, DRect{60, 80, 200, 140});
        // The turn is set after the layout, and nothing is laid out again before drawing.
        part.SetAngle(angle);
        const QImage image = Draw(part, 260, 260);
        DPoint outline[4];
        part.GetOutlineBounds(outline, 0.0);
        DRect box;
        // The four corners of the turned box are reduced to an upright rectangle, which pixel
        // coordinates can be compared with at each of the three angles.
        GetPointsBounds(box, outline, 4);
        const QRect red = BoxOfColour(image, qRgb(220, 0, 0));
        ASSERT_FALSE(red.isEmpty()) << angle;
        EXPECT_GT(CountNear(image, qRgb(220, 0, 0)), 100) << angle;
        // Every pixel must be either exactly white or near red, so the two counts add up to all
        // 67600. No pixel can count twice, as white lies 545 from this red. A half blend of the
        // two, about 271 away, would be in neither count.
        EXPECT_EQ(CountNear(image, qRgb(255, 255, 255), 0) + CountNear(image, qRgb(220, 0, 0), 120),
                  260 * 260)
            << angle;
        EXPECT_GE(red.left(), box.left - 2) << angle;
        EXPECT_LE(red.right(), box.right + 2) << angle;
        EXPECT_GE(red.top(), box.top - 2) << angle;
        EXPECT_LE(red.bottom(), box.bottom + 2) << angle;
    }
}

TEST(TextDraw, BandsOfAPrintedCardAddUpToTheWholePicture)
{
    // Printing renders a card in bands at the printer's resolution: each band moves the
    // viewport origin. The bands put together give the picture drawn in one piece.
    CTxTextParts part;
    TextStyleRecord st = Style(60);
    st.styleBits = TextStyleRecord::kUnderline;
    st.outlineOn = 1;
    st.outlineWidth = 2;
    st.outlineColor = kBlue;
    st.fillColor = kRed;
    MakeCardText(part, true, st, DRect{20, 20, 300, 200});
    part.SetAngle(20);
    const int w = 400, h = 320, band = 80;
    // Draws the part with the same mapping each time and only the viewport origin moved. One unit
    // is 300 / 254 pixels, about 1.18, so the box's right edge at 300 falls near pixel 354 before
    // the turn, within the width of 400.
    auto render = [&](QImage& image, int originY) {
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image, 400);
        // In GDI the window and viewport extents take effect only in the scalable mapping modes,
        // so the mode is set before them.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(300, 300);
        // The shift is in device pixels and negative: for the band starting at row 80, row 80 of
        // the whole picture lands on row 0 of the strip.
        dc.SetViewportOrg(0, -originY);
        part.Draw(&dc, nullptr);
    };
    QImage whole(w, h, QImage::Format_RGB32);
    render(whole, 0);
    QImage bands(w, h, QImage::Format_RGB32);
    // The height must be a multiple of the band height, here 4 bands of 80. With a remainder, the
    // copy below would write past the last row of the joined picture.
    for (int y = 0; y < h; y += band) {
        QImage strip(w, band, QImage::Format_RGB32);
        render(strip, y);
        for (int r = 0; r < band; ++r)
            std::memcpy(bands.scanLine(y + r), strip.scanLine(r), std::size_t(w) * 4);
    }
    KeepPictureToLookAt(bands, QStringLiteral("text_bands.png"));
    // Guards against an empty result: two blank pictures would agree perfectly.
    EXPECT_GT(CountNear(whole, qRgb(220, 0, 0)), 500);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += whole.pixel(x, y) != bands.pixel(x, y);
    // Pixels are compared exactly here, without a colour tolerance, since both pictures come from
    // the same run and fonts. Half a percent may differ, 640 of the 128000 pixels.
    EXPECT_LE(differing, w * h / 200);
}
