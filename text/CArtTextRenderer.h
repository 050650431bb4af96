// The drawing steps both art-text engines share once they have placed the glyph outlines of the
// text on the card: flat outlines per character, the extruded body with its front face filled as
// polygons, and the gradient painted through a clip region of the character shapes, with the
// outline pen and fill of the settings. An engine fills in the angle, mirror bits, centre and
// text bounds, hands over the outlines and calls Draw.
#pragma once

#include "ArtTextSettings.h"
#include "graphics/DrawStyles.h"
#include "graphics/Geometry.h"

#include <memory>
#include <vector>

class CBrush;
class CDC;
class CPen;
class CRgn;

// Glyph outlines placed on the card, in logical units: per contour a poly-Bezier point list
// (3n + 1 points), the contours one after another, and per character its number of contours.
struct ArtGlyphOutlines {
    std::vector<DPoint> points;
    std::vector<int> contourSizes;
    std::vector<int> charContours;

    void Clear();
    // Appends one character's contours (each a poly-Bezier list).
    void AddChar(const std::vector<std::vector<DPoint>>& contours);
};

class CArtTextRenderer {
public:
    static constexpr int kMaxContours = 300;
    static constexpr int kMaxPoints = 100000;

    CArtTextRenderer(const ArtTextSettings& settings, double scale);
    ~CArtTextRenderer();

    // The text set on a straight base line from (left, top): characters advance by their stored
    // advances (horizontal) or by the font height (vertical), the top of the font's cell at top.
    // false when the font cannot be made.
    static bool LayOutStraight(CDC& dc, const ArtTextSettings& settings, double scale, double left,
                               double top, ArtGlyphOutlines& out, DRect& bounds);

    // The text of the settings set straight from (left, top) and drawn, flat or extruded (the
    // body's bounds then start at (left, top)), turned by the angle and mirrored by the flags about
    // the text's centre. 0 when the font or the 3D point buffer cannot be had.
    int DrawStraight(CDC& dc, double left, double top);

    // Draws the outlines flat or, with extrude set, as a 3D body placed in box3D (stored 3D size
    // and body offset of the engine, see CText3D). Returns 0 when the 3D point buffer cannot be
    // built; the DC's pen, brush and background colour are back as they were in every case.
    // The body is mirrored about the centre of (box3D's top-left, mirrorSize), or of box3D when
    // no mirror size is given.
    int Draw(CDC& dc, const ArtGlyphOutlines& outlines, const DRect& box3D,
             const DPoint& bodyOffset, const DPoint* mirrorSize = nullptr);

    // ---- Steps ---------------------------------------------------------------------------------
    void PrepareDC(CDC& dc);
    void RestoreDC(CDC& dc);
    // Selects the outline pen and fill brush of the settings and the background mode of the fill;
    // ReleaseFillStyles selects the previous ones back.
    void SelectFillStyles(CDC& dc);
    void ReleaseFillStyles(CDC& dc);
    // One character's contours turned, mirrored and rounded, stroked and filled as one path.
    void DrawOutlines(CDC& dc, const DPoint* pts, const int* sizes, int contours);
    // The contour points turned by the angle about the centre and mirrored, rounded.
    std::vector<POINT> PlacePoints(const DPoint* pts, int count) const;
    // Flattens every contour into one point buffer (the contour sizes replaced by the flattened
    // counts); false when the limits of 300 contours or 100,000 points are passed.
    bool BuildPointBuffer(CDC& dc, const ArtGlyphOutlines& outlines, std::vector<DPoint>& pts,
                          std::vector<int>& sizes) const;
    void FillOutlinePolygons(CDC& dc, const std::vector<POINT>& pts, const std::vector<int>& sizes,
                             const std::vector<int>& charContours);
    void FillGradientOutlines(CDC& dc, const ArtGlyphOutlines& outlines);
    void FillGradientPolygons(CDC& dc, const std::vector<POINT>& pts, const std::vector<int>& sizes,
                              const std::vector<int>& charContours);
    // Turns and mirrors the gradient of paint with the text: angle (degrees), flip bits, centre,
    // the text bounds before turning and the box of the painted region.
    static void AdjustGradient(PaintStyle& paint, double angle, WORD flags, const DPoint& centre,
                               const DRect& textBounds, const DRect& box);

    double m_dAngle = 0.0;
    WORD m_wFlags = 0;
    DPoint m_centre;
    DRect m_textBounds;
    int m_nPrintFlag = 0;

private:
    void PaintGradientInRegion(CDC& dc, CRgn& region);

    ArtTextSettings m_settings;
    double m_dScale;
    // Kept by PrepareDC.
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
    COLORREF m_crOldBk = 0;
    // Kept by SelectFillStyles, and the objects it made.
    CPen* m_pStylePen = nullptr;
    CBrush* m_pStyleBrush = nullptr;
    int m_nOldBkMode = 0;
    std::unique_ptr<CPen> m_pen;
    std::unique_ptr<CBrush> m_brush;
};
