// One character's outline in the native layout (polygon headers and curve records with 16.16
// fixed values), made with FreeType from the installed font that a LOGFONT names (through the
// face-name table and fontconfig).
//
// Layout of the block: for every contour a TTPOLYGONHEADER (cb = bytes of the contour with its
// header, dwType = TT_POLYGON_TYPE, pfxStart) followed by curve records (WORD type, WORD point
// count, the points): TT_PRIM_LINE (each point ends a straight segment), TT_PRIM_QSPLINE
// (quadratic: control points with implied on-curve midpoints between them, the last point on
// the curve) and TT_PRIM_CSPLINE (cubic: two control points and an end point per segment, from
// fonts with cubic outlines). The closing line back to the start point is not written.
#pragma once

#include "WinGdi.h"

#include <vector>

// font is in device units: lfHeight < 0 the em height, > 0 the cell height (ascent + descent),
// 0 a default; lfWidth the average character width (0 natural); lfEscapement turns the outline
// (tenths of a degree, counter-clockwise); a weight of 600 or more emboldens and lfItalic
// slants a face that has no such form of its own. code is a byte, or lead byte x 256 + trail
// byte of code page 932. A face beginning with "@" is the vertical form of the font: the
// characters that stand upright in vertical text (VerticalText.h) take their vertical alternates
// and vertical advances and are turned a quarter counter-clockwise about their vertical origin.
// Fills metrics and native (empty for a character without contours, such as a space) and
// answers true; false when no font or no glyph for the character can be had.
bool BuildNativeGlyphOutline(const LOGFONT& font, UINT code, GLYPHMETRICS& metrics,
                             std::vector<BYTE>& native);
