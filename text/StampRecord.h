// The record that describes a seal stamp: its text, font, colour, style, writing direction,
// frame and the cell of every character. Stored raw (8512 bytes), so its layout is a file
// format.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct StampRecord {
    static constexpr int kTextBytes = 256; // the text holds at most this many bytes
    static constexpr int kFaceBytes = 32;
    static constexpr int kMaxCells = 256;

    enum : WORD { kBold = 1, kItalic = 2, kTransparent = 8 };
    enum : WORD { kVertical = 0 };                   // any other direction is horizontal
    enum : WORD { kRoundSeal = 0, kSquareSeal = 1 }; // other shapes draw as a plain ellipse

    WORD length = 0;                // bytes of the text
    char text[kTextBytes + 1] = {}; // CP932, NUL-terminated; lines separated by CR LF
    char face[kFaceBytes + 1] = {}; // NUL-terminated
    WORD size = 0;                  // 1/10 pt
    BYTE reserved1[2] = {};
    COLORREF color = 0;
    WORD style = 0;     // kBold, kItalic, kTransparent (not with inverted colours)
    WORD direction = 0; // 0 vertical writing, else horizontal
    WORD shape = 0;     // 0 round, 1 square
    BYTE reserved2[2] = {};
    std::int32_t thickFrame = 0; // nonzero: frame 10 % instead of 5 % of half the smaller side
    std::int32_t inverted = 0;   // nonzero: filled seal, white characters
    BYTE reserved3[4] = {};
    double cells[kMaxCells][4] = {}; // left, top, right, bottom relative to the box's top-left

    // The text as a string (length bytes, at most kTextBytes).
    std::string Text() const;
    // Sets the text, cut to kTextBytes on a character boundary, and its length.
    void SetText(const std::string& sjis);
    std::string Face() const;
    // Sets the face, cut to kFaceBytes - 1 bytes on a character boundary.
    void SetFace(const std::string& sjis);
    bool IsVertical() const { return direction == kVertical; }

    // Makes a record read from a file safe to use: both strings terminated, the length the real
    // length of the text, the size within 10..9990 and cells that are finite numbers.
    void Sanitize();
};
static_assert(sizeof(StampRecord) == 8512);
static_assert(offsetof(StampRecord, text) == 2);
static_assert(offsetof(StampRecord, face) == 259);
static_assert(offsetof(StampRecord, size) == 292);
static_assert(offsetof(StampRecord, color) == 296);
static_assert(offsetof(StampRecord, style) == 300);
static_assert(offsetof(StampRecord, direction) == 302);
static_assert(offsetof(StampRecord, shape) == 304);
static_assert(offsetof(StampRecord, thickFrame) == 308);
static_assert(offsetof(StampRecord, inverted) == 312);
static_assert(offsetof(StampRecord, cells) == 320);
