/*
 * Turns a native TrueType outline block with 16.16 fixed-point coordinates into one memory block
 * of contours built from cubic Bézier segments. GetOutline fetches the native bytes for the
 * selected font and gives them to ConvertNative, which walks them twice: one sink adds up the
 * bytes needed, the other writes into a block of that size. The two sinks must account for the
 * same sizes, or the result is refused. A new conversion or Free releases the block, so contour
 * pointers obtained earlier must not be used afterwards. The last two methods map a contour from
 * device to logical units.
 */
#include "CGlyphOutline.h"

#include "platform/CDC.h"
#include "platform/NativeGlyphOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Joins both halves into one signed number of 1/65536 units. The shift is done unsigned to keep
// the sign bit well defined: value -1 with fract 0x8000 gives 0xFFFF8000, which is -32768 or -0.5.
std::int32_t FixedValue(const FIXED& f)
{
    return std::int32_t(std::uint32_t(std::uint16_t(f.value)) << 16 | f.fract);
}

FIXED MakeFixed(std::int32_t v)
{
    FIXED f;
    f.fract = WORD(std::uint32_t(v) & 0xFFFF);
    f.value = SHORT(std::uint16_t(std::uint32_t(v) >> 16));
    return f;
}

// Copied bytewise because a position in the byte block need not be aligned for POINTFX.
POINTFX ReadPointFx(const BYTE* p)
{
    POINTFX pt;
    std::memcpy(&pt, p, sizeof pt);
    return pt;
}

bool SameFixed(const POINTFX& a, const POINTFX& b)
{
    return FixedValue(a.x) == FixedValue(b.x) && FixedValue(a.y) == FixedValue(b.y);
}

// Byte sizes of the native records: a polygon header (length, type, start point), a curve header
// (type and point count as two WORDs) and one point.
constexpr std::size_t kPolygonHeaderSize = 16;
constexpr std::size_t kCurveHeaderSize = 4;
constexpr std::size_t kPointFxSize = 8;

// Walks a native outline block and hands every contour and segment to the sink:
//   sink.Begin(start), sink.Segment(three points), sink.End(start).
// Answers false (having called nothing further) when the block does not add up.
template <class Sink>
bool WalkNative(const BYTE* native, std::size_t size, Sink& sink)
{
    if (!native)
        return false;
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < kPolygonHeaderSize)
            return false;
        DWORD cb;
        std::memcpy(&cb, native + pos, 4);
        // The length includes the header itself. The lower limit also makes the loop advance, as a
        // length of 0 would keep pos in place forever.
        if (cb < kPolygonHeaderSize || cb > size - pos)
            return false;
        const POINTFX start = ReadPointFx(native + pos + 8);
        const std::size_t end = pos + cb;
        POINTFX current = start;
        DPoint seg[3];
        sink.Begin(start);
        std::size_t at = pos + kPolygonHeaderSize;
        while (at < end) {
            if (end - at < kCurveHeaderSize)
                return false;
            WORD type, n;
            std::memcpy(&type, native + at, 2);
            std::memcpy(&n, native + at + 2, 2);
            const BYTE* pts = native + at + kCurveHeaderSize;
            // Compares with the bytes left in this contour, not in the whole block, so a curve
            // cannot run into the next contour.
            if (std::size_t(n) * kPointFxSize > end - at - kCurveHeaderSize)
                return false;
            // A spline record with a single point has no control point, so it is drawn as a line.
            // This also keeps n - 2 in the quadratic branch from going below 0.
            if (type == TT_PRIM_LINE || n < 2) {
                for (WORD i = 0; i < n; ++i) {
                    const POINTFX p = ReadPointFx(pts + i * kPointFxSize);
                    CGlyphOutline::LineToCubic(current, p, seg);
                    sink.Segment(seg);
                    current = p;
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Each segment takes two controls and an end point. One or two points left over at
                // the end are ignored.
                for (WORD i = 0; i + 3 <= n; i += 3) {
                    const POINTFX c1 = ReadPointFx(pts + i * kPointFxSize);
                    const POINTFX c2 = ReadPointFx(pts + (i + 1) * kPointFxSize);
                    // A segment carries its start and two controls but not its end, which is
                    // stored as the start of the next segment or by End.
                    seg[0] = CGlyphOutline::FixedToPoint(current);
                    seg[1] = CGlyphOutline::FixedToPoint(c1);
                    seg[2] = CGlyphOutline::FixedToPoint(c2);
                    sink.Segment(seg);
                    current = ReadPointFx(pts + (i + 2) * kPointFxSize);
                }
            } else {
                // Quadratic spline: controls c1 .. c(n-1), end point e; between two controls
                // lies the implied on-curve point at their midpoint.
                for (WORD k = 0; k + 2 < n; ++k) {
                    // With n = 4 (c1, c2, c3, e) the loop emits two curves, ending at the
                    // midpoints of c1c2 and c2c3. The code after it adds the third, from the last
                    // midpoint by c3 to e.
                    const POINTFX ck = ReadPointFx(pts + k * kPointFxSize);
                    const POINTFX ck1 = ReadPointFx(pts + (k + 1) * kPointFxSize);
                    const POINTFX m = CGlyphOutline::FixedMidpoint(ck, ck1);
                    CGlyphOutline::QuadToCubic(current, ck, m, seg);
                    sink.Segment(seg);
                    current = m;
                }
                const POINTFX c = ReadPointFx(pts + (n - 2) * kPointFxSize);
                const POINTFX e = ReadPointFx(pts + (n - 1) * kPointFxSize);
                CGlyphOutline::QuadToCubic(current, c, e, seg);
                sink.Segment(seg);
                current = e;
            }
            at += kCurveHeaderSize + std::size_t(n) * kPointFxSize;
        }
        // Contours are implicitly closed, so a gap is bridged by a straight segment. When the last
        // point already equals the start, no zero-length segment is added.
        if (!SameFixed(current, start)) {
            CGlyphOutline::LineToCubic(current, start, seg);
            sink.Segment(seg);
        }
        sink.End(start);
        pos = end;
    }
    return true;
}

