#include "MirrorGeometry.h"

#include "CTxParts.h"
#include "CTxRectParts.h"

#include <cmath>

namespace mirror {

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

int MapHandleForMirror(int handle, double& dx, double& dy, double angle, int flags)
{
    const int bits = flags & 3;
    const bool one = bits == 1 || bits == 2;
    int h = handle;
    if (one) {
        h = 6 - handle;
        if (h < 0)
            h = 14 - handle;
    }
    double a = angle;
    if (bits & 1)
        a = NormalizeAngle(180.0 - a);
    if (bits & 2)
        a = NormalizeAngle(360.0 - a);
    if (a != 0.0) {
        DPoint d{dx, dy};
        RotatePoints(PartDegreesToRadians(-a), 0.0, 0.0, &d, 1);
        dx = d.x;
        dy = d.y;
    }
    if (one)
        dy = -dy;
    return h;
}

int DragHandleMirrored(CTxRectParts& part, CTxEditSite* site, int handle, double dx, double dy,
                       double* sx, double* sy)
{
    const int flags = part.GetFlags();
    const int bits = flags & 3;
    // The same handle as MapHandleForMirror gives; the offset is mirrored along each mirrored
    // axis and turned by the part's own angle in the resize below, which comes to the same.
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

} // namespace mirror
