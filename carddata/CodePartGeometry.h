// The mark of a code part whose code does not fit its box.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

class CDC;

namespace codepart {

// The crossed box of a code that does not fit: the four sides of the polygon and its two
// diagonals with the black pen and no brush, corners truncated to integers. Nothing on a printer.
void DrawTooSmallMark(CDC* dc, const DPoint* corners);
// The same crossed box with a solid pen of width 0 in the given colour.
void DrawCrossedBox(CDC* dc, const DPoint* corners, COLORREF color);

} // namespace codepart
