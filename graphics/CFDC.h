// The drawing context through which every graphic object is stroked and filled. It wraps a
// device context and draws in double logical coordinates: each shape becomes a list of points,
// is filled with the loaded paint (solid, hatch, gradient or picture), outlined with the line
// style (solid, or dashed with patterns measured in line widths) and given arrowheads at open
// ends. The caller sets the mapping mode beforehand. Angles are degrees, counter-clockwise on
// the screen, about the given centre.
#pragma once

#include "FDCMath.h"
#include "Geometry.h"
#include "platform/CDC.h"
#include "platform/GlobalMem.h"

#include <vector>

class CFDC : public CDC {
public:
    // Attaches the handle (not owned); raises CResourceException when it cannot be attached.
    explicit CFDC(HDC hdc);
    ~CFDC() override; // detaches; the handle itself is not deleted

    // Stores the printing flag (whether the target is a printer) and returns the previous one.
    int SetPrinting(int printing);
    // Corrects the loaded line kind, fill kind and gradient stops (see ValidateStyles of the
    // style records).
    void ValidateStyles();

    // ---- Shapes ------------------------------------------------------------------------------
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRect(const DRect& r, double angle, double cx, double cy);
    void DrawRoundRect(const DRect& r, double cornerWidth, double cornerHeight, double angle,
                       double cx, double cy);
    void DrawEllipse(const DRect& r, double angle, double cx, double cy);
    // Arcs counter-clockwise from the direction of the start point to that of the end point (the
    // same direction gives the whole ellipse). 0 when the point buffer cannot be had.
    int DrawArc(const DRect& r, double sx, double sy, double ex, double ey, double angle, double cx,
                double cy);
    int DrawPie(const DRect& r, double sx, double sy, double ex, double ey, double angle, double cx,
                double cy);
    int DrawChord(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                  double cx, double cy);
    void DrawLines(const DPoint* pts, int count);
    void DrawPolygon(const DPoint* pts, int count, double angle);
    void DrawPolyBezier(const DPoint* pts, int count);
    void FillPolyBezier(const DPoint* pts, int count, double angle);
    int DrawPolyPolygon(const DPoint* pts, const int* counts, int polygons, double angle);

    // ---- Building blocks ---------------------------------------------------------------------
    // Outline with the line style; 0 when nothing can be drawn (line kind 0 or colour -1).
    int DrawPolyline(const DPoint* pts, int count, bool closed);
    // One segment of a wide outline, continuing the dash state.
    void DrawDashSegment(double x1, double y1, double x2, double y2);
    // One arrowhead at the tip; (dx, dy) points from the tip into the line.
    void DrawArrowHead(double x, double y, double dx, double dy);
    void DrawArcArrows(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                       double cx, double cy);
    // Appends the points of the ellipse arc a0..a1 (degrees, counter-clockwise) about (ex, ey)
    // with radii rx, ry, turned by turn degrees about (cx, cy), from index i on (the array grows
    // as needed). Returns the new count.
    int AppendArcPoints(std::vector<DPoint>& pts, int i, double ex, double ey, double rx, double ry,
                        double a0, double a1, double turn, double cx, double cy);
    // Appends the arc of the ellipse in r between the directions of two points (with the ellipse
    // centre first when withCentre). Returns the new count.
    int AppendArcBetween(std::vector<DPoint>& pts, int i, const DRect& r, const DPoint& start,
                         const DPoint& end, double turn, double cx, double cy, bool withCentre);
    // The unturned bounds of such an arc (and of the centre).
    DRect& GetArcBounds(DRect& out, const DRect& r, const DPoint& start, const DPoint& end,
                        bool withCentre);
    int OutlinePolyPolygon(const DPoint* pts, const int* counts, int polygons);

    // ---- Fills ---------------------------------------------------------------------------------
    // Fill of a polygon with the loaded paint: frame F (the shape's unturned rectangle), the
    // shape's turn angle and centre. Nothing for fill kind 0 or fill colour -1.
    void FillPolygon(const DPoint* pts, int count, double fl, double ft, double fr, double fb,
                     double angle, double cx, double cy);
    void FillPolyPolygon(const DPoint* pts, const int* counts, int polygons, double fl, double ft,
                         double fr, double fb, double angle, double cx, double cy);
    // The gradient rendered into a bitmap and stretched over the bounds K (clipped by the caller).
    void DrawGradient(double kl, double kt, double kr, double kb, double fl, double ft, double fr,
                      double fb, double angle, double cx, double cy);
    // The picture stretched over the bounds K.
    void FillPicture(double kl, double kt, double kr, double kb);
    // Colour at value v of a gradient of total length L with the loaded stops.
    COLORREF GetGradientColor(double total, double value);

    // ---- State (as loaded by CTxFDC::SetStyle) ------------------------------------------------
    int m_nLineKind = 1;
    double m_dLineWidth = 0.0;
    COLORREF m_crLine = 0x000000;
    int m_nHeadKind = 0;
    int m_nArrowEnds = 0;
    double m_dArrowAngle = 30.0;
    double m_dArrowLength = 10.0;
    int m_nFillKind = 0;
    int m_nHatch = 0;
    COLORREF m_crFill = 0x000000;
    COLORREF m_crPattern = 0xFFFFFF;
    int m_nGradKind = 0;
    int m_nRaster = 256;
    double m_dRotation = 0.0;
    double m_dShiftX = 0.0;
    double m_dShiftY = 0.0;
    WORD m_wGradFlags = 0;
    WORD m_wGradScale = 0;
    WORD m_wGradDetail = 0;
    WORD m_wGradReserved[2] = {0, 0};
    int m_nStopCount = 2;
    int m_nStopPos[8] = {0, 100, 0, 0, 0, 0, 0, 0};
    COLORREF m_crStop[8] = {0x000000, 0xFFFFFF, 0, 0, 0, 0, 0, 0};
    const CGlobalMem* m_pPicture = nullptr; // packed DIB for fill kind 4, not owned
    int m_nPrinting = 0;
    DashState m_dash;
    int m_nStopTable[101] = {};

private:
    // Dash pieces gathered for one drawing call: two points per drawn piece, dots for drawn
    // pieces of length 0, and where the pen ended.
    struct DashBatch {
        static constexpr size_t kMaxPoints = 8192;
        std::vector<POINT> points;
        std::vector<POINT> dots;
        POINT last{};
    };
    void CollectDashSegment(DashBatch& batch, double x1, double y1, double x2, double y2);
    void FlushDashes(DashBatch& batch);

    bool UseFill() const { return m_nFillKind != 0 && m_crFill != 0xFFFFFFFF; }
    GradientParams CurrentGradient() const;
    // The stretch of a packed bitmap over (x, y, w, h); with the printing flag the three passes
    // that leave the target untouched outside the clip path.
    void BlitFill(int x, int y, int w, int h, int srcW, int srcH, const void* bits,
                  const BITMAPINFO* info);
    void ShapeArrows(const DPoint* pts, int count);
    int ArcShape(int mode, const DRect& r, double sx, double sy, double ex, double ey, double angle,
                 double cx, double cy);
};
