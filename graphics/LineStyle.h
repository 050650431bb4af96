// The outline style of a graphic object.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

class CArchive;

struct LineStyle {
    std::int32_t kind = 1; // 0 none, 1 solid, 2 dot, 3 dash, 4 dash-dot, 5 dash-dot-dot
    double width = 0.0;    // logical units; 0 draws the thinnest line the device can show
    COLORREF color = 0;    // 0xFFFFFFFF draws no line

    friend bool operator==(const LineStyle&, const LineStyle&) = default;
};
static_assert(sizeof(LineStyle) == 24);

// Stored form, 16 bytes: kind (int32), width (double), colour (uint32).
CArchive& WriteLineStyle(CArchive& ar, const LineStyle& s);
CArchive& ReadLineStyle(CArchive& ar, LineStyle& s);
