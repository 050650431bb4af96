// Shape record of figure parts: corner ratios of the rounded rectangle, the two fan points of
// pie, chord and arc, and the vertex count and inner radius of polygons and stars. 64 bytes; the
// attribute copies move the whole record.
#pragma once

#include "graphics/Geometry.h"

#include <cstddef>
#include <cstdint>

class CArchive;

struct FigureShape {
    double cornerX = 0.0;         // corner x ratio, percent of the box width
    double cornerY = 0.0;         // corner y ratio, percent of the box height
    DPoint fan1;                  // first fan point from the box centre, 1/2000 of the box size
    DPoint fan2;                  // second fan point, same units
    std::int32_t vertexCount = 0; // vertices of the polygon and star kinds
    std::int32_t star = 0;        // nonzero: a star of twice the vertex count points
    double innerRadius = 0.0;     // inner radius of a star, percent of the outer radius

    friend bool operator==(const FigureShape&, const FigureShape&) = default;
};
static_assert(sizeof(FigureShape) == 64);
static_assert(offsetof(FigureShape, fan1) == 16);
static_assert(offsetof(FigureShape, vertexCount) == 48);
static_assert(offsetof(FigureShape, innerRadius) == 56);

// Stored form, 64 bytes: the two ratios and two fan points as doubles (x, y each), the two 32-bit
// values, the inner radius.
CArchive& WriteFigureShape(CArchive& ar, const FigureShape& s);
CArchive& ReadFigureShape(CArchive& ar, FigureShape& s);
