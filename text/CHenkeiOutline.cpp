// The glyph outlines of the deformation engine: the native outline of one character (polygon
// headers and curve records with 16.16 fixed values) turned into contours of cubic segments.

#include "CHenkei.h"

#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/NativeGlyphOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kHeaderBytes = sizeof(TTPOLYGONHEADER);
constexpr std::size_t kPointBytes = sizeof(POINTFX);

// Copies the bytes because records start at arbitrary offsets in the block, where a cast pointer
// could be misaligned. The caller must know that a whole point lies at p; ReadContour checks this
// for its records.
POINTFX ReadPointFx(const BYTE* p)
{
    POINTFX v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Compares the raw fixed fields with no tolerance, so ends that differ by 1/65536 count as apart
// and get a closing line.
bool SamePoint(const POINTFX& a, const POINTFX& b)
{
    return a.x.value == b.x.value && a.x.fract == b.x.fract && a.y.value == b.y.value &&
        a.y.fract == b.y.fract;
}

// One record of a contour: its type, point count and first point.
struct Record {
    WORD type;
    WORD count;
    // Points into the caller's block, so a record is usable only while that block lives unchanged.
    const BYTE* points;
};

// Splits the contour at the start of native into its records; false when a record runs past the
// contour or the contour past the block.
bool ReadContour(const BYTE* native, std::size_t left, std::size_t& bytes, POINTFX& start,
                 std::vector<Record>& records)
{
    if (left < kHeaderBytes)
        return false;
    TTPOLYGONHEADER header;
    std::memcpy(&header, native, kHeaderBytes);
    // The size in cb includes the header. The lower limit makes the callers' loops advance on each
    // contour, the upper one keeps them inside the block.
    if (header.cb < kHeaderBytes || header.cb > left)
        return false;
    bytes = header.cb;
    start = header.pfxStart;
    records.clear();
    std::size_t at = kHeaderBytes;
    while (at < bytes) {
        // Four bytes hold the type and the count. Since at is below bytes here, the subtraction
        // cannot wrap.
        if (bytes - at < 4)
            return false;
        Record r;
        std::memcpy(&r.type, native + at, 2);
        std::memcpy(&r.count, native + at + 2, 2);
        at += 4;
        // Comparing with the bytes left avoids an overflowing sum: with 8-byte points, a count of
        // 3 needs 24 bytes and is refused when 20 remain.
        if (std::size_t(r.count) * kPointBytes > bytes - at)
            return false;
        r.points = native + at;
        at += std::size_t(r.count) * kPointBytes;
        records.push_back(r);
    }
    return true;
}

// Appends cubic segments to one contour while widening a box that all contours share. The pointers
// are borrowed, and the box must already hold a real point before the first Add. Control points
// widen it too, so it can be larger than the visible curve.
struct SegmentWriter {
    SegmentContour* contour;
    DPoint* minimum;
    DPoint* maximum;

    void Add(const DPoint p[4])
    {
        OutlineSegment s;
        for (int i = 0; i < 4; ++i) {
            s.x[i] = p[i].x;
            s.y[i] = p[i].y;
            minimum->x = std::min(minimum->x, p[i].x);
            minimum->y = std::min(minimum->y, p[i].y);
            maximum->x = std::max(maximum->x, p[i].x);
            maximum->y = std::max(maximum->y, p[i].y);
        }
        contour->push_back(s);
    }
    void Line(const DPoint& from, const DPoint& to)
    {
        // Control points at the thirds keep the cubic straight and evenly paced: from 0 to 9 gives
        // 0, 3, 6, 9.
        const DPoint p[4] = {from,
                             {(to.x + 2 * from.x) / 3, (to.y + 2 * from.y) / 3},
                             {(from.x + 2 * to.x) / 3, (from.y + 2 * to.y) / 3},
                             to};
        Add(p);
    }
    void Quadratic(const DPoint& from, const DPoint& control, const DPoint& to)
    {
        // Raises the degree without changing the curve: each cubic control point lies two thirds
        // of the way from an end to the quadratic one. Ends 0 and 12 with control 3 give 0, 2, 6,
        // 12.
        const DPoint p[4] = {from,
                             {(2 * control.x + from.x) / 3, (2 * control.y + from.y) / 3},
                             {(2 * control.x + to.x) / 3, (2 * control.y + to.y) / 3},
                             to};
        Add(p);
    }
};

} // namespace

