/*
 * Turns barcode data into a layout of bars and text strings in design units, and draws such a
 * layout on a device context. Linear codes get their elements from the project's CODE 128 encoder
 * or from libzint, and LayoutLinear then fits them into the width reserved for the bars; the
 * postal customer code takes its bar kinds from libzint and gets fixed proportions. DrawLayout
 * maps the bar corners through the content transform to device pixels and fills them there, so
 * that scaling by the context does not blur their edges. Strings follow as ordinary text, or as
 * filled glyph outlines when the transform has flags set.
 */
#include "BarcodeRenderer.h"

#include "graphics/CGlyphOutline.h"
#include "graphics/FDCMath.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/Cp932.h"

#include <zint.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace barcode {

namespace {

// Lets the smart pointer release the symbol together with its vector output, also on the early
// returns of Encode.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Encodes and builds the vector output; one encoder unit is one module (narrow element).
Symbol Encode(int zintSymbology, const std::string& data, int option2, bool text)
{
    // Gives null when the data is empty or longer than 128 bytes, when encoding fails, or when no
    // rectangles come out. Results below ZINT_ERROR are warnings and are accepted. Callers may
    // therefore read the rectangle list of a non-null symbol without checking it.
    Symbol s(ZBarcode_Create());
    if (!s)
        return nullptr;
    s->symbology = zintSymbology;
    s->input_mode = DATA_MODE;
    s->option_2 = option2;
    s->show_hrt = text ? 1 : 0;
    // At scale 1 libzint draws a module two units wide, so one half makes a module one unit.
    s->scale = 0.5f;
    s->whitespace_width = 0;
    s->border_width = 0;
    if (data.empty() || data.size() > 128)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (ZBarcode_Encode(s.get(), bytes, int(data.size())) >= ZINT_ERROR)
        return nullptr;
    if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector || !s->vector->rectangles)
        return nullptr;
    return s;
}

// NW-7 start and stop characters as the encoder spells them (T, N, *, E are the other names of
// A, B, C, D).
char CodabarStartStop(char c)
{
    // Characters outside the listed ones, among them D and E in either case, end up as D.
    switch (c) {
    case 'a':
    case 'A':
    case 't':
    case 'T': return 'A';
    case 'b':
    case 'B':
    case 'n':
    case 'N': return 'B';
    case 'c':
    case 'C':
    case '*': return 'C';
    default: return 'D';
    }
}

// The pointers refer into the symbol's own list, so the symbol has to outlive them. Order from
// left to right matters: LayoutLinear computes gaps from neighbouring bars, and CustomerBarKinds
// answers the kinds in reading order.
std::vector<const zint_vector_rect*> SortedRects(const zint_symbol& s)
{
    std::vector<const zint_vector_rect*> rects;
    for (const zint_vector_rect* r = s.vector->rectangles; r; r = r->next)
        rects.push_back(r);
    std::sort(rects.begin(), rects.end(),
              [](const zint_vector_rect* a, const zint_vector_rect* b) { return a->x < b->x; });
    return rects;
}

// The part of a digit's modules its glyph may take, so that neighbours never touch.
constexpr double kDigitRoom = 0.92;

// True for codes whose bars and spaces are whole multiples of a module and are scaled by one
// factor. The others (2, 6 and 7) know just narrow and wide elements, whose widths LayoutLinear
// takes from its input.
bool IsModuleSymbology(int symbology)
{
    return symbology == 0 || symbology == 1 || symbology == 3 || symbology == 4 || symbology == 5;
}

// An element of a code in encoder units (one unit a module or narrow element).
struct Element {
    // Height matters just in relation to the other bars of the same code: what exceeds the
    // smallest height becomes a guard bar's extension.
    double x = 0, width = 0, height = 0;
};

// A human-readable string of a code: anchor in encoder units, alignment, characters it stands
// for.
struct RawText {
    double x = 0;
    // 0 centres the string on x, 1 starts it there, 2 ends it there.
    int halign = 0;
    int length = 0;
    std::string utf8;
};

// The bars of CODE 128 from our own encoder, and its data line centred under them.
bool Code128Elements(const LinearInput& in, std::vector<Element>* rects,
                     std::vector<RawText>* strings)
{
    const std::vector<int> runs = code128::ModuleRuns(code128::EncodeSymbols(in.items));
    if (runs.empty())
        return false;
    double x = 0;
    // Runs alternate between bar and space, beginning with a bar, so the even ones are drawn. Runs
    // 2, 1, 1 give bars at 0 (width 2) and 3 (width 1), a total of 4 and a text centre at 2. The
    // equal heights of 1.0 mean that no bar is extended later.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i % 2 == 0)
            rects->push_back(Element{x, double(runs[i]), 1.0});
        x += runs[i];
    }
    const std::string text = code128::ReadableText(in.items);
    if (!text.empty())
        strings->push_back(RawText{x / 2.0, 0, int(text.size()), text});
    return true;
}

