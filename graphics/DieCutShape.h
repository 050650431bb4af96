// Die-cut shapes of pictures: the 54 numbered shapes (rectangle, triangle, regular shapes and
// stars of points on an ellipse, and outlines of cubic Bezier segments in a 256 x 256 box) and
// the clip polygon or region a picture is cut to.
#pragma once

#include "platform/WinTypes.h"

#include <vector>

class CRgn;
struct PictureStyle;

namespace diecut {

constexpr int kShapeCount = 54;
// Largest number of points of a flattened outline.
constexpr int kMaxFlatPoints = 8096;

enum class Kind { Rectangle, Triangle, Regular, Outline };

struct ShapeInfo {
    Kind kind = Kind::Rectangle;
    int points = 0;                 // regular shapes: points on the ellipse
    int innerPercent = 100;         // regular shapes: radius of the odd-numbered points
    double phase = 0.0;             // regular shapes: degrees; point 0 at the top when 0
    const POINT* outline = nullptr; // outlines: 3 x segments + 1 points, last = first
    int segments = 0;
};

// The shape of a number; 0 and numbers above 54 give the rectangle.
const ShapeInfo& Shape(int number);

// Flattens an outline of segments cubic pieces (3 x segments + 1 points) into a polyline of at
// most kMaxFlatPoints points, coarser where the points would not fit; empty when even the
// coarsest step does not fit.
std::vector<POINT> FlattenOutline(const POINT* points, int segments);

// The polygon of shape number for the device rectangle r: shrunk by the size percentages, moved
// by the offset percentages, turned with the picture's angle (degrees) and mirrored by flags
// (bit 0 left-right, bit 1 upside down). Empty when the outline cannot be flattened.
std::vector<POINT> ShapePolygon(const RECT& r, int number, int sizeX, int sizeY, int offsetX,
                                int offsetY, int flags, double angle);

// The same as a region (even-odd rule) from the style's shape settings; FALSE when there is
// no polygon (the picture is then drawn unclipped).
BOOL CreateShapeRegion(CRgn& region, const RECT& r, const PictureStyle& style, int flags,
                       double angle);

} // namespace diecut
