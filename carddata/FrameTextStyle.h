// The text style of a flow-in frame: font, fill, shadow, direction, alignment and spacings. It is
// stored as its 456 raw bytes, so every field keeps its offset (little endian).
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Fill of the text or of its shadow (40 bytes).
struct FrameTextFill {
    std::int32_t kind = 1; // 1 solid colour, 2 hatch, 3 gradient through the glyph shapes
    std::int32_t hatch = 0;
    COLORREF color = 0;
    COLORREF hatchBack = 0xFFFFFF;
    COLORREF spare1 = 0xFFFFFF;
    std::int16_t spare2 = 0;
    std::uint8_t reserved1[2] = {};
    std::int32_t spare3 = 0;
    std::int32_t spare4 = 0;
    std::int16_t spare5 = 0;
    std::uint8_t reserved2[2] = {};
    std::int32_t spare6 = 0;
};
static_assert(sizeof(FrameTextFill) == 40);

// Gradient of fill kind 3 (112 bytes): the paint style's fields from its gradient kind on.
struct FrameTextPaint {
    std::int32_t gradientKind = 0;
    std::int32_t raster = 256;
    std::uint8_t reserved[24] = {};
    std::int32_t stopCount = 2;
    std::int32_t pos0 = 0;
    std::int32_t pos1 = 100;
    std::int32_t positions[6] = {};
    COLORREF color0 = 0;
    COLORREF color1 = 0xFFFFFF;
    COLORREF colors[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::int32_t flags = 0;
    std::int32_t zoom = 0;
    std::int16_t perKind = 0;
    std::uint8_t reserved2[2] = {};
};
static_assert(sizeof(FrameTextPaint) == 112);

struct FrameTextStyle {
    enum SizeMode : std::int16_t { kAuto = 0, kFitFrame = 1, kSetSize = 2 };

    std::int16_t sizeMode = kAuto;        // 0
    std::int16_t fontSize = 140;          // 2: 1/10 point
    std::uint8_t reserved0[4] = {};       // 4
    double widthPercent = 100.0;          // 8
    char face1[32] = {};                  // 16: double-byte characters
    std::int16_t face1Spare = 0;          // 48
    std::int16_t face1Style = 0;          // 50: bit 0 bold, 1 italic, 2 underline
    char face2[32] = {};                  // 52: single-byte characters
    std::int16_t singleUsesFace1 = 1;     // 84
    std::int16_t face2Style = 0;          // 86
    FrameTextFill fill;                   // 88
    std::int32_t horizontal = 1;          // 128: 1 horizontal, 0 vertical
    std::int32_t alignment = 0;           // 132: 0 start, 1 centre, 2 end, 3 spread evenly
    std::int32_t linePosition = 1;        // 136: 0 end, 1 centre, 2 start
    std::int16_t charSpacing = 10;        // 140: percent
    std::int16_t lineSpacing = 10;        // 142: percent
    std::int16_t nameAuto = 0;            // 144
    std::uint8_t reserved1[2] = {};       // 146
    std::int32_t halfToFull = 0;          // 148
    std::int32_t kanjiDigits = 0;         // 152
    std::int32_t kanjiDigits2 = 0;        // 156
    std::int32_t kanjiVerticalOnly = 0;   // 160
    std::int32_t useSeparatorWord = 0;    // 164
    std::int32_t blockNumbersUpright = 0; // 168
    std::uint8_t reserved2[4] = {};       // 172
    FrameTextPaint paint;                 // 176
    std::int16_t shadow = 0;              // 288
    std::uint8_t reserved3[2] = {};       // 290
    std::int32_t shadowX = 3;             // 292: 1/10 mm
    std::int32_t shadowY = 3;             // 296
    FrameTextFill shadowFill;             // 300
    std::uint8_t reserved4[4] = {};       // 340
    FrameTextPaint shadowPaint;           // 344

    // Every field to its default; both faces "ＭＳ 明朝".
    void Reset();
    // After a raw read: faces terminated, values no layout can use brought into range.
    void Sanitize();
};
#pragma pack(pop)

static_assert(sizeof(FrameTextStyle) == 456);
static_assert(offsetof(FrameTextStyle, face1) == 16);
static_assert(offsetof(FrameTextStyle, face2) == 52);
static_assert(offsetof(FrameTextStyle, fill) == 88);
static_assert(offsetof(FrameTextStyle, horizontal) == 128);
static_assert(offsetof(FrameTextStyle, charSpacing) == 140);
static_assert(offsetof(FrameTextStyle, halfToFull) == 148);
static_assert(offsetof(FrameTextStyle, paint) == 176);
static_assert(offsetof(FrameTextStyle, shadow) == 288);
static_assert(offsetof(FrameTextStyle, shadowFill) == 300);
static_assert(offsetof(FrameTextStyle, shadowPaint) == 344);

// The default face of frame text (CP932).
extern const char* const kFrameDefaultFace;