// The bars and strings of the other symbologies, from libzint.
bool LibraryElements(const LinearInput& in, std::vector<Element>* rects,
                     std::vector<RawText>* strings)
{
    // For CODE 39 and Interleaved 2 of 5, option 1 asks libzint to add the check character.
    // Symbology 3 never gets here from LayoutLinear, and an unknown number fails.
    int zs = 0, option2 = 0;
    std::string data = in.data;
    switch (in.symbology) {
    case 0:
    case 1: zs = BARCODE_EANX; break;
    case 2:
        zs = BARCODE_CODE39;
        option2 = in.checkChar ? 1 : 0;
        break;
    case 4: zs = BARCODE_UPCA; break;
    case 5: zs = BARCODE_UPCE; break;
    case 6:
        zs = BARCODE_CODABAR;
        // The first and last characters are the start and stop characters and are replaced
        // separately, so there must be at least two.
        if (data.size() < 2)
            return false;
        data.front() = CodabarStartStop(data.front());
        data.back() = CodabarStartStop(data.back());
        break;
    case 7:
        zs = BARCODE_C25INTER;
        option2 = in.checkChar ? 1 : 0;
        break;
    default: return false;
    }
    const Symbol s = Encode(zs, data, option2, in.showDigits);
    if (!s)
        return false;
    for (const auto* r : SortedRects(*s))
        rects->push_back(Element{r->x, r->width, r->height});
    // The symbol is freed on return, so the strings are copied into RawText and the rectangles
    // into Element.
    for (const zint_vector_string* t = s->vector->strings; t; t = t->next)
        strings->push_back(
            RawText{t->x, t->halign, t->length, reinterpret_cast<const char*>(t->text)});
    return !rects->empty();
}

} // namespace

// Works in three steps: collect the elements in encoder units, map them to left and right edges in
// design units, then emit bars and strings. On failure out is left as an empty layout.
bool LayoutLinear(const LinearInput& in, Layout* out)
{
    *out = Layout{};
    // The code's elements and strings in modules (narrow elements) from its left edge.
    std::vector<Element> rects;
    std::vector<RawText> strings;
    if (in.symbology == 3) {
        if (!Code128Elements(in, &rects, &strings))
            return false;
    } else if (!LibraryElements(in, &rects, &strings)) {
        return false;
    }
    // The elements are ordered by x and not empty, so the first one holds the left edge. normal
    // becomes the smallest bar height, that of the bars that are not guard bars.
    double xmin = rects.front().x, xmax = 0, normal = 0;
    for (const Element& r : rects) {
        xmax = std::max(xmax, r.x + r.width);
        normal = normal == 0 ? r.height : std::min(normal, r.height);
    }

    // Horizontal mapping of encoder units to design units: left edge and factor per element.
    const double barsWidth = in.barsWidth;
    double barsLeft = in.quiet + in.leftPad;
    std::vector<std::pair<double, double>> spans; // left, right in design units
    double unit = in.module;
    if (IsModuleSymbology(in.symbology)) {
        const double modules = xmax - xmin;
        // Too wide a code is shrunk to fit, but a narrow one is never stretched, just centred.
        // With 95 modules of 2 units, a width of 200 leaves 5 on the left, while a width of 142.5
        // reduces the module to 1.5.
        if (modules * unit > barsWidth && modules > 0)
            unit = barsWidth / modules;
        barsLeft += (barsWidth - modules * unit) / 2.0;
        for (const Element& r : rects) {
            const double l = barsLeft + (r.x - xmin) * unit;
            spans.emplace_back(l, l + r.width * unit);
        }
    } else {
        // Element widths: narrow or wide, as the part counts them (the encoder's own ratio is
        // only used to tell them apart).
        auto element = [&](double w) { return w > 1.5 ? in.wide : in.narrow; };
        double cursor = 0;
        std::vector<std::pair<double, double>> raw;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // The spaces are not in the list; each is the gap between two neighbouring bars and is
            // classified in the same way. With narrow 2 and wide 5, bars of 1 unit that stand 2
            // units apart land at 0 to 2 and 7 to 9.
            if (i > 0)
                cursor += element(rects[i].x - (rects[i - 1].x + rects[i - 1].width));
            const double w = element(rects[i].width);
            raw.emplace_back(cursor, cursor + w);
            cursor += w;
        }
        double f = 1.0;
        // Shrinks bars and gaps by the same factor, so the ratio of narrow to wide is kept.
        if (cursor > barsWidth && cursor > 0)
            f = barsWidth / cursor;
        barsLeft += (barsWidth - cursor * f) / 2.0;
        for (const auto& [l, r] : raw)
            spans.emplace_back(barsLeft + l * f, barsLeft + r * f);
        unit = (cursor > 0 ? (cursor * f) / (xmax - xmin) : 0);
    }

    // Guard bars of JAN and UPC reach into the digit line.
    const double maxExtension = in.showDigits ? in.textHeight : 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Bars of normal height get 0. A bar 5 units taller at a module of 2 reaches 10 further
        // down, but never past the digit line; without digits the limit is 0 and the bars all end
        // level. spans and rects run in parallel, so one index serves both.
        const double ext = std::min(maxExtension, (rects[i].height - normal) * in.module);
        out->bars.push_back(Bar{spans[i].first, 0.0, spans[i].second, in.barHeight + ext});
    }
    if (in.showDigits) {
        const double top = in.barHeight + 2.0;
        for (const RawText& t : strings) {
            Text text;
            text.utf8 = t.utf8;
            text.y = top;
            if (IsModuleSymbology(in.symbology)) {
                // Uses the same origin and factor as the bars, so a digit group stays under its
                // own bars when the code is shrunk or centred.
                text.x = barsLeft + (t.x - xmin) * unit;
                text.align = t.halign;
                // A JAN or UPC digit has the 7 modules of its character: the digits of a group
                // stay between their guard bars and apart from each other.
                if (in.symbology != 3)
                    text.maxWidth = double(t.length) * 7.0 * unit * kDigitRoom;
            } else {
                // Centres the line between the left edge of the first bar and the right edge of
                // the last, whatever position the encoder gave.
                text.x = barsLeft + (spans.back().second - barsLeft) / 2.0;
                text.align = 0;
            }
            out->texts.push_back(std::move(text));
        }
    }
    // Counts the reserved width rather than the width the bars really take, so the frame does not
    // depend on the data.
    out->width = in.quiet * 2 + in.leftPad + in.rightPad + barsWidth;
    out->height = in.barHeight + (in.showDigits ? in.textHeight : 0);
    return true;
}

