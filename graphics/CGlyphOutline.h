// CGlyphOutline: one character's outline in the font selected into a device context, as closed
// contours of cubic Bezier segments in double coordinates (device units of the font, x to the
// right, y upwards from the base line, origin at the character's origin), with the glyph
// metrics and the box of all contour points.
//
// The native outline (polygon headers and curve records with 16.16 fixed values) comes from the
// font engine; line records, quadratic spline records and cubic records (fonts with cubic
// outlines) are all converted.
#pragma once

#include "Geometry.h"
#include "platform/GlobalMem.h"
#include "platform/WinGdi.h"

#include <cstddef>

class CDC;

// One contour inside the contour block: its point count (3 x segments + 1) and, 8-byte aligned
// after it, the points in poly-Bezier order (start point, then per segment two control points
// and the end point; the last point equals the first). The contours follow one another.
struct GlyphContour {
    DWORD count = 0;
    DWORD padding = 0;

    const DPoint* Points() const { return reinterpret_cast<const DPoint*>(this + 1); }
    DPoint* Points() { return reinterpret_cast<DPoint*>(this + 1); }
    // The contour after this one (only meaningful while more contours follow).
    const GlyphContour* Next() const
    {
        return reinterpret_cast<const GlyphContour*>(Points() + count);
    }
};
static_assert(sizeof(GlyphContour) == 8);
static_assert(sizeof(DPoint) == 16);

class CGlyphOutline {
public:
    CGlyphOutline();
    // Releases the contour block (Free may be called before; it is then a no-op).
    ~CGlyphOutline();
    CGlyphOutline(const CGlyphOutline&) = delete;
    CGlyphOutline& operator=(const CGlyphOutline&) = delete;

    // Converts the outline of code (a byte, or lead byte x 256 + trail byte, in the font
    // selected into dc) and stores the first contour's address in *first. Answers the number of
    // contours, 0 when the character has no outline or anything fails.
    int GetOutline(CDC& dc, UINT code, const GlyphContour** first);
    // Releases the contour block.
    void Free();

    // Contours of the last conversion (0 when none), the first one, the i-th one.
    int GetContourCount() const { return m_nContours; }
    const GlyphContour* GetFirstContour() const;
    const GlyphContour* GetContour(int index) const;

    const GLYPHMETRICS& GetMetrics() const { return m_metrics; }
    double m_dLeft = 0.0;   // smallest x of all contour points
    double m_dBottom = 0.0; // smallest y
    double m_dRight = 0.0;  // largest x
    double m_dTop = 0.0;    // largest y

    // For every point: rounded half away from zero, y negated, converted from a device size to a
    // logical size with dc's mapping, then moved by the origin. out holds contour.count points.
    static void ToLogicalPoints(CDC& dc, const GlyphContour& contour, POINT* out, int originX,
                                int originY);
    // The same into doubles (the conversion itself works on the rounded integers).
    static void ToLogicalPointsF(CDC& dc, const GlyphContour& contour, DPoint* out, double originX,
                                 double originY);

    // Converts a native outline block into this object's contour block; the box of all points
    // goes to bounds (left, bottom as top-left fields: left = smallest x, top = smallest y,
    // right = largest x, bottom = largest y). Answers the number of contours (0: nothing kept).
    // A block that does not add up (a record running past its polygon or the block) is refused.
    int ConvertNative(const BYTE* native, std::size_t size, const GlyphContour** first,
                      DRect* bounds);
    // Bytes the converted contours of a native block need (0 when the block does not add up).
    static std::size_t MeasureContours(const BYTE* native, std::size_t size);

    // Segment conversions: each writes the segment's start point and two control points to out.
    static void LineToCubic(const POINTFX& from, const POINTFX& to, DPoint* out);
    static void QuadToCubic(const POINTFX& from, const POINTFX& control, const POINTFX& to,
                            DPoint* out);
    // Two quadratics from, c1, m and m, c2, to with m the midpoint of c1 and c2 (6 points).
    static void QuadPairToCubic(const POINTFX& from, const POINTFX& c1, const POINTFX& c2,
                                const POINTFX& to, DPoint* out);
    static DPoint FixedToPoint(const FIXED& x, const FIXED& y);
    static DPoint FixedToPoint(const POINTFX& p) { return FixedToPoint(p.x, p.y); }
    static POINTFX FixedMidpoint(const POINTFX& a, const POINTFX& b);
    // Widens bounds (left/right = x range, top/bottom = y range) to hold the three points.
    static void ExtendBounds(const DPoint* three, DRect& bounds);

private:
    CGlobalMem m_hContours;
    int m_nContours = 0;
    GLYPHMETRICS m_metrics;
};
