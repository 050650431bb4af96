#include "CodePartGeometry.h"

#include "model/CTxRectParts.h"
#include "platform/CDC.h"

#include <cmath>

namespace codepart {

double MirrorCorrectedAngle(double angle, int flags)
{
    double a = angle;
    if (flags & 1)
        a = NormalizeAngle(180.0 - a);
    if (flags & 2)
        a = NormalizeAngle(360.0 - a);
    return a;
}

void BoundingPolygon(const DRect& box, double angle, int flags, double margin, DPoint* out)
{
    DRect grown = box;
    if (margin != 0.0)
        grown.Inflate(margin, margin, margin, margin);
    RectToPolygon(grown.left, grown.top, grown.right, grown.bottom, out);
    if (angle == 0.0 && flags == 0)
        return;
    const double a = MirrorCorrectedAngle(angle, flags);
    if (a != 0.0) {
        const DPoint c = box.Center();
        RotatePoints(PartDegreesToRadians(a), c.x, c.y, out, 4);
    }
}

double RotatedAngle(double angle, int flags, double degrees)
{
    const int bits = flags & 3;
    if (bits == 1 || bits == 2) {
        const double m = bits == 1 ? 180.0 : 360.0;
        return NormalizeAngle(m - (NormalizeAngle(m - angle) + degrees));
    }
    return NormalizeAngle(angle + degrees);
}

void ToggleMirror(int& flags, double& angle, int bit)
{
    flags ^= bit;
    if (angle == 180.0 && (flags & 3) == 3) {
        flags &= ~3;
        angle = 0.0;
    }
}

int DragHandleMirrored(CTxRectParts& part, CTxEditSite* site, int handle, double dx, double dy,
                       double* sx, double* sy)
{
    const int flags = part.GetFlags();
    const int bits = flags & 3;
    int h = handle;
    if ((bits == 1 || bits == 2) && h >= 0 && h < 7)
        h = 6 - h;
    const double mdx = bits & 1 ? -dx : dx;
    const double mdy = bits & 2 ? -dy : dy;
    // The box is resized on its outline turned by the part's own angle.
    part.SetFlags(flags & ~3);
    const int changed = part.DragHandleReporting(site, h, mdx, mdy, sx, sy);
    part.SetFlags(flags);
    if (changed && bits) {
        DPoint* pts = part.GetDisplayPoints();
        for (int i = 0; i < part.GetPointCount(); ++i) {
            if (bits & 1)
                pts[i].x += dx;
            if (bits & 2)
                pts[i].y += dy;
        }
        part.CommitDisplayPoints(1);
    }
    return changed;
}

DPoint ContentTransform::Map(double x, double y) const
{
    if (flags & 1)
        x = 2.0 * centre.x - x;
    if (flags & 2)
        y = 2.0 * centre.y - y;
    DPoint p{x, y};
    if (radians != 0.0)
        RotatePoints(radians, centre.x, centre.y, &p, 1);
    return p;
}

ContentTransform MakeContentTransform(const DRect& box, double angle, int flags)
{
    ContentTransform t;
    t.centre = box.Center();
    t.flags = flags & 3;
    // The part as drawn unmirrored and turned, then mirrored about its centre: a mirror turns
    // the other way round.
    const int bits = flags & 3;
    t.radians = PartDegreesToRadians(bits == 1 || bits == 2 ? -angle : angle);
    return t;
}

void DrawTooSmallMark(CDC* dc, const DPoint* c)
{
    if (!dc || dc->IsPrinting())
        return;
    const int saved = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    dc->SelectStockObject(BLACK_PEN);
    POINT p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = POINT{LONG(c[i].x), LONG(c[i].y)};
    dc->MoveTo(p[0]);
    for (int i = 1; i <= 4; ++i)
        dc->LineTo(p[i % 4]);
    dc->MoveTo(p[0]);
    dc->LineTo(p[2]);
    dc->MoveTo(p[1]);
    dc->LineTo(p[3]);
    dc->RestoreDC(saved);
}

} // namespace codepart
