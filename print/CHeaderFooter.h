// The one-line header and footer of a printed sheet: left, centred or right, separate texts for
// front and back pages, with the page number ("%n") and the page count ("%a") filled in. The
// document owns one and fills it from its own settings just before it draws a printed sheet.
#pragma once

#include "graphics/CObject.h"
#include "platform/WinTypes.h"

#include <string>

class CDC;
class CFontList;

class CHeaderFooter : public CObject {
    QUORVI_DECLARE_DYNCREATE(CHeaderFooter)
public:
    // Positions: 0 none, 1 left, 2 centre, 3 right.
    enum : int { kNone = 0, kLeft = 1, kCentre = 2, kRight = 3 };

    CHeaderFooter() = default;

    int m_nHeaderPos = kNone;
    int m_nHeaderMargin = 0;      // 1/10 mm from the top edge of the sheet
    std::string m_strHeaderFront; // CP932
    std::string m_strHeaderBack;
    int m_nFooterPos = kNone;
    int m_nFooterMargin = 0; // 1/10 mm from the bottom edge of the sheet
    std::string m_strFooterFront;
    std::string m_strFooterBack;
    std::string m_strFaceName; // empty: "ＭＳ 明朝"
    int m_nFontSize = 100;     // 1/10 point
    COLORREF m_crText = 0;

    // Draws the header and footer in the logical units of the printed page (1/10 mm, y down).
    // sheet: the sheet rectangle centred on the origin; printable: the printer's printable area
    // in the same coordinates; page: 0-based; count: at least 1; sides: 0 front, 1 back, 2 both.
    // fonts: the screen font list the face must be in (null: the fonts of the machine).
    void Draw(CDC* dc, const RECT& sheet, const RECT& printable, int page, int count, int sides,
              const CFontList* fonts = nullptr) const;

    // The pieces of Draw, for callers and tests.
    // The text set for a page: false for the front texts, true for the back ones.
    static bool UsesBackTexts(int page, int sides);
    // "%n" -> page + 1, "%a" -> count; any other "%" stays as written.
    static std::string ExpandPlaceholders(const std::string& text, int page, int count);
    // The font height in logical units (1/10 mm) of a size in 1/10 point.
    static int FontHeight(int size);
    // The text box: sheet top + header margin to sheet bottom - footer margin, printable left to
    // printable right (or its mirror when the printable area reaches past the sheet's right).
    RECT TextBox(const RECT& sheet, const RECT& printable) const;
    // DrawText format of a position, at the top (header) or bottom (footer).
    static UINT TextFormat(int position, bool footer);
};
