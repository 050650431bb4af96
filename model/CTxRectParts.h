// Base of every part whose geometry is a rectangle that may be turned and mirrored.
//
// Point 0 is the top-left and point 1 the bottom-right corner of the unturned rectangle; after
// every commit left <= right and top <= bottom. The display points are the two points turned by
// the angle (degrees) about the centre of their box. Mirror flags: bit 0 left-right, bit 1
// upside down.
//
// A rectangle just placed by a click is the seed: point 1 = point 0 + (1, -1) at angle 0; a
// handle drag of the seed resizes it from the clicked point.
#pragma once

#include "CTxParts.h"

class CTxRectParts : public CTxParts {
    QUORVI_DECLARE_SERIAL(CTxRectParts)

public:
    static constexpr int kMirrorHorizontal = 1;
    static constexpr int kMirrorVertical = 2;

    CTxRectParts();
    explicit CTxRectParts(const DRect& rect);
    CTxRectParts(const CTxRectParts& other);
    ~CTxRectParts() override;

    void Serialize(CArchive& ar) override;
    void ReleaseContents() override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void SetAngle(double degrees) override;
    void RestoreAspectRatio() override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int AddPoint(double x, double y) override;
    int RemoveLastPoint(int all) override;
    int GetHandleCount(CTxEditSite* site) override;
    DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index) override;
    int IsRotated() override;
    int IsNonRectangular() override;
    int UsesShapeHandles(CTxEditSite* site) override;
    double GetAngle() override;
    int GetFlags() override;
    DPoint* GetDisplayPoints() override;
    void UpdateDisplayPoints() override;
    void CommitDisplayPoints(int rebuild) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    void DrawScaleFeedback(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DrawHandleFeedback(CTxEditSite* site, int handle, double dx, double dy) override;
    void DrawRotateFeedback(CTxEditSite* site, double degrees) override;
    // The placeholder look of a rectangle part: the box filled with the current pen and brush,
    // its outline and the roof mark (c3 to the middle of the top side to c2).
    void Draw(CDC* dc, CTxEditSite* site) override;
    int DrawCreationOutline(CDC* dc, const DPoint* rubberBand) override;

    // The handle rule of DragHandle without the seed state, on a box given by its four corners
    // turned by angle: the fixed corner and the factors. false for a handle outside 0..7.
    static bool ComputeHandleScale(const DPoint* corners, double angle, int handle, double dx,
                                   double dy, DPoint& fixed, double& sx, double& sy);

    // The corners of the box grown by margin, always turned by the angle (no exact quarter
    // turns): the outline of the text-like and code parts.
    void GetOutlinePolygon(DPoint* out, double margin);

    // Scale and DragHandle that report the factors they applied (sx, sy may be null). Scale
    // reports the smaller factor on both axes when it scaled uniformly. DragHandle answers 0 when
    // it changed nothing (locked, handle out of range, a box without width or height on the
    // dragged axis) and reports 1, 1 then.
    void ScaleReporting(CTxEditSite* site, double sx, double sy, double cx, double cy,
                        double* appliedX, double* appliedY);
    int DragHandleReporting(CTxEditSite* site, int handle, double dx, double dy, double* appliedX,
                            double* appliedY);

    // The rectangle of the two points (unturned).
    DRect GetRect() const;
    // Sets the unturned rectangle (normalised) and rebuilds the display points.
    void SetRect(const DRect& rect);
    // Whether the part is the seed of a click: angle 0, point 1 = point 0 + (1, -1).
    bool IsSeed() const;
    void SetFlags(int flags) { m_wFlags = WORD(flags); }

protected:
    // Mirror-aware geometry shared by the code, numbering and frame parts: turns by degrees about
    // centre (the points' box centre without one), a part mirrored both ways at 180 degrees
    // becoming unmirrored at 0; toggles mirror bit 1 (left-right) or 2 (upside down); sets the
    // box to w x h from its first corner, keeping the left-top of the outline where it was.
    void RotateMirrorAware(double degrees, const DPoint* centre);
    void ToggleMirrorBit(int bit);
    void ResizeKeepingOutlineCorner(double w, double h);
    void FreeDisplayPoints() { m_display.clear(); }

    std::vector<DPoint> m_display;
    double m_dAngle = 0.0;
    WORD m_wFlags = 0;
};
