// Arrowheads at the ends of open outlines.
#pragma once

#include <cstdint>

class CArchive;

struct ArrowStyle {
    std::int32_t headKind = 0;   // 0 open head, 1 filled triangle, 2 notched triangle, 3 circle
    std::int32_t ends = 0;       // bit 0 head at the start, bit 1 at the end
    std::int32_t angleCode = 1;  // 0..3: 15, 30, 45, 60 degrees; other values use `angle`
    std::int32_t angle = 30;     // full opening angle in degrees
    std::int32_t lengthCode = 1; // 0 base, 2 three times the base, 3 `length`, other: twice
    double length = 15.0;        // custom head length in logical units

    friend bool operator==(const ArrowStyle&, const ArrowStyle&) = default;
};
static_assert(sizeof(ArrowStyle) == 32);

// Stored form, 24 bytes: headKind, ends, angle, lengthCode (int32 each), length (double);
// angleCode is not stored. Reading corrects an angle outside 1..80 to 30 and derives angleCode
// from the angle (15, 30, 45, 60 give 0..3, any other angle 4).
CArchive& WriteArrowStyle(CArchive& ar, const ArrowStyle& s);
CArchive& ReadArrowStyle(CArchive& ar, ArrowStyle& s);
