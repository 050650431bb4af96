// Arithmetic of the drawing context that needs no device: rounding, line intersection, Bezier
// flattening, the dash table, gradient waves, colour stops, the noise sequence and the per-pixel
// gradient renderer. CFDC draws with these; they are kept apart so they can be checked alone.
#pragma once

#include "Geometry.h"
#include "platform/GlobalMem.h"
#include "platform/WinTypes.h"

#include <cmath>
#include <cstdint>

// A double coordinate pair to an integer device point, each rounded half away from zero.
POINT RoundToPoint(double x, double y);

// Intersection of the line through (x1, y1)-(x2, y2) with the line through (x3, y3)-(x4, y4).
// Returns 1 and the point (rounded half away from zero), or 0 for parallel or degenerate lines.
int IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, POINT& out);

// Flattens cubic Bezier segments (start point, then three points per segment) into a polyline.
// FlattenSegments makes one attempt at the given tolerance: the number of points, or minus the
// number of segments completed when the output ran out. FlattenBezier doubles the tolerance until
// an attempt fits (up to 2048) and returns the number of points, 0 on failure.
int FlattenSegments(const DPoint* pts, int segments, int tolerance, DPoint* out, int capacity);
int FlattenBezier(const DPoint* pts, int count, DPoint* out, int capacity, int tolerance);

// Dash patterns per line kind 1..5: lengths in line widths, drawn pieces at odd positions.
struct DashPattern {
    int count;
    int lengths[6];
};
const DashPattern& GetDashPattern(int lineKind); // kinds outside 1..5 give the solid entry

// The dash state of one outline: it runs on across the segments (and corners) of the outline.
struct DashState {
    int drawing = 1; // whether the current piece is drawn
    const DashPattern* pattern = nullptr;
    int index = 0;          // 1-based position in the pattern, 0 before the first piece
    double remaining = 0.0; // length left of the current piece

    void Reset(int lineKind);
};

// One piece of a dashed segment: from (x0, y0) to (x1, y1), drawn or a gap.
struct DashPiece {
    double x0, y0, x1, y1;
    bool drawn;
};

// Walks the segment (x1, y1)-(x2, y2) piece by piece with pattern lengths measured in line
// widths (width above 1: drawn pieces v*w - w, gaps v*w + w; otherwise the table lengths),
// continuing the state, and hands every piece to sink.
template <class Emit>
void WalkDashSegment(DashState& st, double width, double x1, double y1, double x2, double y2,
                     Emit&& sink);

// The shape of one arrowhead, in integer device-context coordinates.
struct ArrowHeadShape {
    enum Type { Strokes, Polygon, Circle } type = Strokes;
    POINT pts[4] = {}; // Strokes: wing, tip, wing; Polygon: 3 or 4 vertices
    int count = 0;
    RECT circle = {}; // Circle: the bounding box
    int penWidth = 1; // Strokes and Circle: pen width (the line width truncated)
};

// The arrowhead at the tip (x, y) whose direction (dx, dy) points from the tip into the line.
// headKind 1 filled triangle, 2 notched triangle, 3 circle, others two strokes; angle is the
// full opening angle in degrees (used clamped to 1..80), length the arrow length.
ArrowHeadShape ComputeArrowHead(double x, double y, double dx, double dy, int headKind,
                                double lineWidth, double length, double angle);

// Periodic waves with period 2*pi and values in -1..1.
double TriangleWave(double x);
double TriangleWaveCos(double x);
double SawtoothWave(double x);
double SawtoothWaveCos(double x);

// start + (difference * fraction truncated towards zero), clamped to 0..255.
int LerpChannel(int start, int difference, double fraction);

// A new block of the same size holding a copy of the bytes; empty when either block is empty
// or memory runs out.
CGlobalMem CopyGlobalBlock(const CGlobalMem& block);

