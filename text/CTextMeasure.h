// What the text layout needs of a font: the advance of a character in a style's font. The
// drawing context answers it (CDCTextMeasure); tests may give fixed advances.
#pragma once

#include "TextRecords.h"

class CTextMeasure {
public:
    virtual ~CTextMeasure() = default;
    // Makes the font of the style current: sizes in layout units at the given layout scale,
    // the vertical form for vertical text.
    virtual void SelectStyle(const TextStyleRecord& style, double layoutScale, bool vertical) = 0;
    // The advance of a character (a byte, or lead << 8 | trail) of the current font along the
    // writing direction; 0 when it cannot be measured.
    virtual double GlyphAdvance(UINT code, int bytes) = 0;
};
