/*
 * Gives a frame text style its defaults and brings one read as raw bytes into range.
 */
#include "FrameTextStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const kFrameDefaultFace = "\x82l\x82r \x96\xBE\x92\xA9"; // ＭＳ 明朝

void FrameTextStyle::Reset()
{
    *this = FrameTextStyle{};
    // The assignment zeroed the array, so its last byte stays the terminator.
    std::strncpy(face1, kFrameDefaultFace, sizeof face1 - 1);
    std::strncpy(face2, kFrameDefaultFace, sizeof face2 - 1);
}

void FrameTextStyle::Sanitize()
{
    face1[sizeof face1 - 1] = '\0';
    face2[sizeof face2 - 1] = '\0';
    // Clamping would let NaN through, so non-finite widths become 100; 2 becomes 5.
    if (!std::isfinite(widthPercent) || widthPercent < 5.0 || widthPercent > 1000.0)
        widthPercent = std::clamp(std::isfinite(widthPercent) ? widthPercent : 100.0, 5.0, 1000.0);
    if (fontSize < 1)
        fontSize = 1;
    if (sizeMode < 0 || sizeMode > 2)
        sizeMode = kAuto;
    charSpacing = std::max<std::int16_t>(charSpacing, 0);
    lineSpacing = std::max<std::int16_t>(lineSpacing, 0);
}