// Start and end point of a linear gradient over a rectangle for an angle in degrees.
void GetGradientAxis(double l, double t, double r, double b, double angle, DPoint& start,
                     DPoint& end);

// The pseudo-random sequence of noise gradients: one per thread, starting from state 1, never
// reseeded by the program (so the n-th noise drawing after start-up is the same in every run).
int NextNoiseRandom();               // 0..32767
std::uint32_t GetNoiseRandomState(); // for tests
void SetNoiseRandomState(std::uint32_t state);

// The gradient half of a loaded paint style.
struct GradientParams {
    int kind = 0;
    int raster = 256;
    double rotation = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    WORD flags = 0;
    WORD scale = 0;
    WORD detail = 0;
    int stopCount = 2;
    int stopPos[8] = {0, 100, 0, 0, 0, 0, 0, 0};
    COLORREF stopColor[8] = {0x000000, 0xFFFFFF, 0, 0, 0, 0, 0, 0};
};

// Renders one gradient into a square bitmap. The stop table maps each whole percent to the stop
// whose segment starts there (-1 before the first stop).
class GradientRenderer {
public:
    explicit GradientRenderer(const GradientParams& params);

    static int ClampRaster(int raster); // 16..512

    const int* StopTable() const { return m_stopTable; }
    COLORREF GetColor(double total, double value) const;

    // Fills an N x N 24-bit bottom-up DIB pixel array (rows padded to 4 bytes, pixel (i, j) at
    // column i from the left and row j from the top) for the shape bounds K, the frame F, the
    // shape's turn angle (degrees) and turn centre. Mirror bits 8 and 9 reverse rows and columns.
    void Render(BYTE* bits, int n, const DRect& bounds, const DRect& frame, double angle, double cx,
                double cy);

private:
    GradientParams m_params;
    int m_stopTable[101];
};

// --- template definitions ----------------------------------------------------------------------

namespace fdc_detail {
void AdvanceDash(DashState& st, double width);
}

template <class Emit>
void WalkDashSegment(DashState& st, double w, double x1, double y1, double x2, double y2,
                     Emit&& sink)
{
    const double dx = x2 - x1, dy = y2 - y1;
    if (!(dx == dx) || !(dy == dy) || !(w == w) || !(st.remaining == st.remaining))
        return; // not a number: nothing sensible to walk
    if (dx != 0 && dy != 0) {
        const double len = std::sqrt(dx * dx + dy * dy);
        if (!(len < 1e300))
            return;
        double s = 0, px = x1, py = y1;
        do {
            if (st.remaining == 0)
                fdc_detail::AdvanceDash(st, w);
            s += st.remaining;
            double ex, ey;
            if (s >= len) {
                ex = x2;
                ey = y2;
                st.remaining = s - len;
            } else {
                st.remaining = 0;
                ex = x1 + s * dx / len;
                ey = y1 + s * dy / len;
            }
            sink(DashPiece{px, py, ex, ey, st.drawing != 0});
            px = ex;
            py = ey;
        } while (s < len);
        return;
    }
    // Along one axis: vertical when only dy is nonzero, else horizontal (also for a point).
    const bool vertical = dx == 0 && dy != 0;
    double pos = vertical ? y1 : x1;
    const double end = vertical ? y2 : x2;
    if (!(pos > -1e300 && pos < 1e300 && end > -1e300 && end < 1e300))
        return;
    while (pos != end) {
        if (st.remaining == 0)
            fdc_detail::AdvanceDash(st, w);
        const double dist = end > pos ? end - pos : pos - end;
        double next;
        if (st.remaining < dist) {
            next = end > pos ? pos + st.remaining : pos - st.remaining;
            st.remaining = 0;
        } else {
            next = end;
            st.remaining -= dist;
        }
        if (vertical)
            sink(DashPiece{x1, pos, x1, next, st.drawing != 0});
        else
            sink(DashPiece{pos, y1, next, y1, st.drawing != 0});
        pos = next;
    }
}
