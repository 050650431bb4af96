// The numbering part: a running number on each label of a sheet. The site gives the value of
// the label being drawn (start + step x label number); the part lays it out through a picture
// (prefix, zero padding, '#' digit positions, ',' group marks, suffix) and draws it in its own
// font and colour, or checks it for the symbology of its embedded barcode part.
//
// Numbering parts come only from stored documents, designs and the clipboard.
#pragma once

#include "CTxBarcodeParts.h"

#include "model/CTxRectParts.h"
#include "platform/WinTypes.h"

#include <string>

class CDC;
class CFont;

// The text style of a numbering part, stored raw (52 bytes).
struct NumberTextStyle {
    char face[32] = {};    // CP932, NUL-terminated
    WORD size = 100;       // 1/10 pt
    WORD style = 0;        // bit 0 bold, bit 1 italic, bit 2 underline bar
    int32_t widthMode = 0; // 1: width in percent of the average character width
    WORD widthPercent = 100;
    BYTE reserved[2] = {};
    int32_t alignment = 0; // 0 left, 1 centre, 2 right, else spread
    COLORREF color = 0;
};
static_assert(sizeof(NumberTextStyle) == 52);

// The layout of a number picture.
struct NumberPicture {
    std::string prefix, suffix;
    bool zeroPad = false;
    bool hasDigits = false; // the picture holds a '#'
    int digits = 0;         // '#' positions (capped at kMaxDigits)
    int marks[17] = {};     // '#' count to the left of each group mark
    int markCount = 0;

    static constexpr int kMaxMarks = 17;
    static constexpr int kMaxDigits = 64;
    static NumberPicture Parse(const std::string& picture);
};

class CTxNumberingParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxNumberingParts)

public:
    CTxNumberingParts();
    CTxNumberingParts(const CTxNumberingParts& other);
    ~CTxNumberingParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int CanRotate() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // The text of one value through the picture. A picture without '#' is emptied. A zero-padded
    // number wider than its field is printed whole (the field widens) rather than cut.
    void FormatNumber(const std::string& value);
    static std::string FormatNumberText(const std::string& picture, const std::string& start,
                                        const std::string& step, const std::string& value);

    // Size of text in design units with the given extra space after each character.
    SIZE MeasureText(CDC* dc, const std::string& text, int spacing);
    // Sets character spacing and start offset for n characters of textWidth in targetWidth.
    void AlignText(int n, int targetWidth, int targetHeight, int textWidth, int textHeight);
    // Fits the font to the target box; 0 when it has a zero side (nothing changes then).
    int FitToSize(CDC* dc, SIZE target);

    // Font height in design units.
    int FontHeight() const;

    // ---- Fields --------------------------------------------------------------------------------
    int m_nContentWidth = 0;
    int m_nContentHeight = 0;
    std::string m_strStep;
    std::string m_strStart;
    std::string m_strPicture;
    int m_nSpacing = 0;
    int m_nStartOffset = 0;
    NumberTextStyle m_style;
    std::string m_strFormatted; // of the last drawing; not stored
    CTxBarcodeParts m_barcode;  // symbology -1: the number is drawn as text
    int m_bMirrorH = 0;
    int m_bMirrorV = 0;

private:
    void CreateNumberFont(CDC* dc, CFont& font, int width, int escapement = 0);
    void DrawNumberText(CDC* dc);
    void DrawBarcodeForm(CDC* dc, CTxEditSite* site);
    void Refit(CDC* dc, double fx, double fy);
};
