// The deformation engine of an art text: the glyph outlines of the text are bent into an
// envelope bounded by two cubic Bezier edges, A and B, taken from a table of 31 presets and
// scaled when the part is resized. Every character gets a cell between two curves cut out of the
// envelope (its span along the text, its band across it); the control points of its outline are
// mapped into that cell one by one, so every segment stays one cubic.
//
// The engine keeps a copy of the part's settings, measures the size the part shows, draws the
// text flat or extruded and stores its state as a block inside the part's stored form.
#pragma once

#include "ArtTextSettings.h"
#include "graphics/CObject.h"
#include "graphics/Geometry.h"
#include "platform/WinGdi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;
class CDC;
struct ArtGlyphOutlines;

// One envelope preset: the extent of its edges and the two edges, in units where 100 is the
// size of the text. 72 bytes.
struct EnvelopePreset {
    std::int32_t width;
    std::int32_t height;
    std::int32_t edgeA[8]; // x0, y0, x1, y1, ...
    std::int32_t edgeB[8];
};
static_assert(sizeof(EnvelopePreset) == 72);

// One cubic segment of a converted outline: x0..x3 then y0..y3 (64 bytes).
struct OutlineSegment {
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
};
static_assert(sizeof(OutlineSegment) == 64);

using SegmentContour = std::vector<OutlineSegment>;

class CHenkei : public CObject {
    DECLARE_DYNCREATE(CHenkei)

public:
    static constexpr int kPresetCount = 31;
    static constexpr int kMaxContours = 300;

    CHenkei() = default;

    // The preset of index (0..30); null for any other index.
    static const EnvelopePreset* GetPreset(int index);

    // Full layout with the preset of the settings' shapeIndex, the text size as its 100 x 100.
    void ResetLayout(CDC& dc, const ArtTextSettings& settings, double scale);
    // Copies the settings; a shapeIndex other than the preset of the current edges loads the new
    // preset into the current envelope box, otherwise the edges stay.
    void UpdateLayout(CDC& dc, const ArtTextSettings& settings);
    // Edges of the settings' preset scaled by box / preset size. A shapeIndex without a preset
    // leaves the edges as they are. When the text runs from edge A to edge B (a horizontal text
    // between the side edges of presets 3, 5 and 7, a vertical text between a top and a bottom
    // edge), each edge's bend away from its straight chord is scaled with the box across the
    // text, not along it: a long text then lies in a band that bends as much as one character
    // does, instead of bending every character by a share of the whole text's length.
    void LoadPreset(double presetW, double presetH, double boxW, double boxH);
    // Multiplies every control x by sx and y by sy (the bends of edges the text runs between
    // by the factor across, as in LoadPreset), then measures.
    void ScaleEnvelope(CDC& dc, double sx, double sy);
    // True when the text runs from edge A to edge B rather than along them.
    bool TextCrossesEdges() const;
    // envelopeSize, envelopeOffset, textSize (and the extrusion when set) from the edges.
    void MeasureEnvelope(CDC& dc);
    // Draws with the envelope box's top-left at (x, y), turned by angle degrees about centre and
    // mirrored about it by flipBits. 1 on success, 0 when the font or the 3D body cannot be had.
    int Draw(CDC& dc, double x, double y, double angle, WORD flipBits, const DPoint& centre,
             int printFlag);
    // Copies the geometry (not the settings).
    int CopyFrom(const CHenkei& source);
    void Serialize(CArchive& ar) override;

    // ---- Mapping steps --------------------------------------------------------------------------
    // The cubic p restricted to [t0, t1].
    static void SubCurve(const double p[4], double t0, double t1, double out[4]);
    static void SubCurve(const DPoint p[4], double t0, double t1, DPoint out[4]);
    // The two curves bounding the cell of span [s0, s1] and band [b0, b1].
    void CellCurves(double s0, double s1, double b0, double b1, DPoint c[4], DPoint d[4]) const;
    // The mapped outlines of the whole text, moved by drawOrigin, and the union of their exact
    // bounds. false when the font cannot be made.
    bool BuildOutlines(CDC& dc, ArtGlyphOutlines& out, DRect& bounds);

    // ---- Glyph outline segments -----------------------------------------------------------------
    // The native outline of code in the font selected into dc (identity transformation) and its
    // metrics; false when the character has no outline (a space) or the font gives none.
    static bool GetNativeOutline(CDC& dc, UINT code, GLYPHMETRICS& metrics,
                                 std::vector<BYTE>& native);
    // Bytes the segment block of a native outline takes: per contour 64 x segments + 68. 0 for
    // an empty outline or one whose records run past its contour or the block.
    static std::size_t SegmentBufferSize(const BYTE* native, std::size_t size);
    // Converts a native outline into contours of cubic segments and the smallest and largest
    // control-point coordinates. Answers the contour count (0: nothing converted).
    static int OutlineToSegments(const BYTE* native, std::size_t size,
                                 std::vector<SegmentContour>& contours, DPoint& minimum,
                                 DPoint& maximum);
    static DPoint FixedToPoint(const POINTFX& p);
    static POINTFX FixedMidpoint(const POINTFX& a, const POINTFX& b);

    // Distance along the text between the outermost end points of the two edges.
    double ChordSpanAlong() const;
    // Scales every control point by (sx, sy).
    void ScalePoints(double sx, double sy);
    // Scales the chord between an edge's end points by (sx, sy) and the points' offsets from
    // it by bend in both directions.
    static void ScaleEdge(DPoint edge[4], double sx, double sy, double bend);

    // ---- State ----------------------------------------------------------------------------------
    ArtTextSettings m_settings;
    double m_dScale = 0.0;
    DPoint m_drawOrigin;
    DPoint m_envelopeSize;
    DPoint m_envelopeOffset;
    DPoint m_textSize;
    WORD m_wFlipBits = 0;
    double m_dAngle = 0.0;
    DPoint m_edgeA[4];
    DPoint m_edgeB[4];
    // The preset the edges were made from (-1: none yet). Kept apart from the settings, which the
    // part copies in before every draw and store: the edges follow a newly picked preset whatever
    // reached the settings first. Not stored: read edges belong to the read settings' preset.
    int m_nEdgeShape = -1;
    DPoint m_extrudeSize;
    DPoint m_extrudeOffset;
    // Contours per character of the last outline build (0 for a character without outline).
    std::vector<int> m_charContours;
    int m_nPrintFlag = 0;
};
