// The glyph metrics of one character in the font selected into a device context, as the
// metrics request of the glyph-outline call answers them with the identity matrix: cell
// increments (the advance turned by the font's escapement), black box and glyph origin, in
// device units. Vertical faces ("@") give the advance along the column (VerticalText.h).
#pragma once

#include "WinGdi.h"

class CDC;

// code: a byte, or lead byte x 256 + trail byte of code page 932. Answers 0 and fills metrics,
// or GDI_ERROR (metrics zeroed) when the DC has no font or the font no glyph for the character.
DWORD GetGlyphMetrics(CDC& dc, UINT code, GLYPHMETRICS* metrics);
