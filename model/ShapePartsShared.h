// Helpers shared by the drawn shape parts (curve, poly, figure and line parts): the style part of
// their stored records, their style attributes and the paint they draw with.
#pragma once

#include "BlockEffectStyle.h"

#include "graphics/DrawStyles.h"
#include "graphics/Geometry.h"

#include <vector>

class CArchive;
class CDC;
class CTxParts;

namespace shapeparts {

// Writes or reads LineStyle, ArrowStyle and, when paint is given, PaintStyle (the old form when
// reading documents up to version 0x400).
void SerializeStyles(CArchive& ar, LineStyle& line, ArrowStyle& arrow, PaintStyle* paint);

// Answers the style attributes (paint style and colours, line, arrow, block effect) for the
// styles given; a null style is not answered. Returns -1 when id is none of these.
int GetStyleAttribute(int id, void* out, const LineStyle* line, const ArrowStyle* arrow,
                      const PaintStyle* paint, const BlockEffectStyle& effect);
// Sets the style attributes (paint style, line, arrow, block effect) for the styles given; a null
// style is not set. Returns -1 when id is none of these.
int SetStyleAttribute(int id, const void* in, LineStyle* line, ArrowStyle* arrow, PaintStyle* paint,
                      BlockEffectStyle& effect);

// The paint a shape draws with: rotation reversed, and the screen raster unless printing.
PaintStyle PaintForDrawing(const PaintStyle& paint, CDC& dc);

// Turns a point part's points with the base part's rotation and its gradient with them.
void RotateWithGradient(CTxParts& part, PaintStyle& paint, double degrees, const DPoint* centre);

// Mirrors the points inside the box: horizontally when horizontal, else vertically.
void FlipPoints(std::vector<DPoint>& pts, const DRect& box, int horizontal);

} // namespace shapeparts
