// Native glyph outlines turned into contours of cubic segments: line, quadratic and cubic
// records, the closing segment, fixed-point midpoints, bounds and damaged blocks.
#include "ArtTestSupport.h"

#include "platform/CFont.h"
#include "text/CArtShared.h"
#include "text/CHenkei.h"

#include <cstring>
#include <vector>

namespace {

FIXED Fx(double v)
{
    const double f = std::floor(v);
    FIXED r;
    r.value = SHORT(f);
    r.fract = WORD((v - f) * 65536.0);
    return r;
}

// A native outline built record by record.
class NativeBuilder {
public:
    void Contour(double x, double y)
    {
        Close();
        m_header = m_bytes.size();
        TTPOLYGONHEADER h;
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = {Fx(x), Fx(y)};
        Append(&h, sizeof(h));
    }
    void Record(WORD type, std::initializer_list<DPoint> pts)
    {
        const WORD count = WORD(pts.size());
        Append(&type, 2);
        Append(&count, 2);
        for (const DPoint& p : pts) {
            const POINTFX f{Fx(p.x), Fx(p.y)};
            Append(&f, sizeof(f));
        }
    }
    std::vector<BYTE> Done()
    {
        Close();
        return m_bytes;
    }

private:
    void Append(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const BYTE*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void Close()
    {
        if (m_header == npos)
            return;
        const DWORD cb = DWORD(m_bytes.size() - m_header);
        std::memcpy(m_bytes.data() + m_header, &cb, 4);
        m_header = npos;
    }
    static constexpr std::size_t npos = std::size_t(-1);
    std::vector<BYTE> m_bytes;
    std::size_t m_header = npos;
};

struct Converted {
    int count = 0;
    std::vector<SegmentContour> contours;
    DPoint lo, hi;
};

Converted Convert(const std::vector<BYTE>& native)
{
    Converted c;
    c.count = CHenkei::OutlineToSegments(native.data(), native.size(), c.contours, c.lo, c.hi);
    return c;
}

void ExpectSegment(const OutlineSegment& s, std::initializer_list<DPoint> want)
{
    int i = 0;
    for (const DPoint& p : want) {
        EXPECT_NEAR(s.x[i], p.x, 1e-6) << "x" << i;
        EXPECT_NEAR(s.y[i], p.y, 1e-6) << "y" << i;
        ++i;
    }
}

} // namespace

TEST(GlyphSegments, LinesAndTheClosingSegment)
{
    // A triangle whose last line returns to the start: three thirds-segments, no closing one.
    NativeBuilder closed;
    closed.Contour(0, 0);
    closed.Record(TT_PRIM_LINE, {{30, 0}, {0, 30}, {0, 0}});
    Converted c = Convert(closed.Done());
    ASSERT_EQ(c.count, 1);
    ASSERT_EQ(c.contours[0].size(), 3u);
    ExpectSegment(c.contours[0][0], {{0, 0}, {10, 0}, {20, 0}, {30, 0}});

    // The same triangle without the last line gets exactly one closing segment.
    NativeBuilder open;
    open.Contour(0, 0);
    open.Record(TT_PRIM_LINE, {{30, 0}, {0, 30}});
    const std::vector<BYTE> openBytes = open.Done();
    c = Convert(openBytes);
    ASSERT_EQ(c.contours[0].size(), 3u);
    ExpectSegment(c.contours[0][2], {{0, 30}, {0, 20}, {0, 10}, {0, 0}});
    EXPECT_EQ(CHenkei::SegmentBufferSize(openBytes.data(), openBytes.size()), 64u * 3 + 68);
}

TEST(GlyphSegments, QuadraticRecordsSplitAtMidpoints)
{
    struct Case {
        std::vector<DPoint> points;
        std::size_t segments;
    };
    NativeBuilder two;
    two.Contour(0, 0);
    two.Record(TT_PRIM_QSPLINE, {{30, 60}, {60, 0}});
    Converted c = Convert(two.Done());
    ASSERT_EQ(c.contours[0].size(), 2u); // the curve and the closing line
    ExpectSegment(c.contours[0][0], {{0, 0}, {20, 40}, {40, 40}, {60, 0}});
    // The bounds reach the control points, not only the points on the curve.
    EXPECT_NEAR(c.hi.y, 40.0, 1e-9);
    EXPECT_NEAR(c.lo.x, 0.0, 1e-9);
    EXPECT_NEAR(c.hi.x, 60.0, 1e-9);

    // Three points: two segments joined at the midpoint of the first two.
    NativeBuilder three;
    three.Contour(0, 0);
    three.Record(TT_PRIM_QSPLINE, {{0, 30}, {30, 30}, {30, 0}});
    c = Convert(three.Done());
    ASSERT_GE(c.contours[0].size(), 2u);
    EXPECT_NEAR(c.contours[0][0].x[3], 15.0, 1e-9);
    EXPECT_NEAR(c.contours[0][0].y[3], 30.0, 1e-9);
    EXPECT_NEAR(c.contours[0][1].x[0], 15.0, 1e-9);
    EXPECT_EQ(c.contours[0].size(), 3u);

    // Four points: three segments, the joins on fixed-point midpoints (negative ones too).
    NativeBuilder four;
    four.Contour(0, 0);
    four.Record(TT_PRIM_QSPLINE, {{-1, -1}, {-2, -2}, {-4, 5}, {10, 10}});
    c = Convert(four.Done());
    ASSERT_EQ(c.contours[0].size(), 4u);
    EXPECT_NEAR(c.contours[0][0].x[3], -1.5, 1e-9);
    EXPECT_NEAR(c.contours[0][0].y[3], -1.5, 1e-9);
    EXPECT_NEAR(c.contours[0][1].x[3], -3.0, 1e-9);
    EXPECT_NEAR(c.contours[0][1].y[3], 1.5, 1e-9);

    const POINTFX m = CHenkei::FixedMidpoint({Fx(-1), Fx(-1)}, {Fx(-2), Fx(-2)});
    EXPECT_EQ(CHenkei::FixedToPoint(m), (DPoint{-1.5, -1.5}));
}

TEST(GlyphSegments, CubicRecordsStayCubic)
{
    NativeBuilder cubic;
    cubic.Contour(0, 0);
    cubic.Record(TT_PRIM_CSPLINE, {{0, 40}, {40, 40}, {40, 0}, {40, -20}, {0, -20}, {0, 0}});
    const std::vector<BYTE> bytes = cubic.Done();
    Converted c = Convert(bytes);
    ASSERT_EQ(c.contours[0].size(), 2u);
    ExpectSegment(c.contours[0][0], {{0, 0}, {0, 40}, {40, 40}, {40, 0}});
    ExpectSegment(c.contours[0][1], {{40, 0}, {40, -20}, {0, -20}, {0, 0}});
    // The size pass reserves more than the conversion writes.
    EXPECT_EQ(CHenkei::SegmentBufferSize(bytes.data(), bytes.size()), 64u * 5 + 68);
}

TEST(GlyphSegments, DamagedBlocksAndEmptyGlyphs)
{
    NativeBuilder b;
    b.Contour(0, 0);
    b.Record(TT_PRIM_LINE, {{30, 0}, {0, 30}});
    b.Contour(100, 0);
    b.Record(TT_PRIM_QSPLINE, {{130, 30}, {160, 0}});
    std::vector<BYTE> bytes = b.Done();
    EXPECT_EQ(Convert(bytes).count, 2);
    // Cut inside the second contour, or a record claiming more points than its contour holds.
    std::vector<BYTE> cut(bytes.begin(), bytes.end() - 4);
    EXPECT_EQ(Convert(cut).count, 0);
    EXPECT_EQ(CHenkei::SegmentBufferSize(cut.data(), cut.size()), 0u);
    std::vector<BYTE> lying = bytes;
    const WORD many = 500;
    std::memcpy(lying.data() + sizeof(TTPOLYGONHEADER) + 2, &many, 2);
    EXPECT_EQ(Convert(lying).count, 0);
    EXPECT_EQ(Convert({}).count, 0);

    // From a font: a space has no outline, a letter has contours.
    arttest::Canvas canvas(10, 10);
    CFont font;
    ASSERT_TRUE(CArtShared(96.0).CreateFont(font, arttest::Sample(), 0.0));
    canvas.dc.SelectObject(&font);
    GLYPHMETRICS gm;
    std::vector<BYTE> native;
    EXPECT_FALSE(CHenkei::GetNativeOutline(canvas.dc, ' ', gm, native));
    ASSERT_TRUE(CHenkei::GetNativeOutline(canvas.dc, 'O', gm, native));
    Converted o = Convert(native);
    EXPECT_EQ(o.count, 2);
    EXPECT_GT(gm.gmBlackBoxX, 10u);
    // The control points stay near the black box.
    EXPECT_GE(o.lo.x, gm.gmptGlyphOrigin.x - 1.0);
    EXPECT_LE(o.hi.y, gm.gmptGlyphOrigin.y + 1.0);
}
