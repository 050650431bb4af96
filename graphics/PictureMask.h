// Transparent colours of a picture style: which colours match, the 1-bit mask of the matching
// pixels and the picture with those pixels blacked out (for drawing with AND and OR).
#pragma once

#include "platform/GlobalMem.h"
#include "platform/WinTypes.h"

struct PictureStyle;

namespace picmask {

// True when the colour's red, green and blue all lie within the tolerance (clamped to 0..100)
// of one used transparent colour: entry 0 always, entries 1 to 3 unless 0xFFFFFFFF.
bool IsTransparent(COLORREF color, const PictureStyle& style);

// A 1-bit packed DIB of the picture's size, colour table black (0), white (1): matching pixels
// are 1. Depths other than 1, 4, 8 and 24 give an all-black mask. Empty on failure.
CGlobalMem BuildMask(const CGlobalMem& dib, const PictureStyle& style);

// A copy of the picture with the matching colour-table entries (1, 4, 8 bits) or pixels (24
// bits) set to black. Empty on failure.
CGlobalMem BuildBlacked(const CGlobalMem& dib, const PictureStyle& style);

} // namespace picmask
