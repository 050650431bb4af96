// Points and rectangles of doubles, and the angle, rotation and polygon helpers every graphic
// object uses.
//
// Conventions: x grows to the right, y grows downwards; a positive angle turns counter-clockwise
// as seen on the screen (a vector pointing up, negative y, has angle pi/2). Rotation functions
// take radians; records and dialogs keep degrees. A four-point rectangle outline lists the
// corners top-left, top-right, bottom-right, bottom-left of the unturned rectangle.
#pragma once

#include "platform/WinTypes.h"

class CArchive;

struct DPoint {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const DPoint&, const DPoint&) = default;
};

// A rectangle given by two corners; not kept normalised.
struct DRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // Sets the four doubles to the integer rectangle and returns *this.
    DRect& FromRect(const RECT& r);
    DRect& FromRect(int l, int t, int r, int b);
    // Exchanges left/right and top/bottom where they are the wrong way round.
    void Normalize();
    // Moves each side outwards by its margin (left -= m.left, top -= m.top, right += m.right,
    // bottom += m.bottom).
    void Inflate(const DRect& margins);
    void Inflate(double l, double t, double r, double b);

    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    DPoint Center() const { return {(left + right) / 2.0, (top + bottom) / 2.0}; }

    friend bool operator==(const DRect&, const DRect&) = default;
};

// Stored forms: DPoint 16 bytes (x, y), DRect 32 bytes (left, top, right, bottom), IEEE doubles.
CArchive& WritePoint(CArchive& ar, const DPoint& p);
CArchive& ReadPoint(CArchive& ar, DPoint& p);
CArchive& WriteRect(CArchive& ar, const DRect& r);
CArchive& ReadRect(CArchive& ar, DRect& r);
inline CArchive& operator<<(CArchive& ar, const DPoint& p)
{
    return WritePoint(ar, p);
}
inline CArchive& operator>>(CArchive& ar, DPoint& p)
{
    return ReadPoint(ar, p);
}
inline CArchive& operator<<(CArchive& ar, const DRect& r)
{
    return WriteRect(ar, r);
}
inline CArchive& operator>>(CArchive& ar, DRect& r)
{
    return ReadRect(ar, r);
}

// Angles. A value that is not a finite number gives 0.
double NormalizeAngle(double degrees);   // into [0, 360)
double NormalizeRadians(double radians); // into [0, 2 pi)
// Angle in [0, 2 pi) of the vector (dx, dy) in the screen convention; (0, 0) gives 0.
double GetVectorAngle(double dx, double dy);
// Direction from (x1, y1) to (x2, y2).
double GetLineAngle(double x1, double y1, double x2, double y2);

// Turns p about (cx, cy) by angle (radians, counter-clockwise on the screen).
void RotatePoint(double angle, double cx, double cy, DPoint& p);
int RotatePoints(double angle, double cx, double cy, DPoint* pts, int count);
// (left, top), (right, top), (right, bottom), (left, bottom); returns out.
DPoint* RectToPolygon(double left, double top, double right, double bottom, DPoint* out);
// The four corners of r turned by angle about r's centre; returns out.
DPoint* RectToRotatedPolygon(double angle, const DRect& r, DPoint* out);
// Quarter turns (90, 180, 270 degrees) without rounding error; other angles give the unturned
// corners. Returns out.
DPoint* RectToTurnedPolygon(int degrees, double left, double top, double right, double bottom,
                            DPoint* out);
// The rectangle turned by angle that has corners exactly at the two points of diag (first point
// left/top, second right/bottom; the second is the pivot). flag != 0: the points are corners 0 and
// 2; flag == 0: corners 1 and 3. Returns out.
DPoint* DiagonalToRotatedPolygon(double angle, const DRect& diag, DPoint* out, int flag);
// The smallest axis-parallel rectangle holding the points; a count below 1 gives (0, 0, 0, 0).
DRect& GetPointsBounds(DRect& out, const DPoint* pts, int count);
// The rectangle of r's centre and proportions that fits r when turned by angle.
DRect& ScaleRectForRotation(DRect& out, double angle, const DRect& r);
// Both coordinates rounded: mode 0 to whole units (half away from zero), mode 2 to two decimals
// ("%.2f"), any other mode to one decimal ("%.1f"); formatting is independent of the locale.
DPoint& RoundPoint(DPoint& out, const DPoint& p, int mode);