// Gives one kind per bar from left to right: 1 spans all rows, 2 lacks the descender, 3 lacks the
// ascender, 4 is the tracker alone. The result is empty when encoding fails.
std::vector<int> CustomerBarKinds(const std::string& data)
{
    std::vector<int> kinds;
    const Symbol s = Encode(BARCODE_JAPANPOST, data, 0, false);
    if (!s)
        return kinds;
    // The encoder draws three rows: ascender, tracker, descender.
    const double full = s->vector->height;
    for (const auto* r : SortedRects(*s)) {
        // The tolerance of 0.01 absorbs rounding in the encoder's floating-point coordinates.
        const bool up = r->y <= 0.01;
        const bool down = r->y + r->height >= full - 0.01;
        kinds.push_back(up && down ? 1 : up ? 2 : down ? 3 : 4);
    }
    return kinds;
}

bool LayoutCustomer(const std::string& data, double barWidth, double barHeight, double margin,
                    Layout* out)
{
    *out = Layout{};
    const std::vector<int> kinds = CustomerBarKinds(data);
    if (kinds.empty())
        return false;
    // Long bar 6, semi-long 4, timing 2 (thirds of the long bar).
    const double third = barHeight / 3.0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        Bar b;
        // Bars and gaps are equally wide, so bars start two widths apart, and n bars with n - 1
        // gaps take 2n - 1 widths in total.
        b.left = margin + double(2 * i) * barWidth;
        b.right = b.left + barWidth;
        // With a bar height of 6 and no margin, kind 1 runs from 0 to 6, kind 2 from 0 to 4, kind
        // 3 from 2 to 6 and kind 4 from 2 to 4.
        b.top = margin + (kinds[i] == 1 || kinds[i] == 2 ? 0.0 : third);
        b.bottom = margin + (kinds[i] == 1 || kinds[i] == 3 ? barHeight : 2.0 * third);
        out->bars.push_back(b);
    }
    out->width = 2 * margin + barWidth * double(2 * kinds.size() - 1);
    out->height = 2 * margin + barHeight;
    return true;
}

