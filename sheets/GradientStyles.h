// The gradient styles and colour samples the gradient pages offer: 16 style cells (3 rows of 6,
// the last two cells empty) of 8 variants each, and 126 colour samples; and the drawing of a
// gradient rectangle into a widget through the figure drawing code.
#pragma once

#include "graphics/PaintStyle.h"

#include <QRect>
#include <vector>

class QPainter;

namespace gradstyles {

constexpr int kCells = 16;
constexpr int kGridCells = 18;
constexpr int kVariants = 8;
constexpr int kSampleCount = 126;

struct Variant {
    int kind, rotation, shiftX, shiftY, flags, zoom, value;
};

struct ColorSample {
    int count;
    COLORREF colors[8];
};

const Variant& Preset(int cell, int variant);
// The first cell, variants 0..7 in turn and cells row by row, whose variant has the gradient's
// kind, flags, zoom and kind value (the carried words 0); -1 when none has.
int FindCell(const PaintStyle& g);
// The gradient takes the cell's variant 0 (kind, rotation, shifts, the five parameter words).
void ApplyCell(PaintStyle& g, int cell);
const std::vector<ColorSample>& Samples();
// The current gradient with a sample's stops: 0 and 100 at the ends, trunc(100 / (count - 1) x i)
// between.
PaintStyle SampleGradient(const PaintStyle& current, const ColorSample& sample);
// The index of the first sample holding the gradient's stops (same count, every pair in any
// order); -1 when none does.
int FindSample(const std::vector<PaintStyle>& samples, const PaintStyle& g);
// Whether two gradients carry the same stops (count and pairs, in any order).
bool SameStops(const PaintStyle& a, const PaintStyle& b);

// Fills r (device pixels of the painter) with the gradient through the figure drawing code:
// fill kind 3, no outline, the given raster, rotation negated when negate is set.
void DrawGradient(QPainter& p, const QRect& r, const PaintStyle& g, int raster, bool negate);

} // namespace gradstyles
