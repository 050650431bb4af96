// The fill style of a graphic object: none, solid, hatch, gradient or picture. A fixed 128-byte
// record whose memory image is itself a stored form (backgrounds write it raw), so the field
// offsets are fixed.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

class CArchive;

struct PaintStyle {
    static constexpr int kMaxStops = 8;

    std::int32_t fillKind = 0;        // 0 none, 1 solid, 2 hatch, 3 gradient, 4 picture
    std::int32_t hatch = 0;           // hatch style for fill kind 2 (see HatchBrushStyle)
    COLORREF color = 0xFFFFFF;        // fill colour, background of hatch lines; -1 disables fills
    COLORREF patternColor = 0x0080FF; // hatch line colour
    // Gradient block (from here on).
    std::int32_t gradKind = 0;  // 1..13, other values: linear
    std::int32_t raster = 256;  // side of the square gradient bitmap (used clamped 16..512)
    double rotation = 0.0;      // degrees
    double shiftX = 0.0;        // percent
    double shiftY = 0.0;        // percent
    std::int32_t stopCount = 2; // 2..8
    std::int32_t stopPos[kMaxStops] = {0, 100}; // percent
    COLORREF stopColor[kMaxStops] = {0xFFFFFF, 0x0080FF};
    std::uint16_t gradFlags = 0; // bit 0 sharp boundaries, bit 8 upside down, bit 9 mirrored
    std::uint16_t gradScale = 0;
    std::uint16_t gradDetail = 0;
    std::uint16_t reserved1 = 0; // stored and copied, never interpreted
    std::uint16_t reserved2 = 0;
    BYTE padding[2] = {0, 0}; // part of the raw 128-byte image

    friend bool operator==(const PaintStyle&, const PaintStyle&) = default;
};
static_assert(sizeof(PaintStyle) == 128);
static_assert(offsetof(PaintStyle, gradKind) == 16);
static_assert(offsetof(PaintStyle, rotation) == 24);
static_assert(offsetof(PaintStyle, stopCount) == 48);
static_assert(offsetof(PaintStyle, stopPos) == 52);
static_assert(offsetof(PaintStyle, stopColor) == 84);
static_assert(offsetof(PaintStyle, gradFlags) == 116);
static_assert(offsetof(PaintStyle, reserved2) == 124);

// Current stored form, 126 bytes: the four fill fields, then the gradient block.
CArchive& WritePaintStyle(CArchive& ar, const PaintStyle& s);
CArchive& ReadPaintStyle(CArchive& ar, PaintStyle& s);
// Form of documents up to version 0x400, 116 bytes (no gradient words; they read as 0).
CArchive& ReadPaintStyleOld(CArchive& ar, PaintStyle& s);
// The gradient halves of the three above (110 and 100 bytes), from gradKind on.
CArchive& WriteGradientBlock(CArchive& ar, const PaintStyle& s);
CArchive& ReadGradientBlock(CArchive& ar, PaintStyle& s);
CArchive& ReadGradientBlockOld(CArchive& ar, PaintStyle& s);

// The raw memory image that backgrounds store: 128 bytes, padding included; the old form is 120
// bytes (the first 116 of the image and 4 ignored bytes; the gradient words read as 0).
CArchive& WritePaintStyleRaw(CArchive& ar, const PaintStyle& s);
CArchive& ReadPaintStyleRaw(CArchive& ar, PaintStyle& s);
CArchive& ReadPaintStyleRawOld(CArchive& ar, PaintStyle& s);
