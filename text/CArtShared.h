// The drawing objects of an art text: its settings record made into the outline pen, the fill
// brush, the font and the line and paint records of the drawing context, and the measurement of
// its text (per-character advances and descents, the extent of the whole text). Made on the
// stack for one operation with the layout scale (logical units per inch of the target).
#pragma once

#include "ArtTextSettings.h"
#include "graphics/CObject.h"
#include "graphics/DrawStyles.h"
#include "graphics/StoredNumbers.h"
#include "platform/WinGdi.h"

#include <string>

class CBrush;
class CDC;
class CFont;
class CFontList;
class CPen;

class CArtShared : public CObject {
    DECLARE_DYNCREATE(CArtShared)

public:
    CArtShared() = default; // dynamic creation; the scale stays unset
    explicit CArtShared(double scale) : m_dScale(scale) { }

    double GetScale() const { return m_dScale; }

    // Line record: kind, width and colour of the outline. Paint record: fill kind, hatch, fill
    // and hatch colours and the gradient block, its rotation negated and normalised; a nonzero
    // print flag sets the gradient's output setting to 256. Either record may be null.
    void ToStyles(LineStyle* line, PaintStyle* paint, const ArtTextSettings& settings,
                  int printFlag) const;
    // A solid pen of round(width x scale / 72) in the outline colour, for outline kind 1 only.
    BOOL CreateOutlinePen(CPen& pen, const ArtTextSettings& settings) const;
    // Fill kind 1: a solid brush of the fill colour; 2: a hatch brush of hatch style 0..5 in the
    // hatch colour; otherwise none.
    BOOL CreateFillBrush(CBrush& brush, const ArtTextSettings& settings) const;
    // The font of the settings turned by angle (radians): height -round(size x scale / 720).
    BOOL CreateFont(CFont& font, const ArtTextSettings& settings, double angle) const;
    // The LOGFONT CreateFont makes.
    LOGFONT MakeLogFont(const ArtTextSettings& settings, double angle) const;
    // Per character: the stored advance and the font height size x scale / 720. Both arrays
    // hold 64 entries; characters past 64 are not given.
    void GetAdvances(double* advances, double* heights, const ArtTextSettings& settings) const;
    // Measures the text in the font of the settings on dc: advances and descents of every
    // character and the extent of exactly textBytes bytes. 0 (settings unchanged) when the
    // font cannot be made.
    int GetGlyphMetrics(CDC& dc, ArtTextSettings& settings) const;

    // Characters of a CP932 string: a lead byte and the byte after it count once.
    static int CountChars(const std::string& text);
    // The character code at index (lead x 256 + trail for a two-byte character, the index then
    // moved onto the trail byte). Reads nothing at or past end.
    static UINT NextCharCode(const char* text, int end, int& index);
    // The cell advance of code in the font selected into dc, in device units; false when the
    // glyph cannot be had.
    static bool GetCellAdvance(CDC& dc, UINT code, int& advance);

    // The application's list of screen fonts, where faces are looked up (not owned; may be
    // null, then a face is used as it is named).
    static void SetFontList(const CFontList* fonts);
    static const CFontList* GetFontList();

    // Rounded half away from zero, a value beyond the range of int at its ends.
    static int RoundHalfAway(double v) { return RoundToInt(v); }

private:
    double m_dScale = 0.0;
};
