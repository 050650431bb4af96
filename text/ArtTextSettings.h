// The settings record of an art text: engine mode and shape, upright characters, extrusion,
// font, outline pen, fill, writing direction, the measured extent and per-character metrics, and
// the text itself. A packed little-endian record of 668 bytes whose memory image is the stored
// form (the engines write it raw), so the field offsets are fixed. Documents up to version 0x400
// hold a 660-byte form without the last twelve bytes of the gradient block.
#pragma once

#include "graphics/PaintStyle.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CArchive;

#pragma pack(push, 1)
struct ArtTextSettings {
    static constexpr int kMaxTextBytes = 64;
    static constexpr int kFaceBytes = 32;
    static constexpr int kGradientBytes = 112;

    BYTE engineMode = 0; // 1 deformation, 0 text on a curve
    BYTE padding1 = 0;
    WORD shapeIndex = 0;   // curve type 0..9 (mode 0) or deformation preset 0..29 (mode 1)
    BYTE uprightChars = 0; // 1: glyphs keep angle 0 along a curve
    BYTE padding2 = 0;
    DWORD extrude = 0;              // 1 draws the text as a 3D body
    COLORREF sideColor = 0xFF0000;  // colour of the extruded sides
    double depthMm = 50.0;          // extrusion depth, 10..200
    double rotateX = 0.0;           // degrees, -70..70
    double rotateY = 0.0;           // degrees, -70..70
    char faceName[kFaceBytes] = {}; // CP932, NUL-terminated
    WORD size10pt = 200;            // font size in 1/10 point, 10..9990
    BYTE styleBits = 0;             // bit 0 bold, bit 1 italic, bit 2 underline
    BYTE padding3 = 0;
    WORD outlineKind = 0;    // 1 outline with a solid pen
    WORD outlineWidthPt = 0; // pen width in points, 0..20
    COLORREF outlineColor = 0;
    WORD fillKind = 1;   // 0 none, 1 solid, 2 hatch, 3 gradient
    WORD hatchStyle = 0; // 0..5 horizontal, vertical, /, \, cross, diagonal cross
    COLORREF fillColor = 0;
    COLORREF hatchColor = 0x808080;
    BYTE gradient[kGradientBytes] = {}; // bytes 16..127 of a PaintStyle
    BYTE horizontal = 1;                // 1 horizontal writing, 0 vertical
    BYTE padding4 = 0;
    std::int32_t extentCx = 0;     // measured width of the whole text
    std::int32_t extentCy = 0;     // measured height
    WORD textBytes = 0;            // length of the text; 0 means empty
    WORD charCount = 0;            // characters (a lead byte and its trail byte count once)
    char text[kMaxTextBytes] = {}; // CP932, NUL after it when shorter than 64 bytes
    std::int16_t advances[kMaxTextBytes] = {}; // cell advance per character
    std::int32_t descents[kMaxTextBytes] = {}; // descent of the font per character

    // The gradient block as a paint record's gradient half, and back.
    void GetGradient(PaintStyle& paint) const;
    void SetGradient(const PaintStyle& paint);
    // The text as a string of exactly textBytes bytes (at most 64).
    std::string Text() const;
    // Sets the text (cut to 64 bytes on a character boundary), its length and character count;
    // the rest of the text field is zeroed.
    void SetText(const std::string& cp932);
};
#pragma pack(pop)

static_assert(sizeof(ArtTextSettings) == 668);
static_assert(offsetof(ArtTextSettings, extrude) == 6);
static_assert(offsetof(ArtTextSettings, depthMm) == 14);
static_assert(offsetof(ArtTextSettings, faceName) == 38);
static_assert(offsetof(ArtTextSettings, size10pt) == 70);
static_assert(offsetof(ArtTextSettings, outlineKind) == 74);
static_assert(offsetof(ArtTextSettings, fillKind) == 82);
static_assert(offsetof(ArtTextSettings, gradient) == 94);
static_assert(offsetof(ArtTextSettings, horizontal) == 206);
static_assert(offsetof(ArtTextSettings, extentCx) == 208);
static_assert(offsetof(ArtTextSettings, textBytes) == 216);
static_assert(offsetof(ArtTextSettings, text) == 220);
static_assert(offsetof(ArtTextSettings, advances) == 284);
static_assert(offsetof(ArtTextSettings, descents) == 412);

// The settings of a new art text: face "ＭＳ ゴシック" at 20 point, solid black fill, 50 mm of
// depth, red sides, the gradient yellow to orange.
ArtTextSettings DefaultArtTextSettings();

// Characters of CP932 bytes: a lead byte and the byte after it count once, every other byte once.
int CountArtChars(const char* text, int bytes);

// Brings a record read from a file into a state the engines can use without reading or writing
// past it: the face name ends in a NUL; the text length stops at 64 bytes, at the first NUL and
// before a lead byte without its trail byte; the bytes after the text are zeroed and the
// character count is recomputed from the text. Answers true when nothing had to change.
bool SanitizeArtTextSettings(ArtTextSettings& settings);

// Stored form: the 668-byte image.
void StoreArtTextSettings(CArchive& ar, const ArtTextSettings& settings);
// Reads the 668-byte image, or with oldForm the 660-byte form of documents up to version 0x400
// (converted: the gradient words become 0), then sanitises it. A record cut short raises the
// archive's error and leaves settings as they were.
void LoadArtTextSettings(CArchive& ar, ArtTextSettings& settings, bool oldForm = false);
// The 660-byte old form to the current record.
void ConvertOldArtTextSettings(const BYTE* old660, ArtTextSettings& settings);
