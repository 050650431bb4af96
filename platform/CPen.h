// A pen: cosmetic (width 0 or 1 device pixel, with the PS_ dash styles) or geometric (a width in
// logical units, round ends and joins unless the style says otherwise).
#pragma once

#include "CGdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    BOOL CreatePen(int style, int width, COLORREF color);
    // Extended form: PS_GEOMETRIC/PS_COSMETIC with end cap and join bits, colour from the brush
    // (solid brushes only), PS_USERSTYLE dash lengths.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                   const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* pen) const;

    const PenData* Pen() const { return static_cast<const PenData*>(m_data.get()); }
};
