/*
 * Fills, converts and checks the stored record of an art text. Text enters the record through
 * SetText or as an image read by LoadArtTextSettings, and both ways cut it with WholeCharBytes and
 * count it with CountArtChars, so that length, character count and zeroed tail agree. The gradient
 * is moved as raw bytes to and from the later part of a PaintStyle. Extents, advances and descents
 * are not computed here, so they have to be measured again after the text changes.
 */
#include "ArtTextSettings.h"

#include "graphics/CArchive.h"
#include "platform/Cp932.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kOldSize = 660;
constexpr int kGradientInPaint = 16; // the gradient block starts at byte 16 of a paint record

// Bytes of text that hold whole characters only, at most limit.
int WholeCharBytes(const char* text, int limit)
{
    int i = 0;
    while (i < limit && text[i] != '\0') {
        const int width = cp932::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // A two-byte character that would cross the limit is left out whole: with limit 64 and a
        // lead byte at 63, 63 + 2 is over 64 and the result is 63. The limit is tested first, so
        // text[i + 1] is read only inside it.
        if (i + width > limit || (width == 2 && text[i + 1] == '\0'))
            break;
        i += width;
    }
    return i;
}

} // namespace

void ArtTextSettings::GetGradient(PaintStyle& paint) const
{
    static_assert(sizeof(PaintStyle) - kGradientInPaint == kGradientBytes);
    std::memcpy(reinterpret_cast<BYTE*>(&paint) + kGradientInPaint, gradient, kGradientBytes);
}

void ArtTextSettings::SetGradient(const PaintStyle& paint)
{
    std::memcpy(gradient, reinterpret_cast<const BYTE*>(&paint) + kGradientInPaint, kGradientBytes);
}

std::string ArtTextSettings::Text() const
{
    return std::string(text, std::min<int>(textBytes, kMaxTextBytes));
}

void ArtTextSettings::SetText(const std::string& cp932)
{
    std::memset(text, 0, sizeof(text));
    const int n =
        WholeCharBytes(cp932.c_str(), int(std::min<std::size_t>(cp932.size(), kMaxTextBytes)));
    std::memcpy(text, cp932.data(), std::size_t(n));
    textBytes = WORD(n);
    charCount = WORD(CountArtChars(text, n));
}

ArtTextSettings DefaultArtTextSettings()
{
    ArtTextSettings s;
    const std::string face = LoadResString(42049);
    // At most 31 bytes go into the zeroed field, so a longer name still ends in a NUL.
    std::memcpy(s.faceName, face.data(), std::min<std::size_t>(face.size(), s.kFaceBytes - 1));
    PaintStyle paint;
    paint.gradKind = 0;
    paint.raster = 64;
    paint.rotation = 0.0;
    paint.shiftX = paint.shiftY = 0.0;
    paint.stopCount = 2;
    std::fill(std::begin(paint.stopPos), std::end(paint.stopPos), 0);
    std::fill(std::begin(paint.stopColor), std::end(paint.stopColor), 0);
    paint.stopPos[1] = 100;
    paint.stopColor[0] = 0x0000FFFF;
    paint.stopColor[1] = 0x000080FF;
    paint.gradFlags = paint.gradScale = paint.gradDetail = 0;
    paint.reserved1 = paint.reserved2 = 0;
    paint.padding[0] = paint.padding[1] = 0;
    s.SetGradient(paint);
    return s;
}

int CountArtChars(const char* text, int bytes)
{
    int count = 0;
    for (int i = 0; i < bytes; ++i, ++count) {
        if (cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < bytes)
            ++i;
    }
    return count;
}

bool SanitizeArtTextSettings(ArtTextSettings& s)
{
    bool clean = true;
    if (s.faceName[s.kFaceBytes - 1] != '\0') {
        s.faceName[s.kFaceBytes - 1] = '\0';
        clean = false;
    }
    const int stored = s.textBytes;
    const int kept = WholeCharBytes(s.text, std::min(stored, int(s.kMaxTextBytes)));
    if (kept != stored) {
        s.textBytes = WORD(kept);
        clean = false;
    }
    for (int i = kept; i < s.kMaxTextBytes; ++i) {
        if (s.text[i] != '\0') {
            s.text[i] = '\0';
            clean = false;
        }
    }
    // Counted over the kept bytes, so this has to follow the cut of the length.
    const int chars = CountArtChars(s.text, kept);
    if (chars != s.charCount) {
        s.charCount = WORD(chars);
        clean = false;
    }
    return clean;
}

void StoreArtTextSettings(CArchive& ar, const ArtTextSettings& settings)
{
    ar.Write(&settings, sizeof(settings));
}

void ConvertOldArtTextSettings(const BYTE* old, ArtTextSettings& settings)
{
    auto* out = reinterpret_cast<BYTE*>(&settings);
    // Bytes 0..193 keep their place, old bytes 194..197 are dropped, and the 462 bytes from 198 on
    // move to 206 and end exactly at 668. The 12 zeroed bytes between them are the end of the
    // gradient block.
    std::memcpy(out, old, 194);
    std::memset(out + 194, 0, 12);
    std::memcpy(out + 206, old + 198, kOldSize - 198);
}

void LoadArtTextSettings(CArchive& ar, ArtTextSettings& settings, bool oldForm)
{
    ArtTextSettings read;
    if (oldForm) {
        BYTE old[kOldSize];
        ar.ReadExact(old, kOldSize);
        ConvertOldArtTextSettings(old, read);
    } else {
        ar.ReadExact(&read, sizeof(read));
    }
    SanitizeArtTextSettings(read);
    settings = read;
}
