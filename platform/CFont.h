// A font from a LOGFONT record. The face name (CP932) goes through the face-name table
// (FaceNames.h) to an installed family when the font is used.
#pragma once

#include "CGdiObject.h"

class CDC;

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    // faceName: CP932 bytes (may be null).
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // pointSize in tenths of a point; the height is converted for the DC (the screen when null).
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* font) const;

    const FontData* Font() const { return static_cast<const FontData*>(m_data.get()); }
};
