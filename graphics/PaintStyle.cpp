#include "PaintStyle.h"

#include "CArchive.h"
#include "Geometry.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the raw paint style image is stored in the machine's byte order");

namespace {

constexpr UINT kStopBytes = sizeof(PaintStyle::stopPos);         // 32
constexpr UINT kWordBytes = 10;                                  // five uint16
constexpr UINT kOldImageBytes = offsetof(PaintStyle, gradFlags); // 116

void ClearGradientWords(PaintStyle& s)
{
    s.gradFlags = s.gradScale = s.gradDetail = s.reserved1 = s.reserved2 = 0;
}

// The gradient block up to and including the stop colours (the old form).
void ReadGradientCore(CArchive& ar, PaintStyle& s)
{
    int kind = 0, raster = 0, count = 0;
    DPoint shift;
    ar >> kind >> raster >> s.rotation;
    ReadPoint(ar, shift);
    ar >> count;
    s.gradKind = kind;
    s.raster = raster;
    s.shiftX = shift.x;
    s.shiftY = shift.y;
    s.stopCount = count;
    BYTE raw[2 * kStopBytes];
    ar.ReadExact(raw, sizeof raw);
    std::memcpy(s.stopPos, raw, kStopBytes);
    std::memcpy(s.stopColor, raw + kStopBytes, kStopBytes);
}

void ReadFillFields(CArchive& ar, PaintStyle& s)
{
    int fillKind = 0, hatch = 0;
    DWORD color = 0, patternColor = 0;
    ar >> fillKind >> hatch >> color >> patternColor;
    s.fillKind = fillKind;
    s.hatch = hatch;
    s.color = color;
    s.patternColor = patternColor;
}

} // namespace

CArchive& WriteGradientBlock(CArchive& ar, const PaintStyle& s)
{
    ar << int(s.gradKind) << int(s.raster) << s.rotation;
    WritePoint(ar, DPoint{s.shiftX, s.shiftY});
    ar << int(s.stopCount);
    ar.Write(s.stopPos, kStopBytes);
    ar.Write(s.stopColor, kStopBytes);
    ar.Write(&s.gradFlags, kWordBytes);
    return ar;
}

CArchive& ReadGradientBlock(CArchive& ar, PaintStyle& s)
{
    ReadGradientCore(ar, s);
    BYTE words[kWordBytes];
    ar.ReadExact(words, kWordBytes);
    std::memcpy(&s.gradFlags, words, kWordBytes);
    return ar;
}

CArchive& ReadGradientBlockOld(CArchive& ar, PaintStyle& s)
{
    ReadGradientCore(ar, s);
    ClearGradientWords(s);
    return ar;
}

CArchive& WritePaintStyle(CArchive& ar, const PaintStyle& s)
{
    ar << int(s.fillKind) << int(s.hatch) << DWORD(s.color) << DWORD(s.patternColor);
    return WriteGradientBlock(ar, s);
}

CArchive& ReadPaintStyle(CArchive& ar, PaintStyle& s)
{
    ReadFillFields(ar, s);
    return ReadGradientBlock(ar, s);
}

CArchive& ReadPaintStyleOld(CArchive& ar, PaintStyle& s)
{
    ReadFillFields(ar, s);
    return ReadGradientBlockOld(ar, s);
}

CArchive& WritePaintStyleRaw(CArchive& ar, const PaintStyle& s)
{
    ar.Write(&s, sizeof(PaintStyle));
    return ar;
}

CArchive& ReadPaintStyleRaw(CArchive& ar, PaintStyle& s)
{
    BYTE raw[sizeof(PaintStyle)];
    ar.ReadExact(raw, sizeof raw);
    std::memcpy(static_cast<void*>(&s), raw, sizeof raw);
    return ar;
}

CArchive& ReadPaintStyleRawOld(CArchive& ar, PaintStyle& s)
{
    BYTE raw[kOldImageBytes + 4];
    ar.ReadExact(raw, sizeof raw);
    std::memcpy(static_cast<void*>(&s), raw, kOldImageBytes);
    ClearGradientWords(s);
    return ar;
}
