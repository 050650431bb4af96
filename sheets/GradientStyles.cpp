/*
 * Keeps two tables, preset gradient geometries by cell and variant and colour samples, and links
 * them to PaintStyle in both directions. ApplyCell writes geometry and leaves the stops alone,
 * while SampleGradient replaces the stops and leaves the geometry alone, so a cell and a sample
 * can be combined in either order. FindCell and FindSample go the other way, from a style to a
 * table position, with -1 for no match. DrawGradient paints a style into a temporary image and
 * copies that to the widget's painter.
 */
#include "GradientStyles.h"

#include "graphics/CTxFDC.h"
#include "platform/CDC.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace gradstyles {

namespace {

// clang-format off
const Variant kPresets[kCells][kVariants] = {
    {{0,0,0,0,0,0,0},{0,90,0,0,0,0,0},{0,180,0,0,0,0,0},{0,270,0,0,0,0,0},{0,45,0,0,0,0,0},{0,135,0,0,0,0,0},{0,225,0,0,0,0,0},{0,315,0,0,0,0,0}},
    {{1,180,50,50,0,0,0},{1,180,50,20,0,0,0},{1,180,50,80,0,0,0},{1,180,20,50,0,0,0},{1,180,80,50,0,0,0},{1,180,0,100,0,0,0},{1,180,50,100,0,0,0},{1,180,100,100,0,0,0}},
    {{2,180,50,50,0,0,0},{2,135,50,50,0,0,0},{2,135,0,0,0,0,0},{2,135,100,0,0,0,0},{2,135,100,100,0,0,0},{2,135,0,100,0,0,0},{2,135,50,0,0,0,0},{2,135,50,100,0,0,0}},
    {{3,45,50,50,0,0,0},{3,225,50,50,0,0,0},{3,270,50,50,0,0,0},{3,0,50,50,0,0,0},{3,0,50,100,0,0,0},{3,0,0,100,0,0,0},{3,270,50,100,0,0,0},{3,270,0,100,0,0,0}},
    {{6,180,50,50,0,10,50},{6,180,50,50,0,20,50},{6,180,50,50,0,30,50},{6,180,50,50,0,50,50},{6,180,50,50,0,40,20},{6,90,50,50,0,40,20},{6,135,50,50,0,30,50},{6,135,50,50,0,20,20}},
    {{8,45,50,50,1,30,50},{8,45,50,50,1,60,30},{8,180,50,50,1,50,50},{8,180,50,50,1,50,10},{8,270,50,50,1,50,10},{8,45,50,50,1,14,50},{8,180,50,50,1,9,50},{8,180,50,50,0,10,50}},
    {{7,180,50,50,0,20,0},{7,180,50,50,0,40,0},{7,135,50,50,0,20,0},{7,135,50,50,0,40,0},{7,180,36,50,1,40,0},{7,135,50,31,1,40,0},{7,90,50,38,1,40,0},{7,225,50,31,1,40,0}},
    {{12,180,50,50,0,100,20},{12,180,50,50,0,100,50},{12,135,50,50,0,100,20},{12,135,50,50,0,100,50},{12,180,50,50,1,100,20},{12,180,50,50,1,100,50},{12,135,50,50,1,100,20},{12,135,50,50,1,100,50}},
    {{5,135,50,50,0,50,0},{5,135,50,50,0,80,0},{5,180,100,100,0,50,0},{5,135,50,50,0,30,0},{5,135,50,50,1,50,0},{5,135,50,50,1,80,0},{5,180,100,100,1,50,0},{5,180,50,50,1,28,0}},
    {{11,180,50,50,0,45,1},{11,180,50,50,0,20,1},{11,180,50,100,0,34,1},{11,180,50,100,0,19,1},{11,180,50,50,1,45,1},{11,180,50,50,1,20,1},{11,180,50,100,1,34,1},{11,180,50,100,1,19,1}},
    {{11,180,50,50,0,50,6},{11,180,50,50,0,25,6},{11,180,50,50,0,25,11},{11,90,50,50,0,25,11},{11,180,50,50,1,50,6},{11,180,50,50,1,25,6},{11,180,50,50,1,25,11},{11,90,50,50,1,25,11}},
    {{9,180,50,50,0,50,11},{9,90,50,50,0,31,11},{9,180,50,50,0,50,21},{9,180,50,50,0,31,6},{9,180,50,50,1,50,11},{9,90,50,50,1,31,11},{9,180,50,50,1,50,21},{9,180,50,50,1,31,6}},
    {{11,145,50,50,0,0,26},{11,145,50,50,0,0,41},{11,145,50,50,0,20,26},{11,145,50,50,0,20,41},{11,145,50,50,1,0,26},{11,145,50,50,1,0,41},{11,145,50,50,1,20,26},{11,145,50,50,1,20,41}},
    {{10,180,50,50,0,40,50},{10,180,50,50,0,60,50},{10,180,50,50,0,80,50},{10,180,50,50,0,20,50},{10,14,50,50,0,7,50},{10,200,100,100,0,7,50},{10,235,100,100,0,7,50},{10,120,100,100,0,7,50}},
    {{13,180,50,50,0,43,25},{13,180,50,50,0,43,50},{13,360,50,50,0,60,15},{13,360,50,50,0,60,37},{13,180,50,50,0,90,21},{13,316,42,0,0,28,5},{13,180,50,0,0,30,14},{13,180,50,0,0,28,50}},
    {{4,180,50,50,0,0,0},{4,180,50,50,0,0,50},{4,180,50,50,0,0,80},{4,180,50,50,0,0,100},{4,180,50,50,0,75,0},{4,180,50,50,0,75,80},{4,180,50,50,0,90,50},{4,180,50,50,0,90,100}},
};
// clang-format on

COLORREF Hex(unsigned rgb)
{
    // The literals hold red in the high byte, COLORREF holds it in the low byte: 0xFF5500 becomes
    // red 255, green 85, blue 0, stored as 0x000055FF.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

ColorSample Make(std::initializer_list<unsigned> rgb)
{
    // The list may have at most eight colours, the size of the colors array; entry 8 uses all of
    // them. Slots past the count stay 0.
    ColorSample s{int(rgb.size()), {}};
    int i = 0;
    for (unsigned c : rgb)
        s.colors[i++] = Hex(c);
    return s;
}

unsigned FromQColor(const QColor& c)
{
    // Packs back into the 0xRRGGBB order that Hex expects, so computed colours take the same route
    // as the literals.
    return (unsigned(c.red()) << 16) | (unsigned(c.green()) << 8) | unsigned(c.blue());
}

std::vector<ColorSample> BuildSamples()
{
    // The blocks below must together cover indices 0 to 125; an index left out would stay a sample
    // with count 0.
    std::vector<ColorSample> t(kSampleCount);
    // Fixed entries.
    t[0] = Make({0xFF5500, 0x990000, 0xFF0000, 0x0E0E0E});
    t[1] = Make({0x00E9FF, 0x007FFF, 0x0000FF, 0x000000});
    t[2] = Make({0xFFFF66, 0xFF9900, 0xCC3300, 0x330000});
    t[3] = Make({0xCCFF99, 0x33CC33, 0x006600, 0x001A00});
    t[4] = Make({0x0000FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x0000FF});
    t[5] = Make({0xFF0000, 0xFF9900, 0xFFFF00, 0x00CC00, 0x0066FF, 0x6600CC});
    t[6] = Make({0xFFFFFF, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x404040});
    t[7] = Make({0x996633, 0xFFE0A0, 0xCC9933, 0x663300});
    t[8] = Make({0x263340, 0x99DDFF, 0x000000, 0x2E404D, 0xB3FFFF, 0x2E404D, 0x99DDFF, 0x263340});
    // 9..63: three- and four-colour schemes around the colour wheel.
    for (int i = 9; i <= 63; ++i) {
        // 47 and 360 share no factor, so the 55 schemes start at 55 different hues: entry 9 at 0,
        // entry 10 at 47, entry 17 at 376 - 360 = 16.
        const int hue = ((i - 9) * 47) % 360;
        // Odd entries get four colours, even ones three.
        const int count = 3 + (i % 2);
        ColorSample s{count, {}};
        for (int k = 0; k < count; ++k) {
            // Each further colour moves 25 degrees on and gets paler and darker. The fourth (k =
            // 3) has saturation 135 and value 105, well inside the 0..255 that fromHsv accepts.
            const QColor c = QColor::fromHsv((hue + 25 * k) % 360, 255 - 40 * k, 255 - 50 * k);
            s.colors[k] = Hex(FromQColor(c));
        }
        t[size_t(i)] = s;
    }
    t[64] = Make({0x53DDFF, 0xBBFFA4});
    // 65..71: two-colour pairs.
    static const unsigned kPairs[7][2] = {
        {0xFF99CC, 0x9966FF}, {0xFFCC00, 0xFF3366}, {0x66FFCC, 0x0066CC}, {0xFFFFCC, 0x99CC00},
        {0xFF6600, 0x660066}, {0xCCCCFF, 0x333399}, {0xFFE5CC, 0xCC6633}};
    for (int i = 0; i < 7; ++i)
        t[size_t(65 + i)] = Make({kPairs[i][0], kPairs[i][1]});
    // 72..116: fades from a pale or mid tone to white.
    for (int i = 72; i <= 116; ++i) {
        const int k = i - 72;
        // Saturation and value cycle through three pairs, 50/252, 110/222 and 170/192, while the
        // hue advances 8 degrees per entry, up to 352 for k = 44.
        const QColor c = QColor::fromHsv((k * 8) % 360, 50 + (k % 3) * 60, 252 - (k % 3) * 30);
        t[size_t(i)] = Make({FromQColor(c), 0xFFFFFF});
    }
    // These three replace entries the loop has just filled, so they have to stay after it.
    t[72] = Make({0xFAFCCE, 0xFFFFFF});
    t[73] = Make({0xFCEACE, 0xFFFFFF});
    t[116] = Make({0x8CBF3F, 0xFFFFFF});
    // 117..124: metallic and glass-like schemes.
    t[117] = Make({0xFFFFFF, 0xB8B8B8, 0xFFFFFF, 0x7A7A7A});
    t[118] = Make({0xFFF2B3, 0xC89B28, 0xFFF2B3, 0x8A6410});
    t[119] = Make({0xFFE0D0, 0xB86E4B, 0xFFE0D0, 0x6E3219});
    t[120] = Make({0xE6F5FF, 0x6FA8D6, 0xFFFFFF, 0x2D5F8A});
    t[121] = Make({0x000000, 0x404040, 0xFFFFFF, 0x404040, 0x000000});
    t[122] = Make({0x003300, 0x66CC66, 0xFFFFFF, 0x66CC66, 0x003300});
    t[123] = Make({0x330033, 0xCC66CC, 0xFFFFFF, 0xCC66CC, 0x330033});
    t[124] = Make({0x331A00, 0xCC8033, 0xFFFFFF, 0xCC8033, 0x331A00});
    t[125] = Make({0xCC8928, 0xFFFFFF, 0x006A90, 0x009FD9, 0xFFFFFF});
    return t;
}

} // namespace

const Variant& Preset(int cell, int variant)
{
    // Out-of-range indices are clamped, not refused: the empty grid cells 16 and 17 give cell 15,
    // and the -1 of FindCell gives cell 0.
    return kPresets[std::clamp(cell, 0, kCells - 1)][std::clamp(variant, 0, kVariants - 1)];
}

int FindCell(const PaintStyle& g)
{
    for (int v = 0; v < kVariants; ++v)
        for (int c = 0; c < kCells; ++c) {
            // Rotation and shifts are left out of the comparison, so turning or moving a gradient
            // keeps its cell. The variants of cell 0 differ in rotation alone, and a kind 0
            // gradient at 45 degrees therefore already matches at variant 0.
            const Variant& p = kPresets[c][v];
            if (p.kind == g.gradKind && p.flags == g.gradFlags && p.zoom == g.gradScale &&
                p.value == g.gradDetail && g.reserved1 == 0 && g.reserved2 == 0)
                return c;
        }
    return -1;
}

void ApplyCell(PaintStyle& g, int cell)
{
    // Variant 0 of each cell has its own combination of kind, flags, zoom and value, so FindCell
    // returns the same cell afterwards. The reserved words are cleared below because FindCell
    // demands 0 there.
    const Variant& p = Preset(cell, 0);
    g.gradKind = p.kind;
    g.rotation = p.rotation;
    g.shiftX = p.shiftX;
    g.shiftY = p.shiftY;
    g.gradFlags = std::uint16_t(p.flags);
    g.gradScale = std::uint16_t(p.zoom);
    g.gradDetail = std::uint16_t(p.value);
    g.reserved1 = 0;
    g.reserved2 = 0;
}

const std::vector<ColorSample>& Samples()
{
    // Built on the first call and kept until the program ends, so references to the samples stay
    // valid.
    static const std::vector<ColorSample> table = BuildSamples();
    return table;
}

PaintStyle SampleGradient(const PaintStyle& current, const ColorSample& sample)
{
    PaintStyle g = current;
    // The lower bound of 2 keeps n - 1 from being 0 in the position formula below.
    const int n = std::clamp(sample.count, 2, PaintStyle::kMaxStops);
    g.stopCount = n;
    // Clears the whole arrays first, so that a shorter sample leaves no stops of the previous
    // gradient behind its last one.
    for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
        g.stopPos[i] = 0;
        g.stopColor[i] = 0;
    }
    for (int i = 0; i < n; ++i) {
        // Four colours land at 0, 33, 66 and 100. The last position is set outright, as the
        // truncated product could fall just below 100.
        g.stopPos[i] = i == 0 ? 0 : i == n - 1 ? 100 : int(std::trunc(100.0 / (n - 1) * i));
        g.stopColor[i] = sample.colors[i];
    }
    return g;
}

