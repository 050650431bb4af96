// The curve part: a cubic Bezier curve through a chain of anchors, open (with arrowheads) or
// closed (filled). No rectangle and no angle: rotation, mirroring and scaling move the points.
//
// Points: none before the first click; one (anchor 0) with n = 0 segments; else 3n + 4 points:
// anchor k at 3k, the controls of the segment from anchor k at 3k + 1 and 3k + 2, the closing
// segment's controls at 3n + 1 and 3n + 2, and a copy of anchor 0 at 3n + 3. The closing segment
// is drawn and filled only when the curve is closed with n > 1. Editing an anchor recomputes the
// controls around it; stored controls are kept as they are.
#pragma once

#include "CTxParts.h"

#include "graphics/DrawStyles.h"

class CTxBezierParts : public CTxParts {
    QUORVI_DECLARE_SERIAL(CTxBezierParts)

public:
    CTxBezierParts();
    CTxBezierParts(const CTxBezierParts& other);
    ~CTxBezierParts() override;

    void Serialize(CArchive& ar) override;
    void ReleaseContents() override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void SetAngle(double degrees) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int AddPoint(double x, double y) override;
    void CycleVariant() override;
    int GetHandleCount(CTxEditSite* site) override;
    DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index) override;
    int IsPointShape() override;
    int IsNonRectangular() override;
    void Invalidate(CTxEditSite* site, int erase) override;
    void DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy) override;
    void DrawRotateFeedback(CTxEditSite* site, double degrees) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    int DrawCreationOutline(CDC* dc, const DPoint* rubberBand) override;
    void GetOutlineBounds(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    void AbortCreationStep() override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // Recomputes the automatic controls around anchor k of a point array of n segments, open or
    // closed as this curve.
    void RecomputeControls(DPoint* pts, int n, int k) const;
    // Replaces the curve by catalogue points: a closed shape of m = 3n + 4 points, or an open one
    // of m = 3n + 1 points (completed with the closing segment); the closed flag as given.
    void SetCurvePoints(const DPoint* pts, int count, int closed);

    int GetSegmentCount() const { return m_nSegments; }
    int IsClosed() const { return m_bClosed; }
    void SetClosed(int closed) { m_bClosed = closed; }
    LineStyle& GetLineStyle() { return m_line; }
    ArrowStyle& GetArrowStyle() { return m_arrow; }
    PaintStyle& GetPaintStyle() { return m_paint; }

    // Shared with the poly part.
    // Scales the points so that their box goes where the box's corners go, without mirroring.
    static void ScaleUnmirrored(DPoint* pts, int count, double sx, double sy, double cx, double cy);
    // Mirrors the gradient of a paint style: bit 0 horizontal, bit 1 vertical.
    static void FlipGradient(PaintStyle& paint, int bits);
    // Turns the gradient with the shape: before and after are the boxes of the points.
    static void RotateGradient(PaintStyle& paint, double degrees, const DRect& before,
                               const DRect& after);
    // How far outline and arrowheads reach beyond the points.
    static double OutlineExtent(const LineStyle& line, const ArrowStyle& arrow, bool open);
    // The curve in the tracking style of feedback (dc's raster operation as set by the caller).
    static void DrawTrackingCurve(CDC* dc, const DPoint* pts, int count, int n, bool closed);

private:
    void DrawCurve(CDC& dc, const PaintStyle& paint, int printing);

    LineStyle m_line;
    ArrowStyle m_arrow;
    PaintStyle m_paint;
    int m_bClosed = 0;
    int m_nSegments = 0;
};
