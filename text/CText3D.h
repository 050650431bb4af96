// The extrusion of an art text: its flat outline becomes the front face of a body, a copy
// reduced to 0.8 is pushed back by the depth, both are turned about the X and Y axes (and about
// Z by the part's angle) and projected, and the walls between them are drawn as quadrilaterals
// in six shades of the side colour, farthest first.
#pragma once

#include "ArtTextSettings.h"
#include "graphics/CObject.h"
#include "graphics/Geometry.h"

#include <vector>

class CDC;

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// One strip of a side wall: four corners (drawing coordinates), the mean z of its 3D corners
// and its shade (1 next to the front face .. 6 at the back).
struct SideQuad {
    DPoint corners[4];
    double depth = 0.0;
    int shade = 1;
};

class CText3D : public CObject {
    DECLARE_DYNCREATE(CText3D)

public:
    static constexpr int kMaxContours = 300;
    static constexpr int kMaxPoints = 100000;
    static constexpr double kViewerDistance = 65536.0;

    CText3D() = default;

    // Copies the settings; the box is (left, top, left + width, top + height). The body offset is
    // the given one or (0, 0); mirroring happens about the centre of (left, top) + mirrorSize,
    // or of the box when none is given.
    void Setup(const ArtTextSettings& settings, double left, double top, double width,
               double height, const DPoint* mirrorSize = nullptr,
               const DPoint* bodyOffset = nullptr);
    // The outline's total point count and its contour sizes. false (and no outline kept) when
    // there are more than 300 contours, more than 100,000 points, or the sizes do not add up.
    bool Init(int n, const int* contourSizes, int contourCount);
    // The counts as they stand after projection (repeated points removed).
    int GetPointCount() const { return m_nPoints; }
    const std::vector<int>& GetContourSizes() const { return m_contours; }

    // The size and body offset of the extruded outline: the outline is placed in the box
    // (left, top, size), projected, and size becomes the extent of the body; the offset that
    // moves the body's bounds onto (left, top) is returned. The caller's points are only read.
    // Size stays as it was when the outline cannot be taken.
    DPoint Extrude(const ArtTextSettings& settings, double left, double top, DPoint& size,
                   const DPoint* pts, int n, const int* contourSizes, int contourCount);
    // Draws the side walls of the outline (set up before). The projected front outline (n points
    // or fewer, repeated points removed) is written back over pts, with n, the contour sizes and
    // the contour count, so that the caller can draw the front face on top. 0 when the outline
    // cannot be taken.
    int DrawExtruded(CDC& dc, DPoint* pts, int& n, int* contourSizes, int& contourCount);
    // The preview of the 3D page: the text of the settings in its own font at the given scale,
    // placed in the box of Setup; while dragging as a wire frame, else shaded with its front
    // face. 0 when the font or the outline cannot be had.
    int DrawPreview(CDC& dc, double scale, const ArtTextSettings& settings, bool dragging);

    // ---- Steps (open for the engines and for checks) ------------------------------------------
    // Front points 0..n-1 then back points n..2n-1 of the outline; repeated points inside a
    // contour are dropped first (the counts are updated). preview: box-relative as the preview
    // places its text.
    std::vector<Point3D> Project(const DPoint* pts, bool preview);
    Point3D Transform(const Point3D& p) const;
    DPoint Perspective(const Point3D& p) const;
    DPoint ToDevice(DPoint p) const;
    std::vector<SideQuad> BuildSideFaces(const std::vector<Point3D>& body) const;
    // The brush colour of a shade: each of red, green and blue c becomes c - shade * (c / 6).
    static COLORREF ShadeColor(COLORREF side, int shade);
    // Draws the quads farthest first without a pen; with front, the front points with the
    // outline and fill of the settings.
    void DrawFaces(CDC& dc, const std::vector<DPoint>& front, std::vector<SideQuad>& quads,
                   bool withFront) const;
    // The text's outline as line points (one contour after another), in its own font at the
    // scale. false on more than 300 contours or 100,000 points, or without a font.
    bool GetTextOutlines(CDC& dc, double scale, const ArtTextSettings& settings,
                         std::vector<DPoint>& pts, std::vector<int>& contourSizes) const;

    double m_dAngle = 0.0; // the part's angle in degrees
    WORD m_wFlags = 0;     // bit 0 mirrored left-right, bit 1 upside down

private:
    void BuildTransform();
    void DrawWireframe(CDC& dc, const std::vector<Point3D>& body) const;

    ArtTextSettings m_settings;
    DRect m_box;
    DPoint m_offset;
    DRect m_mirrorBox;
    double m_dViewer = kViewerDistance;
    int m_nPoints = 0;
    std::vector<int> m_contours;
    double m_m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