namespace {

long RoundDevice(double v)
{
    return std::lround(v);
}

// Outline units per design unit when digits are drawn as outlines.
constexpr int kOutlineScale = 8;

// The strings of a mirrored code as glyph outlines: each character's contours, flattened, placed
// in the code's frame, mapped through the mirror and turn and filled on the device grid.
void DrawTextOutlines(CDC& dc, const Layout& layout, const DPoint& origin,
                      const mirror::ContentTransform& transform, const char* face, int fontHeight)
{
    CDC measure;
    if (!measure.CreateCompatibleDC(nullptr))
        return;
    CFont font;
    // The font is made eight times as large, so that whole-number metrics and outline points keep
    // eighths of a design unit; values read from it are divided by the scale again.
    if (!font.CreateFont(-fontHeight * kOutlineScale, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                         OUT_DEFAULT_PRECIS, 0, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face))
        return;
    measure.SelectObject(&font);
    TEXTMETRIC tm{};
    measure.GetTextMetrics(&tm);
    const double ascent = double(tm.tmAscent) / kOutlineScale;

    std::vector<POINT> points;
    std::vector<int> counts;
    CGlyphOutline outline;
    std::vector<DPoint> flat(4096);
    for (const Text& t : layout.texts) {
        const std::string text = cp932::FromUtf8(t.utf8);
        // Character codes and advances first, for the alignment.
        std::vector<UINT> codes;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = cp932::CharLength(text, i);
            UINT code = static_cast<unsigned char>(text[i]);
            // A two-byte character is passed as one code with the lead byte in the high half, the
            // form in which glyph functions take CP932 characters.
            if (n == 2)
                code = code * 256 + static_cast<unsigned char>(text[i + 1]);
            codes.push_back(code);
            i += n;
        }
        std::vector<double> advances;
        double width = 0;
        for (UINT code : codes) {
            // Just the metrics are needed in this pass. The string's full width has to be known
            // before the first glyph can be placed when the text is centred or right-aligned.
            outline.GetOutline(measure, code, nullptr);
            advances.push_back(double(outline.GetMetrics().gmCellIncX) / kOutlineScale);
            width += advances.back();
        }
        double x = t.x - (t.align == 1 ? 0.0 : t.align == 2 ? width : width / 2.0);
        // The text's y is its top edge, while glyph outlines are measured upwards from the
        // baseline. Hence the ascent is added here and the outline's y subtracted below.
        const double baseline = t.y + ascent;
        for (std::size_t c = 0; c < codes.size(); ++c) {
            const GlyphContour* contour = nullptr;
            const int n = outline.GetOutline(measure, codes[c], &contour);
            for (int k = 0; k < n && contour; ++k) {
                const int got = FlattenBezier(contour->Points(), int(contour->count), flat.data(),
                                              int(flat.size()), 6);
                for (int i = 0; i < got; ++i) {
                    const DPoint l =
                        transform.Map(origin.x + x + flat[std::size_t(i)].x / kOutlineScale,
                                      origin.y + baseline - flat[std::size_t(i)].y / kOutlineScale);
                    double dx = 0, dy = 0;
                    dc.LPtoDPF(l.x, l.y, &dx, &dy);
                    points.push_back(POINT{LONG(RoundDevice(dx)), LONG(RoundDevice(dy))});
                }
                // PolyPolygon finds each contour by adding up the counts, so the points of a
                // contour too small to fill must be taken out again, or all later contours would
                // shift.
                if (got > 2)
                    counts.push_back(got);
                else
                    points.resize(points.size() - std::size_t(std::max(got, 0)));
                contour = contour->Next();
            }
            x += advances[c];
        }
    }
    if (counts.empty())
        return;
    const int saved = dc.SaveDC();
    // The points are device pixels already. The world transform, mapping mode and origins must be
    // neutral here, or they would be applied a second time; RestoreDC brings them back along with
    // the pen and brush.
    if (dc.GetGraphicsMode() == GM_ADVANCED) {
        const XFORM identity{1, 0, 0, 1, 0, 0};
        dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
    }
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectStockObject(BLACK_BRUSH);
    // A hole in a glyph stays open because its contour runs against the outer one. Mirroring
    // reverses both, so this still holds.
    dc.SetPolyFillMode(WINDING);
    dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
    dc.RestoreDC(saved);
}

} // namespace

