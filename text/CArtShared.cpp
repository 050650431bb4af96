/*
 * Turns the settings record into pens, brushes and fonts and measures the text with them. Sizes in
 * points become logical units through m_dScale, so an object made without a scale gives sizes of
 * zero. GetGlyphMetrics writes advances, descents and extents into the record and GetAdvances only
 * reads the advances back, so measuring has to come first. CreateFont takes its description from
 * MakeLogFont, which looks faces up in a list shared by all objects of the class.
 */
#include "CArtShared.h"

#include "graphics/Geometry.h"
#include "model/CFontList.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"
#include "platform/NativeGlyphOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

IMPLEMENT_DYNCREATE(CArtShared, CObject)

namespace {
const CFontList* g_fontList = nullptr;
} // namespace

void CArtShared::SetFontList(const CFontList* fonts)
{
    g_fontList = fonts;
}

const CFontList* CArtShared::GetFontList()
{
    return g_fontList;
}

void CArtShared::ToStyles(LineStyle* line, PaintStyle* paint, const ArtTextSettings& s,
                          int printFlag) const
{
    if (line) {
        line->kind = s.outlineKind;
        line->width = double(s.outlineWidthPt);
        line->color = s.outlineColor;
    }
    if (paint) {
        paint->fillKind = s.fillKind;
        paint->hatch = s.hatchStyle;
        paint->color = s.fillColor;
        paint->patternColor = s.hatchColor;
        s.GetGradient(*paint);
        // Rotation and raster are changed after GetGradient has filled the block, or the copy
        // would undo them.
        paint->rotation = NormalizeAngle(-paint->rotation);
        if (printFlag)
            paint->raster = 256;
    }
}

BOOL CArtShared::CreateOutlinePen(CPen& pen, const ArtTextSettings& s) const
{
    if (s.outlineKind != 1)
        return FALSE;
    // 72 points make an inch: 3 points at 600 units per inch give a pen of 25 units.
    return pen.CreatePen(PS_SOLID, RoundHalfAway(s.outlineWidthPt * m_dScale / 72.0),
                         s.outlineColor);
}

BOOL CArtShared::CreateFillBrush(CBrush& brush, const ArtTextSettings& s) const
{
    // Indexed by hatchStyle. The table is needed because GDI numbers HS_FDIAGONAL 2 and
    // HS_BDIAGONAL 3, so passing the style straight on would swap the two diagonals.
    static constexpr int kHatch[6] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL,
                                      HS_FDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
    if (s.fillKind == 1)
        return brush.CreateSolidBrush(s.fillColor);
    if (s.fillKind == 2 && s.hatchStyle <= 5)
        return brush.CreateHatchBrush(kHatch[s.hatchStyle], s.hatchColor);
    return FALSE;
}

