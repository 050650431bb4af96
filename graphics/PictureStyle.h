// Placement and effects of a picture (image parts and card backgrounds): frame line,
// transparent colours, die-cut shape, tone and colourise settings. A fixed 112-byte record whose
// memory image is stored as a raw block, so the field offsets are fixed.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

struct PictureStyle {
    static constexpr COLORREF kNoColor = 0xFFFFFFFF;

    std::int32_t frameSwitch = 0; // nonzero: frame line around an image part
    COLORREF frameColor = 0;
    std::int32_t frameWidth = 0;        // design units (1/10 mm)
    std::int32_t transparentSwitch = 0; // nonzero: the colours below are see-through
    COLORREF transparent[4] = {0x00FFFFFF, kNoColor, kNoColor, kNoColor}; // 1..3: kNoColor = none
    std::int32_t tolerance = 0;    // per channel, used clamped to 0..100
    std::uint16_t dieCutShape = 0; // 0 none, 1..54 a die-cut shape
    std::uint16_t padding1 = 0;
    std::int32_t sizeX = 100; // die-cut shape size, percent of the picture
    std::int32_t sizeY = 100;
    std::int32_t offsetX = 0; // die-cut shape shift, percent of the picture
    std::int32_t offsetY = 0;
    std::int32_t dieCutOption = 0;
    std::int32_t padding2 = 0;
    double rotation = 0.0;       // degrees (custom placement of backgrounds)
    std::int32_t brightness = 0; // -100..100
    std::int32_t contrast = 0;   // -100..100
    double gamma = 1.0;          // 0.01..5
    std::int32_t lightTone = 0;  // nonzero: v -> v / 2 + level x 16 + 112
    std::int32_t reserved1 = 0;
    std::int32_t colorizeSwitch = 0;
    COLORREF colorizeColor = 0;
    std::int32_t reserved2 = 0;
    std::int32_t reserved3 = 0;
};
// Brings the numbers of a record read from a file into the ranges the drawing code computes
// with (its raw block may hold anything): a light-tone level beyond the levels that already
// saturate every tone, a gamma or rotation that is no number, die-cut sizes and shifts far beyond
// any picture. Values inside those ranges, and so every tone, stay as they were.
void ClampStoredPictureStyle(PictureStyle& s);

static_assert(sizeof(PictureStyle) == 112);
static_assert(offsetof(PictureStyle, transparent) == 16);
static_assert(offsetof(PictureStyle, dieCutShape) == 36);
static_assert(offsetof(PictureStyle, sizeX) == 40);
static_assert(offsetof(PictureStyle, rotation) == 64);
static_assert(offsetof(PictureStyle, gamma) == 80);
static_assert(offsetof(PictureStyle, colorizeColor) == 100);
