// The three drawing style records together, their defaults, and the corrections a drawing
// context applies to the style it has loaded.
#pragma once

#include "ArrowStyle.h"
#include "LineStyle.h"
#include "PaintStyle.h"

// Writes the default record into every record given (each may be null). Stop slots 2..7 of the
// paint style are left as they were.
void InitStyles(LineStyle* line, ArrowStyle* arrow, PaintStyle* paint);

// The corrections of a drawing context's loaded style, applied to its own copy:
// a line kind outside 0..5 becomes 1; a fill kind outside 0..4 becomes 1; for a gradient fill
// (kind 3) a stop count outside 2..8 becomes 2, the positions of the first stopCount stops are
// clamped to 0..100, and the stops are put in order of position by the exchange order (for each
// stop i, every later stop with a strictly smaller position is exchanged with it).
// stopPos and stopColor hold PaintStyle::kMaxStops slots.
void ValidateStyles(int& lineKind, int& fillKind, int& stopCount, int* stopPos,
                    COLORREF* stopColor);
// The same over a line and paint record (either may be null).
void ValidateStyles(LineStyle* line, PaintStyle* paint);

// Brush hatch style (0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal, 4 cross,
// 5 diagonal cross) for a PaintStyle hatch value: 1 vertical, 2 backward diagonal, 3 forward
// diagonal, 4 cross, 5 diagonal cross, 0 and any other value horizontal.
int HatchBrushStyle(int hatch);
