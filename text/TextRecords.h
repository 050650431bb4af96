// The records of a text part, stored raw (little endian, packed as laid out here), and the
// expanded working form of its text.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// The layout header of a text part (16 bytes).
struct TextPartsHeader {
    std::int32_t direction = 0;     // 1 horizontal, 0 vertical
    std::int32_t lineAlign = 0;     // 0 start, 1 centre, 2 end, 3 justify
    std::int32_t charAlign = 0;     // across the line: 0 far side, 1 centre, 2 no adjustment
    std::int16_t letterSpacing = 0; // percent, signed; 0 natural
    std::int16_t lineSpacing = 0;   // percent, signed; 0 lines touch

    bool IsHorizontal() const { return direction != 0; }
};
static_assert(sizeof(TextPartsHeader) == 16);

// The gradient fill of the characters or of their shadows (112 bytes).
struct TextGradientRecord {
    WORD on = 0;
    WORD pad0 = 0;
    std::int32_t kind = 0;
    double rotation = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    WORD flags = 0;
    WORD zoom = 0;
    std::int32_t value = 0;
    WORD word = 0;
    WORD pad1 = 0;
    std::int32_t stopCount = 0;
    std::int32_t stopPos[8] = {};
    COLORREF stopColor[8] = {};
};
static_assert(sizeof(TextGradientRecord) == 112);
static_assert(offsetof(TextGradientRecord, flags) == 32);
static_assert(offsetof(TextGradientRecord, stopCount) == 44);
static_assert(offsetof(TextGradientRecord, stopColor) == 80);

// The style of one character (136 bytes).
struct TextStyleRecord {
    char face[32] = {};
    std::int32_t unit = 0; // 0 tenths of a point, 1 tenths of a millimetre, 2 layout units
    WORD size = 0;
    WORD pad0 = 0;
    std::int32_t widthMode = 0; // 0 natural, 1 width %, 2 height %, 3 absolute width
    WORD widthPercent = 0;
    WORD heightPercent = 0;
    WORD absWidth = 0;
    WORD styleBits = 0; // bit 0 bold, bit 1 italic, bit 2 underline
    std::int32_t slantOn = 0;
    double slantAngle = 0.0;
    std::int32_t fillKind = 0;
    std::int32_t hatch = 0;
    COLORREF fillColor = 0;
    COLORREF hatchBack = 0;
    std::int32_t kept80 = 0;
    std::int32_t outlineOn = 0;
    std::int32_t kept88 = 0;
    BYTE kept92[4] = {};
    WORD outlineWidth = 0; // tenths of a millimetre
    WORD pad1 = 0;
    COLORREF outlineColor = 0;
    WORD shadowOn = 0;
    std::int16_t shadowX = 0; // percent of the character thickness
    std::int16_t shadowY = 0;
    WORD pad2 = 0;
    std::int32_t shadowFill = 0;
    std::int32_t shadowHatch = 0;
    COLORREF shadowColor = 0;
    COLORREF shadowBack = 0;
    std::int32_t kept128 = 0;
    BYTE kept132[4] = {};

    static constexpr WORD kBold = 1;
    static constexpr WORD kItalic = 2;
    static constexpr WORD kUnderline = 4;
};
static_assert(sizeof(TextStyleRecord) == 136);
static_assert(offsetof(TextStyleRecord, size) == 36);
static_assert(offsetof(TextStyleRecord, widthMode) == 40);
static_assert(offsetof(TextStyleRecord, styleBits) == 50);
static_assert(offsetof(TextStyleRecord, slantAngle) == 56);
static_assert(offsetof(TextStyleRecord, outlineWidth) == 96);
static_assert(offsetof(TextStyleRecord, shadowOn) == 104);
static_assert(offsetof(TextStyleRecord, shadowFill) == 112);
static_assert(offsetof(TextStyleRecord, kept132) == 132);

// One laid-out line (48 bytes). Along = the writing direction, across = the stacking direction.
struct TextLineRecord {
    double start = 0.0;     // alignment shift along the line
    double across = 0.0;    // near edge from the box's top (horizontal) or right (vertical)
    double thickness = 0.0; // largest character thickness of the line
    double extent = 0.0;    // length along the line
    WORD first = 0;         // index of the first byte
    WORD count = 0;         // bytes, a closing line feed included
    WORD code = 0;          // 5: the spacing at 40 was computed (the line is justified)
    WORD pad = 0;
    double spacing = 0.0; // letter spacing in percent used for this line

    static constexpr WORD kJustified = 5;
};
static_assert(sizeof(TextLineRecord) == 48);
static_assert(offsetof(TextLineRecord, first) == 32);
static_assert(offsetof(TextLineRecord, spacing) == 40);

// The expanded text with fixed capacities. The positions array has one entry more than the
// text: the last line writes its end position after its last byte.
struct TextEditBuffer {
    static constexpr int kMaxBytes = 8192;
    static constexpr int kMaxStyles = 256;
    static constexpr int kMaxLines = 512;
    // A layout keeps at most this many lines (the last one holds whatever remains).
    static constexpr int kMaxLaidOutLines = kMaxLines - 1;

    WORD n = 0; // text bytes
    WORD s = 0; // style records
    WORD l = 0; // line records
    std::array<BYTE, kMaxBytes> text{};
    std::array<BYTE, kMaxBytes> styleIndex{};
    std::array<TextStyleRecord, kMaxStyles> styles{};
    std::array<TextLineRecord, kMaxLines> lines{};
    std::array<double, kMaxBytes> advances{};
    std::array<double, kMaxBytes + 1> positions{};

    // A zero-filled buffer on the heap (about 200 KB).
    static std::unique_ptr<TextEditBuffer> Create() { return std::make_unique<TextEditBuffer>(); }
};

// Bytes of the compact block of the given counts: 6 + 18n + 136s + 48l.
constexpr std::size_t TextBlockSize(std::size_t n, std::size_t s, std::size_t l)
{
    return 6 + 18 * n + sizeof(TextStyleRecord) * s + sizeof(TextLineRecord) * l;
}

// Line-breaking classes of a character (a byte, or lead << 8 | trail).
bool IsKinsokuLineStart(UINT code); // may not begin a line
bool IsKinsokuLineEnd(UINT code);   // may not end a line