// Finds one height at which all strings fit their maxWidth, so the digit groups of a code keep the
// same size. Height 20 with a string 80 wide and room for 60 gives 15. Fractions are dropped, and
// the result is at least 1; if the font can't be made, the given height comes back unchanged.
int FitTextHeight(const Layout& layout, const char* face, int fontHeight)
{
    if (fontHeight <= 0)
        return fontHeight;
    CDC measure;
    CFont font;
    if (!measure.CreateCompatibleDC(nullptr) ||
        !font.CreateFont(-fontHeight * kOutlineScale, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET,
                         OUT_DEFAULT_PRECIS, 0, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face))
        return fontHeight;
    measure.SelectObject(&font);
    double height = fontHeight;
    for (const Text& t : layout.texts) {
        // No positive maxWidth means no limit, and such a string has no say in the height.
        if (t.maxWidth <= 0)
            continue;
        const double width =
            double(measure.GetTextExtentW(QString::fromUtf8(t.utf8)).cx) / kOutlineScale;
        if (width > t.maxWidth)
            height = std::min(height, fontHeight * t.maxWidth / width);
    }
    return std::max(1, int(height));
}

// Draws the bars first and then the strings. The context's own mapping must still be in force on
// entry, since it is used to find the device positions. escapement should match the turn in
// transform, because for ordinary text the transform moves just the anchor point.
void DrawLayout(CDC& dc, const Layout& layout, const DPoint& origin,
                const mirror::ContentTransform& transform, const char* face, int fontHeight,
                int escapement)
{
    fontHeight = FitTextHeight(layout, face, fontHeight);
    // Bars: corners to device pixels first, then drawn on the device's own grid.
    std::vector<std::array<POINT, 4>> polys;
    polys.reserve(layout.bars.size());
    for (const Bar& b : layout.bars) {
        // The corners go round the bar from its top left, so neighbours in the array share an
        // edge. The test for upright rectangles below relies on this.
        const double xs[4] = {b.left, b.right, b.right, b.left};
        const double ys[4] = {b.top, b.top, b.bottom, b.bottom};
        std::array<POINT, 4> p{};
        for (int k = 0; k < 4; ++k) {
            const DPoint l = transform.Map(origin.x + xs[k], origin.y + ys[k]);
            double dx = 0, dy = 0;
            dc.LPtoDPF(l.x, l.y, &dx, &dy);
            p[std::size_t(k)] = POINT{LONG(RoundDevice(dx)), LONG(RoundDevice(dy))};
        }
        polys.push_back(p);
    }
    const int saved = dc.SaveDC();
    if (dc.GetGraphicsMode() == GM_ADVANCED) {
        const XFORM identity{1, 0, 0, 1, 0, 0};
        dc.ModifyWorldTransform(&identity, MWT_IDENTITY);
    }
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectStockObject(BLACK_BRUSH);
    for (const auto& p : polys) {
        // rowsFirst holds when the top edge is still horizontal on the device, colsFirst when a
        // quarter turn made it vertical. Either way the bar is a plain rectangle; at other angles
        // it is drawn as a polygon.
        const bool rowsFirst =
            p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
        const bool colsFirst =
            p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
        if (rowsFirst || colsFirst) {
            // A mirror or turn may have exchanged the corners, so the edges are found anew by
            // minimum and maximum. A bar that rounds to no width or height is left out.
            const LONG l = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
            const LONG r = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
            const LONG t = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
            const LONG bt = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
            if (r > l && bt > t)
                dc.FillSolidRect(int(l), int(t), int(r - l), int(bt - t), RGB(0, 0, 0));
        } else {
            dc.Polygon(p.data(), 4);
        }
    }
    dc.RestoreDC(saved);

    if (layout.texts.empty())
        return;
    if (transform.flags) {
        // Mirrored digits: the glyphs are mirrored with the bars.
        DrawTextOutlines(dc, layout, origin, transform, face, fontHeight);
        return;
    }
    CFont font;
    // The angle is given twice, for the line and for the characters, so the glyphs turn together
    // with their baseline.
    if (!font.CreateFont(-fontHeight, 0, escapement, escapement, FW_NORMAL, 0, 0, 0,
                         SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, 0, PROOF_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, face))
        return;
    const int savedText = dc.SaveDC();
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    for (const Text& t : layout.texts) {
        const UINT h = t.align == 1 ? TA_LEFT : t.align == 2 ? TA_RIGHT : TA_CENTER;
        dc.SetTextAlign(h | TA_TOP);
        // The position stays in logical units here, as the context's mapping is active again and
        // takes it to the device. Converting it as for the bars would apply the mapping twice.
        const DPoint a = transform.Map(origin.x + t.x, origin.y + t.y);
        dc.TextOutW(int(RoundDevice(a.x)), int(RoundDevice(a.y)), QString::fromUtf8(t.utf8));
    }
    dc.RestoreDC(savedText);
}

} // namespace barcode
