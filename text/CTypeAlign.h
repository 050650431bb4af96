// The text-on-curve engine of an art text: the characters are set one by one along one of ten
// curves (arcs over and under a circle, around the outside and the inside of a circle, a
// straight line, an arch, two waves and two diagonals) built from the measured size of the text,
// spread evenly over the curve's length and turned with the curve. The engine keeps a copy of
// the part's settings, computes the box the glyphs need, draws them flat or extruded and stores
// its state as a block inside the part's stored form.
#pragma once

#include "ArtTextSettings.h"
#include "graphics/CObject.h"
#include "graphics/Geometry.h"

#include <vector>

class CArchive;
class CDC;
struct ArtGlyphOutlines;

class CTypeAlign : public CObject {
    DECLARE_DYNCREATE(CTypeAlign)

public:
    static constexpr int kShapeCount = 10;

    CTypeAlign() = default;

    // Full layout: the curve of the settings' shapeIndex, then the text along it.
    void ResetLayout(CDC& dc, const ArtTextSettings& settings, double scale);
    // Copies the settings; the curve is rebuilt only when shapeIndex is not the curve type of the
    // current curve.
    void UpdateLayout(CDC& dc, const ArtTextSettings& settings);
    // The curve of shapeIndex from the text's extent; shapes above 9 leave the curve.
    void MakeCurve();
    // Places the characters: layoutSize, layoutOffset, textSize and the extrusion.
    void Layout(CDC& dc);
    // Resizes the curve by (sx, sy), optionally the font with it, in one or two passes (the second
    // brings the laid-out size to the target). Answers 0.
    int Scale(CDC& dc, double sx, double sy, double targetW, double targetH, int scaleFont,
              int singlePass);
    // The smallest size the curve type of settings allows (dc may be null: no remeasuring and
    // no extrusion).
    DPoint MinimumSize(CDC* dc, const ArtTextSettings& settings, int remeasure) const;
    // Draws with the glyph boxes' bounds at (x, y), turned by angle degrees about centre and
    // mirrored about it by flipBits. 1 on success, 0 when the 3D body cannot be had.
    int Draw(CDC& dc, double x, double y, double angle, WORD flipBits, const DPoint& centre,
             int printFlag);
    int CopyFrom(const CTypeAlign& source);
    void Serialize(CArchive& ar) override;

    // ---- Steps ----------------------------------------------------------------------------------
    // Where every character goes: its curve point, tangent, width along the curve, advance, font
    // height and descent. Empty for a shape without a curve.
    struct Placement {
        std::vector<DPoint> points;
        std::vector<DPoint> tangents;
        std::vector<double> positions;
        std::vector<double> advances;
        std::vector<double> heights;
        double length = 0.0;
        double gap = 0.0;
    };
    Placement Place() const;
    double CurveLength() const;
    // Positions (arc length to each character's middle) of widths spread over length.
    std::vector<double> SpaceAlongCurve(const std::vector<double>& widths, double length,
                                        double* gap = nullptr) const;
    void PlaceOnCurve(double pos, DPoint& point, DPoint& tangent) const;
    double GlyphAngle(const DPoint& tangent) const;
    // The union of the turned glyph boxes; corners (four per character) when given.
    DRect LayoutGlyphBoxes(const Placement& p, std::vector<DPoint>* corners) const;
    // The glyph outlines of the text placed at origin (curve coordinates + origin), the union of
    // their glyph boxes. false when a font cannot be made.
    bool BuildOutlines(CDC& dc, const Placement& p, const DPoint& origin, ArtGlyphOutlines& out,
                       DRect& bounds) const;

    // ---- State ----------------------------------------------------------------------------------
    ArtTextSettings m_settings;
    double m_dScale = 0.0;
    DPoint m_drawOrigin;
    DPoint m_layoutSize;
    DPoint m_layoutOffset;
    DPoint m_textSize;
    WORD m_wCurveForm = 0; // 0 arc, 1 whole ellipse, 2 line, 3 Bezier
    BYTE m_bClockwise = 0;
    DRect m_arcBox;
    DPoint m_arcStart;
    DPoint m_arcEnd;
    DPoint m_lineStart;
    DPoint m_lineEnd;
    DPoint m_bezier[4];
    DPoint m_extrudeSize;
    DPoint m_extrudeOffset;
    WORD m_wFlipBits = 0;
    double m_dAngle = 0.0;
    int m_nPrintFlag = 0;
    // The curve type the curve was made for (-1: none yet). Kept apart from the settings, which
    // the part copies in before every draw and store: the curve follows a newly picked type
    // whatever reached the settings first. Not stored: a read curve belongs to the read settings.
    int m_nCurveShape = -1;
};