// Must mirror the writes of WriteSink. A triangle of three line segments needs one GlyphContour
// and 3 * 3 + 1 = 10 points.
struct MeasureSink {
    std::size_t bytes = 0;
    void Begin(const POINTFX&) { bytes += sizeof(GlyphContour) + sizeof(DPoint); }
    void Segment(const DPoint*) { bytes += 3 * sizeof(DPoint); }
    void End(const POINTFX&) { }
};

// Does no range check of its own: block must have the size that MeasureSink found for the same
// input.
struct WriteSink {
    BYTE* block;
    std::size_t pos = 0;
    GlyphContour* contour = nullptr;
    DWORD segments = 0;
    int contours = 0;
    DRect bounds;
    bool first = true;

    void Begin(const POINTFX& start)
    {
        contour = new (block + pos) GlyphContour;
        pos += sizeof(GlyphContour);
        segments = 0;
        // Seeding from the first start point keeps the origin out of the box unless the glyph
        // reaches it.
        if (first) {
            const DPoint p = CGlyphOutline::FixedToPoint(start);
            bounds = {p.x, p.y, p.x, p.y};
            first = false;
        }
    }
    void Segment(const DPoint* three)
    {
        for (int i = 0; i < 3; ++i) {
            new (block + pos) DPoint(three[i]);
            pos += sizeof(DPoint);
        }
        ++segments;
        CGlyphOutline::ExtendBounds(three, bounds);
    }
    void End(const POINTFX& start)
    {
        new (block + pos) DPoint(CGlyphOutline::FixedToPoint(start));
        pos += sizeof(DPoint);
        // The extra 1 is the closing point: 3 segments give a count of 10. It is known only now,
        // so the header is filled in last.
        contour->count = 3 * segments + 1;
        ++contours;
    }
};

} // namespace

CGlyphOutline::CGlyphOutline() = default;

CGlyphOutline::~CGlyphOutline()
{
    Free();
}

void CGlyphOutline::Free()
{
    m_hContours.Free();
    m_nContours = 0;
}