// The fraction is unsigned and adds upwards even below zero: value -2 with fract 32768 is -1.5.
DPoint CHenkei::FixedToPoint(const POINTFX& p)
{
    return {p.x.value + p.x.fract / 65536.0, p.y.value + p.y.fract / 65536.0};
}

POINTFX CHenkei::FixedMidpoint(const POINTFX& a, const POINTFX& b)
{
    const DPoint pa = FixedToPoint(a), pb = FixedToPoint(b);
    auto toFixed = [](double v) {
        // Rounding down, not towards zero, keeps the fraction non-negative: -1.25 becomes value -2
        // and fract 49152. Anything finer than 1/65536 is cut off.
        const double f = std::floor(v);
        FIXED r;
        r.value = SHORT(f);
        r.fract = WORD((v - f) * 65536.0);
        return r;
    };
    POINTFX m;
    m.x = toFixed((pa.x + pb.x) / 2);
    m.y = toFixed((pa.y + pb.y) / 2);
    return m;
}

bool CHenkei::GetNativeOutline(CDC& dc, UINT code, GLYPHMETRICS& metrics, std::vector<BYTE>& native)
{
    native.clear();
    metrics = GLYPHMETRICS{};
    CFont* font = dc.GetCurrentFont();
    LOGFONT lf;
    if (!font || !font->GetLogFont(&lf))
        return false;
    // The font's sizes are logical; the outline is wanted in device units.
    SIZE size{std::abs(lf.lfWidth), std::abs(lf.lfHeight)};
    dc.LPtoDP(&size);
    // A width of 0 asks for the font's own proportions and must stay 0.
    lf.lfWidth = lf.lfWidth ? size.cx : 0;
    // The sign was dropped for the conversion and is put back, because a negative height means
    // character height and a positive one cell height.
    lf.lfHeight = lf.lfHeight < 0 ? -size.cy : size.cy;
    if (lf.lfHeight == 0)
        return false;
    // The identity transformation: the outline is never turned here.
    lf.lfEscapement = lf.lfOrientation = 0;
    if (!BuildNativeGlyphOutline(lf, code, metrics, native))
        return false;
    // An empty outline also gives false, so the result does not tell a glyph without contours from
    // a failure.
    return !native.empty();
}

// Walks the whole block, adding 68 per contour and 64 per counted segment. Null, empty and
// malformed input all give 0. A line record of two points that needs a closing line counts 3
// segments, so 260.
std::size_t CHenkei::SegmentBufferSize(const BYTE* native, std::size_t size)
{
    if (!native)
        return 0;
    std::size_t total = 0, at = 0;
    std::vector<Record> records;
    while (at < size) {
        std::size_t bytes = 0;
        POINTFX start;
        if (!ReadContour(native + at, size - at, bytes, start, records))
            return 0;
        std::size_t count = 0;
        POINTFX last = start;
        for (const Record& r : records) {
            if (r.count == 0)
                continue;
            // A curve record of k points counts as k - 1 pieces, the way OutlineToSegments splits
            // quadratic splines: 4 points make 3.
            count += r.type == TT_PRIM_LINE ? r.count : std::size_t(r.count - 1);
            last = ReadPointFx(r.points + (r.count - 1) * kPointBytes);
        }
        if (!SamePoint(last, start))
            ++count;
        total += 64 * count + 68;
        at += bytes;
    }
    return total;
}

