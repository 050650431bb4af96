// The free shape of straight segments: an open polyline with arrowheads, or a closed filled
// polygon, through its points (no angle). Its points are edited one by one; while it is created
// each click may add a point (the click-drawing flag).
//
// Stored form: the CTxParts record, LineStyle, ArrowStyle, PaintStyle (the 116-byte form in
// documents up to version 0x400), DWORD closed flag, DWORD click-drawing flag. The sub-polygon
// fields are not stored.
#pragma once

#include "CTxParts.h"

#include "graphics/DrawStyles.h"

#include <vector>

class CTxPolyParts : public CTxParts {
    QUORVI_DECLARE_SERIAL(CTxPolyParts)

public:
    CTxPolyParts();
    CTxPolyParts(const CTxPolyParts& other);
    ~CTxPolyParts() override;

    void Serialize(CArchive& ar) override;
    void ReleaseContents() override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    void CycleVariant() override;
    int AddsPointsWhileDrawing() override;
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

    // Replaces the points by integer points. Without counts: n points. With counts (n entries):
    // the counts are copied, their sum is the point count and n the sub-polygon count.
    virtual void SetPolyPoints(const POINT* pts, int n, const int* counts);

    int IsClosed() const { return m_bClosed; }
    void SetClosed(int closed) { m_bClosed = closed; }
    void SetClickDrawing(int on) { m_bClickDrawing = on; }
    int GetSubPolygonCount() const { return m_nSubCount; }
    LineStyle& GetLineStyle() { return m_line; }
    ArrowStyle& GetArrowStyle() { return m_arrow; }
    PaintStyle& GetPaintStyle() { return m_paint; }

private:
    // Closed polygon when closed with more than 2 points, else the open polyline.
    void DrawShape(CDC& dc, const DPoint* pts, int count, const PaintStyle* paint, int printing,
                   bool tracking);

    LineStyle m_line;
    ArrowStyle m_arrow;
    PaintStyle m_paint;
    int m_bClosed = 0;
    int m_bClickDrawing = 0;
    int m_nSubMode = 0;
    int m_nSubCount = 0;
    std::vector<int> m_subCounts;
};