const GlyphContour* CGlyphOutline::GetFirstContour() const
{
    if (m_nContours <= 0 || m_hContours.IsNull())
        return nullptr;
    return reinterpret_cast<const GlyphContour*>(m_hContours.Data());
}

const GlyphContour* CGlyphOutline::GetContour(int index) const
{
    if (index < 0 || index >= m_nContours)
        return nullptr;
    // Contours differ in length, so reaching one means stepping over those before it, and a loop
    // over indices repeats that walk.
    const GlyphContour* c = GetFirstContour();
    for (int i = 0; i < index; ++i)
        c = c->Next();
    return c;
}

DPoint CGlyphOutline::FixedToPoint(const FIXED& x, const FIXED& y)
{
    return {FixedValue(x) / 65536.0, FixedValue(y) / 65536.0};
}

POINTFX CGlyphOutline::FixedMidpoint(const POINTFX& a, const POINTFX& b)
{
    // The exact mean in 1/65536 units, the half unit of an odd sum dropped towards minus
    // infinity: integer part rounded down, fraction truncated.
    auto mid = [](const FIXED& p, const FIXED& q) {
        // Summed in 64 bits, as two 32-bit values can overflow. A sum of 3 gives 1 and a sum of -3
        // gives -((3 + 1) / 2) = -2, where plain division would give -1.
        const std::int64_t sum = std::int64_t(FixedValue(p)) + FixedValue(q);
        return MakeFixed(std::int32_t(sum >= 0 ? sum / 2 : -((-sum + 1) / 2)));
    };
    return {mid(a.x, b.x), mid(a.y, b.y)};
}

// The controls sit at one and two thirds of the line: from 0 to 9 they are 3 and 6. The end point
// is not written.
void CGlyphOutline::LineToCubic(const POINTFX& from, const POINTFX& to, DPoint* out)
{
    const DPoint a = FixedToPoint(from);
    const DPoint b = FixedToPoint(to);
    out[0] = a;
    out[1] = {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3};
    out[2] = {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3};
}

// Raises the degree without changing the curve, each cubic control lying two thirds of the way
// from an end to the quadratic control. From 0 by 6 to 3 gives controls 4 and 5.
void CGlyphOutline::QuadToCubic(const POINTFX& from, const POINTFX& control, const POINTFX& to,
                                DPoint* out)
{
    const DPoint a = FixedToPoint(from);
    const DPoint c = FixedToPoint(control);
    const DPoint e = FixedToPoint(to);
    out[0] = a;
    out[1] = {(a.x + 2 * c.x) / 3, (a.y + 2 * c.y) / 3};
    out[2] = {(e.x + 2 * c.x) / 3, (e.y + 2 * c.y) / 3};
}

// Writes six points, so out needs room for two segments.
void CGlyphOutline::QuadPairToCubic(const POINTFX& from, const POINTFX& c1, const POINTFX& c2,
                                    const POINTFX& to, DPoint* out)
{
    const POINTFX m = FixedMidpoint(c1, c2);
    QuadToCubic(from, c1, m, out);
    QuadToCubic(m, c2, to, out + 3);
}

// Takes in control points as well, so the box encloses the curve but may be larger than it.
void CGlyphOutline::ExtendBounds(const DPoint* three, DRect& bounds)
{
    for (int i = 0; i < 3; ++i) {
        bounds.left = std::min(bounds.left, three[i].x);
        bounds.right = std::max(bounds.right, three[i].x);
        bounds.top = std::min(bounds.top, three[i].y);
        bounds.bottom = std::max(bounds.bottom, three[i].y);
    }
}

// 0 stands both for a malformed block and for one without contours.
std::size_t CGlyphOutline::MeasureContours(const BYTE* native, std::size_t size)
{
    MeasureSink sink;
    if (!WalkNative(native, size, sink))
        return 0;
    return sink.bytes;
}

