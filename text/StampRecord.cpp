/*
 * Moves text and face between strings and the record's fixed byte arrays. Both setters zero the
 * whole array before copying, so no old bytes remain in the raw stored form. Sanitize repairs a
 * record read raw, terminating both strings before it measures.
 */
#include "StampRecord.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The longest prefix of s of at most limit bytes that ends on a character boundary.
std::size_t CutAtCharacter(const std::string& s, std::size_t limit)
{
    std::size_t i = 0;
    while (i < s.size()) {
        // With limit 31, a two-byte character at index 30 would end at 32, so the cut stays at 30.
        const std::size_t next = i + cp932::CharLength(s, i);
        if (next > limit)
            break;
        i = next;
    }
    return i;
}

} // namespace

std::string StampRecord::Text() const
{
    return std::string(text, std::min<std::size_t>(length, kTextBytes));
}

void StampRecord::SetText(const std::string& sjis)
{
    const std::size_t n = CutAtCharacter(sjis, kTextBytes);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, sjis.data(), n);
    length = WORD(n);
}

std::string StampRecord::Face() const
{
    return std::string(face, strnlen(face, kFaceBytes));
}

void StampRecord::SetFace(const std::string& sjis)
{
    const std::size_t n = CutAtCharacter(sjis.substr(0, sjis.find('\0')), kFaceBytes - 1);
    std::memset(face, 0, sizeof face);
    std::memcpy(face, sjis.data(), n);
}

void StampRecord::Sanitize()
{
    text[kTextBytes] = '\0';
    face[kFaceBytes] = '\0';
    // Needs the terminator set above; the stored length is discarded, and the result is at most
    // 256.
    length = WORD(std::strlen(text));
    size = WORD(std::clamp<int>(size, 10, 9990));
    for (auto& cell : cells)
        for (double& v : cell)
            if (!std::isfinite(v) || std::fabs(v) > 1e7)
                v = 0.0;
}