int CHenkei::OutlineToSegments(const BYTE* native, std::size_t size,
                               std::vector<SegmentContour>& contours, DPoint& minimum,
                               DPoint& maximum)
{
    contours.clear();
    // The sizing pass also checks every contour, so a malformed block is refused before the
    // caller's minimum and maximum are touched.
    if (!native || SegmentBufferSize(native, size) == 0)
        return 0;
    std::vector<Record> records;
    std::size_t at = 0;
    bool first = true;
    while (at < size) {
        std::size_t bytes = 0;
        POINTFX startFx;
        if (!ReadContour(native + at, size - at, bytes, startFx, records)) {
            contours.clear();
            return 0;
        }
        at += bytes;
        const DPoint start = FixedToPoint(startFx);
        if (first) {
            // Seeds the box from the outline itself, since the caller's old values would otherwise
            // take part in the comparisons.
            minimum = maximum = start;
            first = false;
        }
        SegmentContour contour;
        SegmentWriter out{&contour, &minimum, &maximum};
        // The pen position stays in fixed form so that the closing test below is exact.
        POINTFX currentFx = startFx;
        for (const Record& r : records) {
            const int k = r.count;
            auto q = [&](int i) { return ReadPointFx(r.points + std::size_t(i) * kPointBytes); };
            if (k == 0)
                continue;
            // A curve record with a single point has no control point and is drawn as a line.
            if (r.type == TT_PRIM_LINE || k == 1) {
                for (int i = 0; i < k; ++i) {
                    out.Line(FixedToPoint(currentFx), FixedToPoint(q(i)));
                    currentFx = q(i);
                }
            } else if (r.type == TT_PRIM_CSPLINE && k >= 3) {
                // Cubic pieces of two control points and an end point each; points left over
                // at the end of a malformed record become straight lines.
                int i = 0;
                // Seven points give two cubics, from points 0 to 2 and 3 to 5, and leave point 6
                // for a line.
                for (; i + 3 <= k; i += 3) {
                    const DPoint p[4] = {FixedToPoint(currentFx), FixedToPoint(q(i)),
                                         FixedToPoint(q(i + 1)), FixedToPoint(q(i + 2))};
                    out.Add(p);
                    currentFx = q(i + 2);
                }
                for (; i < k; ++i) {
                    out.Line(FixedToPoint(currentFx), FixedToPoint(q(i)));
                    currentFx = q(i);
                }
            } else if (k == 2) {
                out.Quadratic(FixedToPoint(currentFx), FixedToPoint(q(0)), FixedToPoint(q(1)));
                currentFx = q(1);
            } else if (k == 3) {
                const DPoint q0 = FixedToPoint(q(0)), q1 = FixedToPoint(q(1));
                // The curve passes through the middle of two neighbouring control points, computed
                // here in doubles without the cut to 1/65536.
                const DPoint h{(q0.x + q1.x) / 2, (q0.y + q1.y) / 2};
                out.Quadratic(FixedToPoint(currentFx), q0, h);
                out.Quadratic(h, q1, FixedToPoint(q(2)));
                currentFx = q(2);
            } else {
                // Each control point but the last ends its piece at the midpoint to the next. With
                // k = 5 the loop writes three pieces, and the call after it uses q(3) as control
                // and q(4) as end.
                for (int j = 0; j <= k - 3; ++j) {
                    const POINTFX m = FixedMidpoint(q(j), q(j + 1));
                    out.Quadratic(FixedToPoint(currentFx), FixedToPoint(q(j)), FixedToPoint(m));
                    currentFx = m;
                }
                out.Quadratic(FixedToPoint(currentFx), FixedToPoint(q(k - 2)),
                              FixedToPoint(q(k - 1)));
                currentFx = q(k - 1);
            }
        }
        if (!SamePoint(currentFx, startFx))
            out.Line(FixedToPoint(currentFx), start);
        // A contour without records is kept with no segments, so the returned count matches the
        // polygon headers.
        contours.push_back(std::move(contour));
    }
    return int(contours.size());
}
