// Transparency, edge blur and blur sides of a part. Every part carries one; a part whose
// transparency or blur width is nonzero is drawn through the off-screen block-effect rendering.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

struct BlockEffectStyle {
    std::int32_t transparency = 0; // percent, 0 = opaque
    std::int32_t blur = 0;         // width of the soft edge, 0 = none
    std::uint16_t options = 0;     // bits 0..3: the sides the blur works along; 15 = all four
    std::uint16_t reserved = 0;    // the two bytes after the option bits, copied with the record

    // Option bits that reading an older record (or the block-effect page) gives a nonzero blur.
    static constexpr std::uint16_t kAllSides = 15;

    bool HasEffect() const { return transparency != 0 || blur != 0; }

    friend bool operator==(const BlockEffectStyle&, const BlockEffectStyle&) = default;
};
// The attribute copies of the record move 3 32-bit words.
static_assert(sizeof(BlockEffectStyle) == 12);
