// The straight-line part: one segment from point 0 (start) to point 1 (end), drawn with a line
// style and optional arrowheads. It derives from the rectangle part but never turns: its points
// are the end points themselves, its angle stays 0, and rotating it moves the end points.
//
// Stored form: the rectangle record (two points, angle 0.0, flags), LineStyle, ArrowStyle.
#pragma once

#include "CTxRectParts.h"

#include "graphics/DrawStyles.h"

class CTxLineParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxLineParts)

public:
    CTxLineParts();
    CTxLineParts(const CTxLineParts& other);
    ~CTxLineParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    // Turns the segment about its box centre so that its direction is the given angle.
    void SetAngle(double degrees) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int AddPoint(double x, double y) override;
    int GetHandleCount(CTxEditSite* site) override;
    DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index) override;
    int IsLine() override;
    int IsRotated() override;
    void Invalidate(CTxEditSite* site, int erase) override;
    void DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy) override;
    void DrawRotateFeedback(CTxEditSite* site, double degrees) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    int DrawCreationOutline(CDC* dc, const DPoint* rubberBand) override;
    int UsesShapeHandles(CTxEditSite* site) override;
    // The direction of the segment in degrees, 0 up to 360.
    double GetAngle() override;
    DPoint* GetDisplayPoints() override;
    void UpdateDisplayPoints() override;
    void CommitDisplayPoints(int rebuild) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    // A rectangle 1.5 handle sizes around the segment, turned with it.
    int CreateRegion(QRegion& region, CTxEditSite* site, int device) override;
    void GetOutlineBounds(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    LineStyle& GetLineStyle() { return m_line; }
    ArrowStyle& GetArrowStyle() { return m_arrow; }

private:
    void DrawShape(CDC& dc);

    LineStyle m_line;
    ArrowStyle m_arrow;
};
