#include "CFont.h"

#include "CDC.h"

#include <cstring>

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return FALSE;
    auto data = std::make_shared<FontData>();
    data->log = *font;
    data->log.lfFaceName[LF_FACESIZE - 1] = 0;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc)
{
    CDC* target = dc ? dc : GetScreenDC();
    LOGFONT lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    // Height in device pixels of the point size, then back to logical units.
    POINT pt{0, MulDiv(pointSize, target->GetDeviceCaps(LOGPIXELSY), 720)};
    POINT origin{0, 0};
    target->DPtoLP(&pt);
    target->DPtoLP(&origin);
    lf.lfHeight = -std::abs(pt.y - origin.y);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* font) const
{
    if (!Font() || !font)
        return 0;
    *font = Font()->log;
    return int(sizeof(LOGFONT));
}