// The previous contours are gone even when this fails. On failure first and bounds are left
// untouched.
int CGlyphOutline::ConvertNative(const BYTE* native, std::size_t size, const GlyphContour** first,
                                 DRect* bounds)
{
    Free();
    const std::size_t bytes = MeasureContours(native, size);
    if (bytes == 0)
        return 0;
    CGlobalMem block = CGlobalMem::Alloc(bytes);
    if (block.IsNull())
        return 0;
    WriteSink sink{block.Data()};
    if (!WalkNative(native, size, sink) || sink.contours == 0 || sink.pos != bytes)
        return 0;
    // Taken over after the whole walk has succeeded, so a half-written block never becomes the
    // object's state.
    m_hContours = std::move(block);
    m_nContours = sink.contours;
    if (bounds)
        *bounds = sink.bounds;
    if (first)
        *first = GetFirstContour();
    return m_nContours;
}

// The native outline of code in the font selected into dc, its size converted to device units.
static bool GetNativeGlyphOutline(CDC& dc, UINT code, GLYPHMETRICS& metrics,
                                  std::vector<BYTE>& native)
{
    CFont* font = dc.GetCurrentFont();
    LOGFONT lf;
    if (!font || !font->GetLogFont(&lf))
        return false;
    // Sizes are converted as magnitudes and the sign of the height is put back below, since a
    // negative lfHeight means character height and a positive one cell height. A width of 0 stays
    // 0 to keep the font's default proportions.
    SIZE size{std::abs(lf.lfWidth), std::abs(lf.lfHeight)};
    dc.LPtoDP(&size);
    lf.lfWidth = lf.lfWidth ? size.cx : 0;
    lf.lfHeight = lf.lfHeight < 0 ? -size.cy : size.cy;
    // The font is read again because lf.lfHeight has been overwritten. A height that was 0 from
    // the outset passes on as the default size.
    if (lf.lfHeight == 0 && size.cy == 0 && font->GetLogFont(&lf) && lf.lfHeight != 0)
        return false; // a height that vanishes at this mapping
    return BuildNativeGlyphOutline(lf, code, metrics, native);
}

// The edges are cleared first, so after a failure they are 0 rather than those of the previous
// glyph.
int CGlyphOutline::GetOutline(CDC& dc, UINT code, const GlyphContour** first)
{
    Free();
    m_metrics = GLYPHMETRICS{};
    m_dLeft = m_dBottom = m_dRight = m_dTop = 0.0;
    std::vector<BYTE> native;
    if (!GetNativeGlyphOutline(dc, code, m_metrics, native) || native.empty())
        return 0;
    DRect box;
    const int n = ConvertNative(native.data(), native.size(), first, &box);
    if (n <= 0)
        return 0;
    m_dLeft = box.left;
    m_dRight = box.right;
    m_dBottom = box.top; // the smallest y (y grows upwards in outline units)
    m_dTop = box.bottom;
    return n & 0xFFFF;
}

// Needs room for contour.count points in out. Points are rounded to whole device units and y is
// negated, because it grows upwards in the outline: (2.6, 4.2) becomes (3, -4). Converting as SIZE
// scales without adding the mapping origin, so originX and originY alone place the glyph.
void CGlyphOutline::ToLogicalPoints(CDC& dc, const GlyphContour& contour, POINT* out, int originX,
                                    int originY)
{
    const DPoint* p = contour.Points();
    for (DWORD i = 0; i < contour.count; ++i) {
        SIZE s{LONG(std::lround(p[i].x)), LONG(-std::lround(p[i].y))};
        dc.DPtoLP(&s);
        out[i] = {s.cx + originX, s.cy + originY};
    }
}

// Rounds to device units just as ToLogicalPoints does, but the fraction of the origin is kept in
// the result.
void CGlyphOutline::ToLogicalPointsF(CDC& dc, const GlyphContour& contour, DPoint* out,
                                     double originX, double originY)
{
    const DPoint* p = contour.Points();
    for (DWORD i = 0; i < contour.count; ++i) {
        SIZE s{LONG(std::lround(p[i].x)), LONG(-std::lround(p[i].y))};
        dc.DPtoLP(&s);
        out[i] = {s.cx + originX, s.cy + originY};
    }
}
