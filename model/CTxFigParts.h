// The closed-shape part: rectangle (kind 0), rounded rectangle (1), regular polygon or star (2),
// ellipse (3), and the fan shapes pie (4), chord (5) and arc (6), all drawn from the unturned box
// of the rectangle part at its angle. Any other kind draws nothing.
//
// Stored form: the rectangle record, LineStyle, ArrowStyle, PaintStyle (the 116-byte form in
// documents up to version 0x400), FigureShape, kind (32-bit). The creation-click counter is
// neither stored nor copied.
#pragma once

#include "CTxRectParts.h"
#include "FigureShape.h"

#include "graphics/DrawStyles.h"

#include <vector>

class CFDC;

class CTxFigParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxFigParts)

public:
    enum Kind {
        kRect = 0,
        kRoundRect = 1,
        kPolygon = 2,
        kEllipse = 3,
        kPie = 4,
        kChord = 5,
        kArc = 6
    };

    CTxFigParts();
    CTxFigParts(const CTxFigParts& other);
    ~CTxFigParts() override;

    void Serialize(CArchive& ar) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void RestoreAspectRatio() override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int AddPoint(double x, double y) override;
    void CycleVariant() override;
    int GetHandleCount(CTxEditSite* site) override;
    DPoint& GetHandlePoint(DPoint& out, CTxEditSite* site, int index) override;
    DPoint& GetOppositeHandle(DPoint& out, CTxEditSite* site, int index) override;
    // Fan kinds: advances the creation clicks (0, 1, 2, 0) and answers whether more follow.
    int NeedsCreationClick() override;
    int HasRoundingHandle() override;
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

    // Draws the outline of the kind with the context's loaded styles; centre null: the box's.
    void BuildOutline(CFDC& dc, double left, double top, double right, double bottom, double angle,
                      const DPoint* centre);
    // The vertices of the polygon or star kind in the box, turned by angle about the centre.
    std::vector<DPoint> BuildPolygonPoints(double left, double top, double right, double bottom,
                                           double angle, const DPoint* centre) const;
    // A fan direction from a page point: (point - box centre) scaled to length 1000.
    DPoint PointToRadial(const DPoint& p) const;
    DPoint GetRoundingHandlePoint() const;
    // The index of the rounding handle for the site (8 or 4).
    int RoundingHandleIndex(CTxEditSite* site);

    int GetKind() const { return m_nKind; }
    void SetKind(int kind) { m_nKind = kind; }
    int GetCreationClicks() const { return m_nClicks; }
    FigureShape& GetShape() { return m_shape; }
    LineStyle& GetLineStyle() { return m_line; }
    ArrowStyle& GetArrowStyle() { return m_arrow; }
    PaintStyle& GetPaintStyle() { return m_paint; }

private:
    bool IsFan() const { return m_nKind >= kPie && m_nKind <= kArc; }
    void DragRounding(double dx, double dy);
    // Toggles a mirror flag; both flags at exactly 180 degrees become no flags at 0.
    void ToggleMirror(int bit);
    // The outline of this part's (or a working copy's) box in the tracking style.
    void DrawTrackingOutline(CDC* dc, CTxFigParts& shape, double angle);

    LineStyle m_line;
    ArrowStyle m_arrow;
    PaintStyle m_paint;
    FigureShape m_shape;
    int m_nKind = kRoundRect;
    int m_nClicks = 0;
};
