// A brush: solid, hatched (8 x 8 device-pixel patterns; gaps take the background colour when the
// background mode is OPAQUE), a pattern from a bitmap or a packed DIB, or null.
#pragma once

#include "CGdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatchStyle, COLORREF color) { CreateHatchBrush(hatchStyle, color); }

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatchStyle, COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    // packedDib: header, colour table and bits in one block (copied).
    BOOL CreateDIBPatternBrush(const void* packedDib, UINT usage);
    int GetLogBrush(LOGBRUSH* brush) const;

    const BrushData* Brush() const { return static_cast<const BrushData*>(m_data.get()); }
};