LOGFONT CArtShared::MakeLogFont(const ArtTextSettings& s, double angle) const
{
    LOGFONT lf;
    // One byte longer than the field, so a name that fills all 32 bytes is still terminated.
    char face[ArtTextSettings::kFaceBytes + 1] = {};
    std::memcpy(face, s.faceName, ArtTextSettings::kFaceBytes);
    const ENUMLOGFONT* entry = g_fontList ? g_fontList->FindFace(face) : nullptr;
    if (entry) {
        lf = entry->elfLogFont;
    } else {
        // A face the list does not hold is asked for by its name; the font layer maps it to the
        // nearest installed family.
        std::memcpy(lf.lfFaceName, face, std::min<std::size_t>(std::strlen(face), LF_FACESIZE - 1));
        lf.lfCharSet = SHIFTJIS_CHARSET;
    }
    // The size is in tenths of a point: 200 at 600 units per inch is 166.67, which gives -167. GDI
    // takes a negative height as the character height and a positive one as the cell height. The
    // fields set from here on replace those of a list entry.
    lf.lfHeight = -RoundHalfAway(s.size10pt * m_dScale / 720.0);
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = RoundHalfAway(angle * 180.0 * 10.0 / std::numbers::pi);
    lf.lfWeight = (s.styleBits & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (s.styleBits & 2) ? 1 : 0;
    lf.lfUnderline = (s.styleBits & 4) ? 1 : 0;
    lf.lfStrikeOut = 0;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    return lf;
}

BOOL CArtShared::CreateFont(CFont& font, const ArtTextSettings& s, double angle) const
{
    const LOGFONT lf = MakeLogFont(s, angle);
    return font.CreateFontIndirect(&lf);
}

void CArtShared::GetAdvances(double* advances, double* heights, const ArtTextSettings& s) const
{
    const int n = std::min<int>(s.charCount, ArtTextSettings::kMaxTextBytes);
    const double h = s.size10pt * m_dScale / 720.0;
    for (int i = 0; i < n; ++i) {
        advances[i] = double(s.advances[i]);
        heights[i] = h;
    }
}

bool CArtShared::GetCellAdvance(CDC& dc, UINT code, int& advance)
{
    CFont* font = dc.GetCurrentFont();
    LOGFONT lf;
    if (!font || !font->GetLogFont(&lf))
        return false;
    // The sign of lfHeight carries a meaning, so the size is converted to device units without it
    // and the sign is put back afterwards. A width of 0 stays 0, which asks for the font's normal
    // proportions.
    SIZE size{std::abs(lf.lfWidth), std::abs(lf.lfHeight)};
    dc.LPtoDP(&size);
    lf.lfWidth = lf.lfWidth ? size.cx : 0;
    lf.lfHeight = lf.lfHeight < 0 ? -size.cy : size.cy;
    GLYPHMETRICS gm;
    std::vector<BYTE> native;
    if (!BuildNativeGlyphOutline(lf, code, gm, native))
        return false;
    advance = gm.gmCellIncX;
    return true;
}

int CArtShared::GetGlyphMetrics(CDC& dc, ArtTextSettings& s) const
{
    CFont font;
    if (!CreateFont(font, s, 0.0))
        return 0;
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // Only the stored bytes are measured, and never more characters than the record holds.
    const int bytes = std::min<int>(s.textBytes, ArtTextSettings::kMaxTextBytes);
    const int chars = std::min<int>(s.charCount, ArtTextSettings::kMaxTextBytes);
    int index = 0;
    for (int i = 0; i < chars; ++i) {
        s.descents[i] = tm.tmDescent;
        int advance = 0;
        if (index < bytes) {
            const UINT code = NextCharCode(s.text, bytes, index);
            if (!GetCellAdvance(dc, code, advance))
                advance = 0;
        }
        s.advances[i] = std::int16_t(std::clamp(advance, -32768, 32767));
        // NextCharCode leaves index on the last byte of the character, and this steps to the next
        // one. Characters counted beyond the stored bytes get an advance of 0.
        ++index;
    }
    // Extra spacing set on dc would widen the extent, so it is off while measuring and put back
    // below.
    const int extra = dc.SetTextCharacterExtra(0);
    const SIZE extent = bytes > 0 ? dc.GetTextExtent(s.text, bytes) : SIZE{0, 0};
    s.extentCx = bytes > 0 ? extent.cx : 0;
    s.extentCy = bytes > 0 ? extent.cy : tm.tmHeight;
    if (!s.horizontal && bytes > 0) {
        // Vertical writing: a column one cell wide, as long as the characters' font heights
        // (the step the engines move the pen by).
        s.extentCx = extent.cy;
        // The exact height is multiplied before rounding: three characters of 20 point at 600
        // units per inch give 500, not 3 x 167 = 501.
        s.extentCy = RoundHalfAway(chars * (s.size10pt * m_dScale / 720.0));
    }
    dc.SetTextCharacterExtra(extra);
    // The local font has to leave dc before it is destroyed on return.
    dc.SelectObject(old);
    return 1;
}

int CArtShared::CountChars(const std::string& text)
{
    return CountArtChars(text.data(), int(text.size()));
}

UINT CArtShared::NextCharCode(const char* text, int end, int& index)
{
    if (index < 0 || index >= end)
        return 0;
    const auto b = static_cast<unsigned char>(text[index]);
    if (cp932::IsLeadByte(b) && index + 1 < end) {
        ++index;
        // The bytes 0x82 0xA0 give 0x82A0. A lead byte directly before end has no partner and is
        // returned alone below.
        return (UINT(b) << 8) | static_cast<unsigned char>(text[index]);
    }
    return b;
}
