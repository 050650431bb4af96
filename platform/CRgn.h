// A region in device pixels. Rectangles exclude their right and bottom edges, as everywhere in
// the drawing layer.
#pragma once

#include "CGdiObject.h"

class CDC;

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateEllipticRgnIndirect(const RECT* rect);
    // fillMode ALTERNATE or WINDING. Fewer than 3 points give an empty region.
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    // The DC's closed path (converted to device pixels); the path is used up.
    BOOL CreateFromPath(CDC* dc);
    // Sets this (created) region from one or two others: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
    // RGN_COPY. Returns NULLREGION, SIMPLEREGION, COMPLEXREGION or RGN_ERROR.
    int CombineRgn(const CRgn* src1, const CRgn* src2, int mode);
    int CopyRgn(const CRgn* src);
    void SetRectRgn(int left, int top, int right, int bottom);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT pt) const { return PtInRegion(pt.x, pt.y); }
    BOOL RectInRegion(const RECT* rect) const;

    // The region (empty when not created); SetRegion creates the object when needed.
    QRegion Region() const;
    void SetRegion(const QRegion& region);
    // Complexity of a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
    static int RegionType(const QRegion& region);

private:
    RgnData* Rgn() const { return static_cast<RgnData*>(m_data.get()); }
};