bool SameStops(const PaintStyle& a, const PaintStyle& b)
{
    // The range check comes before the arrays are indexed: a count outside 0..kMaxStops equals
    // nothing, not even itself.
    if (a.stopCount != b.stopCount || a.stopCount < 0 || a.stopCount > PaintStyle::kMaxStops)
        return false;
    for (int i = 0; i < b.stopCount; ++i) {
        bool found = false;
        // Position and colour must agree within one stop of a; the index of that stop does not
        // matter.
        for (int j = 0; j < a.stopCount && !found; ++j)
            found = a.stopPos[j] == b.stopPos[i] && a.stopColor[j] == b.stopColor[i];
        if (!found)
            return false;
    }
    return true;
}

int FindSample(const std::vector<PaintStyle>& samples, const PaintStyle& g)
{
    // The result is a position in the passed vector and equals an index into Samples() only if the
    // caller built the vector in that order. A stop moved from 33 to 40 is enough to lose the
    // match with an evenly spaced sample.
    for (size_t i = 0; i < samples.size(); ++i)
        if (SameStops(samples[i], g))
            return int(i);
    return -1;
}

void DrawGradient(QPainter& p, const QRect& r, const PaintStyle& g, int raster, bool negate)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QImage image(r.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so whatever the gradient does not cover needs this white
    // ground.
    image.fill(Qt::white);
    {
        // The inner scope ends the drawing objects, which work on image through its address,
        // before the image is handed to the painter.
        CDC dc;
        dc.AttachImage(&image);
        // Works on a copy, so the forced fill kind, hatch, raster and rotation do not reach the
        // caller's gradient.
        PaintStyle paint = g;
        paint.fillKind = 3;
        paint.hatch = 0;
        paint.raster = raster;
        if (negate)
            paint.rotation = -g.rotation;
        // The end colours are taken from the first and last stop only when the count is a valid
        // index range; otherwise the colours copied from g remain.
        if (paint.stopCount >= 1 && paint.stopCount <= PaintStyle::kMaxStops) {
            paint.color = g.stopColor[0];
            paint.patternColor = g.stopColor[paint.stopCount - 1];
        }
        LineStyle line;
        line.kind = 0;
        CTxFDC fdc(dc.GetSafeHdc());
        fdc.SetStyle(&line, nullptr, &paint);
        DRect box;
        // The image has its own origin, so the box starts at 0,0; the position of r matters only
        // in the final drawImage.
        box.FromRect(0, 0, r.width(), r.height());
        fdc.DrawRect(box, 0, r.width() / 2, r.height() / 2);
        dc.DeleteDC();
    }
    p.drawImage(r.topLeft(), image);
}

} // namespace gradstyles
