/*
 * Turns a flat outline into a solid body and paints its walls, with or without the front face.
 * Setup fixes settings and boxes, Init takes the counts, and Project drops repeated points,
 * rewrites those counts and returns the front points followed by the back points. The later steps
 * index that array through the rewritten counts, so they must follow Project. For drawing, a 3D
 * point passes through Perspective and then ToDevice, which adds the box centre, the body offset
 * and the mirroring. Extrude only measures and keeps the offset it finds, while DrawExtruded and
 * DrawPreview draw with the state left by an earlier Setup.
 */
#include "CText3D.h"

#include "CArtShared.h"
#include "graphics/CGlyphOutline.h"
#include "graphics/CTxFDC.h"
#include "graphics/FDCMath.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNCREATE(CText3D, CObject)

namespace {

constexpr double kBackScale = 0.8;
// DrawFaces also makes this many brushes and picks one by shade - 1, so shades must stay within 1
// to kStrips.
constexpr int kStrips = 6;

POINT RoundPoint(const DPoint& p)
{
    return {CArtShared::RoundHalfAway(p.x), CArtShared::RoundHalfAway(p.y)};
}

// s = 0 gives the first point, s = 1 the second; the walls pass the back point first.
Point3D Lerp(const Point3D& b, const Point3D& f, double s)
{
    return {b.x + s * (f.x - b.x), b.y + s * (f.y - b.y), b.z + s * (f.z - b.z)};
}

} // namespace

void CText3D::Setup(const ArtTextSettings& settings, double left, double top, double width,
                    double height, const DPoint* mirrorSize, const DPoint* bodyOffset)
{
    // The angle and the mirror flags are not part of this call; they are public fields that keep
    // their values until the caller changes them.
    m_settings = settings;
    m_box = {left, top, left + width, top + height};
    m_offset = bodyOffset ? *bodyOffset : DPoint{};
    m_mirrorBox = mirrorSize ? DRect{left, top, left + mirrorSize->x, top + mirrorSize->y} : m_box;
}

bool CText3D::Init(int n, const int* contourSizes, int contourCount)
{
    m_dViewer = kViewerDistance;
    // Cleared before the checks, so a refused outline leaves an empty state instead of the
    // previous one.
    m_nPoints = 0;
    m_contours.clear();
    // No points is a valid empty outline and gives true; points without any contour give false.
    if (n <= 0 || contourCount <= 0)
        return n <= 0;
    if (contourCount > kMaxContours || n > kMaxPoints || !contourSizes)
        return false;
    // The wide type keeps the sum of up to 300 int sizes from overflowing before it is compared
    // with n.
    long long total = 0;
    for (int i = 0; i < contourCount; ++i) {
        if (contourSizes[i] < 0)
            return false;
        total += contourSizes[i];
    }
    if (total != n)
        return false;
    m_nPoints = n;
    m_contours.assign(contourSizes, contourSizes + contourCount);
    return true;
}

// The matrix turns about X first, then Y, then Z. With both rotations 0 and an angle of 90, (1, 0,
// 0) goes to (0, -1, 0), which is upwards where y grows downwards.
void CText3D::BuildTransform()
{
    const double a = m_settings.rotateX * std::numbers::pi / 180.0;
    const double b = m_settings.rotateY * std::numbers::pi / 180.0;
    const double g = m_dAngle * std::numbers::pi / 180.0;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const double sg = std::sin(g), cg = std::cos(g);
    m_m[0][0] = cg * cb;
    m_m[0][1] = sa * cg * sb + ca * sg;
    m_m[0][2] = sa * sg - ca * cg * sb;
    m_m[1][0] = -sg * cb;
    m_m[1][1] = ca * cg - sa * sg * sb;
    m_m[1][2] = ca * sg * sb + sa * cg;
    m_m[2][0] = sb;
    m_m[2][1] = -sa * cb;
    m_m[2][2] = ca * cb;
}

Point3D CText3D::Transform(const Point3D& p) const
{
    return {m_m[0][0] * p.x + m_m[0][1] * p.y + m_m[0][2] * p.z,
            m_m[1][0] * p.x + m_m[1][1] * p.y + m_m[1][2] * p.z,
            m_m[2][0] * p.x + m_m[2][1] * p.y + m_m[2][2] * p.z};
}

std::vector<Point3D> CText3D::Project(const DPoint* pts, bool preview)
{
    BuildTransform();
    std::vector<DPoint> kept;
    kept.reserve(std::size_t(m_nPoints));
    int start = 0;
    // The sizes are changed in place, so Init must run again before the same source points are
    // projected a second time.
    for (int& size : m_contours) {
        int count = 0;
        for (int i = 0; i < size; ++i) {
            const DPoint& p = pts[start + i];
            // Of a run of equal points the last is kept: A A B B becomes A B. The last point is
            // not compared with the first, so a contour that ends on its starting point keeps that
            // closing point, which BuildSideFaces needs for the final wall.
            if (i + 1 < size && p == pts[start + i + 1])
                continue;
            kept.push_back(p);
            ++count;
        }
        start += size;
        size = count;
    }
    m_nPoints = int(kept.size());
    const double cx = (m_box.left + m_box.right) / 2, cy = (m_box.top + m_box.bottom) / 2;
    // Half the depth goes to each side of z = 0, so the body turns about its middle and not about
    // its front face.
    const double half = m_settings.depthMm / 2;
    std::vector<Point3D> body(kept.size() * 2);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        double x, y;
        if (preview) {
            x = kept[i].x - m_box.Width() / 2;
            // The preview's y counts from the bottom edge of the box: with a height of 40, y = -40
            // becomes -20 and y = 0 becomes 20.
            y = kept[i].y + m_box.Height() / 2;
        } else {
            x = kept[i].x - cx;
            y = kept[i].y - cy;
        }
        body[i] = Transform({x, y, -half});
        // The back copy shrinks towards the box centre, because x and y are already relative to
        // it.
        body[kept.size() + i] = Transform({kBackScale * x, kBackScale * y, half});
    }
    return body;
}

// Scales by distance from the viewer: a larger z is farther away and smaller, and z = 65536 halves
// the point. The test for 0 avoids a division by zero in the viewer's own plane.
DPoint CText3D::Perspective(const Point3D& p) const
{
    const double d = m_dViewer + p.z;
    const double k = d == 0.0 ? 1.0 : m_dViewer / d;
    return {k * p.x, k * p.y};
}

DPoint CText3D::ToDevice(DPoint p) const
{
    p.x += (m_box.left + m_box.right) / 2 + m_offset.x;
    p.y += (m_box.top + m_box.bottom) / 2 + m_offset.y;
    // Mirroring comes after the offset, so the offset is mirrored too. In a mirror box from 10 to
    // 30, x = 12 becomes 28.
    if (m_wFlags & 1)
        p.x = (m_mirrorBox.left + m_mirrorBox.right) - p.x;
    if (m_wFlags & 2)
        p.y = (m_mirrorBox.top + m_mirrorBox.bottom) - p.y;
    return p;
}

DPoint CText3D::Extrude(const ArtTextSettings& settings, double left, double top, DPoint& size,
                        const DPoint* pts, int n, const int* contourSizes, int contourCount)
{
    // Runs before the outline is checked, so even a failed call replaces the settings and box,
    // clears the offset and sets the mirror box to the body box.
    Setup(settings, left, top, size.x, size.y);
    if (n <= 0 || !pts || !Init(n, contourSizes, contourCount))
        return {};
    // The projected body lives in a buffer of its own: the caller's array holds only n points.
    const std::vector<Point3D> body = Project(pts, false);
    const double cx = (m_box.left + m_box.right) / 2, cy = (m_box.top + m_box.bottom) / 2;
    DRect bounds;
    bool first = true;
    for (const Point3D& q : body) {
        DPoint p = Perspective(q);
        // Only the box centre is added here, not ToDevice's offset and mirroring, since the offset
        // is what these bounds are to yield.
        p.x += cx;
        p.y += cy;
        if (first) {
            bounds = {p.x, p.y, p.x, p.y};
            first = false;
        } else {
            bounds.left = std::min(bounds.left, p.x);
            bounds.top = std::min(bounds.top, p.y);
            bounds.right = std::max(bounds.right, p.x);
            bounds.bottom = std::max(bounds.bottom, p.y);
        }
    }
    if (first)
        return {};
    size = {bounds.Width(), bounds.Height()};
    // Kept for later drawing as well as returned. With left = 10 and bounds starting at 4, the
    // offset is 6.
    m_offset = {left - bounds.left, top - bounds.top};
    return m_offset;
}

// Relies on the layout and counts left by Project: the back point of front point a is at n + a. A
// contour of 5 points gives 4 walls of 6 strips, so 24 quads.
std::vector<SideQuad> CText3D::BuildSideFaces(const std::vector<Point3D>& body) const
{
    std::vector<SideQuad> quads;
    const std::size_t n = std::size_t(m_nPoints);
    std::size_t start = 0;
    for (int size : m_contours) {
        // No wall joins the last point to the first; a contour is closed only if it repeats its
        // starting point.
        for (int i = 0; i + 1 < size; ++i) {
            const std::size_t a = start + std::size_t(i), b = a + 1;
            const Point3D &fa = body[a], &fb = body[b], &ba = body[n + a], &bb = body[n + b];
            for (int j = 0; j < kStrips; ++j) {
                const double s0 = double(j) / kStrips, s1 = double(j + 1) / kStrips;
                // The strips are cut in 3D, before perspective. The corners run around the strip,
                // back edge then front edge reversed, so that the polygon does not cross itself.
                const Point3D c[4] = {Lerp(ba, fa, s0), Lerp(bb, fb, s0), Lerp(bb, fb, s1),
                                      Lerp(ba, fa, s1)};
                SideQuad q;
                q.depth = (c[0].z + c[1].z + c[2].z + c[3].z) / 4;
                // Strip 0 lies at the back and gets shade 6, strip 5 touches the front and gets
                // shade 1.
                q.shade = kStrips - j;
                for (int k = 0; k < 4; ++k)
                    q.corners[k] = ToDevice(Perspective(c[k]));
                quads.push_back(q);
            }
        }
        start += std::size_t(size);
    }
    return quads;
}

COLORREF CText3D::ShadeColor(COLORREF side, int shade)
{
    auto channel = [&](int shift) {
        const int c = int((side >> shift) & 0xFF);
        // The division is on integers, so the result never drops below 0 and cannot disturb the
        // neighbouring channel: 255 at shade 6 gives 255 - 6 * 42 = 3. A channel below 6 is not
        // darkened at all.
        return COLORREF(c - shade * (c / 6)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

void CText3D::DrawFaces(CDC& dc, const std::vector<DPoint>& front, std::vector<SideQuad>& quads,
                        bool withFront) const
{
    // Nearer strips must paint over farther ones, and a larger z is farther. The stable sort keeps
    // strips of equal depth in building order. The caller's vector is reordered.
    std::stable_sort(quads.begin(), quads.end(),
                     [](const SideQuad& a, const SideQuad& b) { return a.depth > b.depth; });
    CBrush brushes[kStrips];
    for (int s = 1; s <= kStrips; ++s)
        brushes[s - 1].CreateSolidBrush(ShadeColor(m_settings.sideColor, s));
    CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
    CBrush* oldBrush = dc.GetCurrentBrush();
    for (const SideQuad& q : quads) {
        const POINT p[4] = {RoundPoint(q.corners[0]), RoundPoint(q.corners[1]),
                            RoundPoint(q.corners[2]), RoundPoint(q.corners[3])};
        dc.SelectObject(&brushes[q.shade - 1]);
        dc.Polygon(p, 4);
    }
    // The old brush goes back before the local brushes are destroyed, as GDI cannot properly
    // delete an object that is still selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    if (!withFront || front.empty())
        return;
    LineStyle line;
    PaintStyle paint;
    CArtShared(0.0).ToStyles(&line, &paint, m_settings, 0);
    CTxFDC fdc(dc.GetSafeHdc());
    fdc.SetStyle(&line, nullptr, &paint);
    if (m_contours.size() == 1)
        fdc.DrawPolygon(front.data(), int(front.size()), m_dAngle);
    else
        fdc.DrawPolyPolygon(front.data(), m_contours.data(), int(m_contours.size()), m_dAngle);
}

int CText3D::DrawExtruded(CDC& dc, DPoint* pts, int& n, int* contourSizes, int& contourCount)
{
    if (!pts || !Init(n, contourSizes, contourCount))
        return 0;
    const std::vector<Point3D> body = Project(pts, false);
    std::vector<SideQuad> quads = BuildSideFaces(body);
    DrawFaces(dc, {}, quads, false);
    // Writing back over pts fits, because Project can only lower the number of points and never
    // changes the number of contours.
    for (int i = 0; i < m_nPoints; ++i)
        pts[i] = ToDevice(Perspective(body[std::size_t(i)]));
    n = m_nPoints;
    contourCount = int(m_contours.size());
    std::copy(m_contours.begin(), m_contours.end(), contourSizes);
    return 1;
}

bool CText3D::GetTextOutlines(CDC& dc, double scale, const ArtTextSettings& s,
                              std::vector<DPoint>& pts, std::vector<int>& contourSizes) const
{
    pts.clear();
    contourSizes.clear();
    CArtShared shared(scale);
    CFont font;
    if (!shared.CreateFont(font, s, 0.0))
        return false;
    CFont* old = dc.SelectObject(&font);
    bool ok = true;
    const int bytes = std::min<int>(s.textBytes, ArtTextSettings::kMaxTextBytes);
    const int chars = std::min<int>(s.charCount, ArtTextSettings::kMaxTextBytes);
    double pen = 0.0;
    std::vector<DPoint> logical;
    int index = 0;
    // i counts characters and picks the advance, index walks the bytes of the text; the loop ends
    // at whichever limit comes first.
    for (int i = 0; i < chars && ok && index < bytes; ++i, ++index) {
        const UINT code = CArtShared::NextCharCode(s.text, bytes, index);
        CGlyphOutline glyph;
        const GlyphContour* contour = nullptr;
        const int count = glyph.GetOutline(dc, code, &contour);
        // Tested before any contour of the glyph is added, so the list never exceeds the limit.
        if (int(contourSizes.size()) + count > kMaxContours) {
            ok = false;
            break;
        }
        for (int c = 0; c < count && ok; ++c, contour = contour->Next()) {
            logical.resize(contour->count);
            CGlyphOutline::ToLogicalPointsF(dc, *contour, logical.data(), pen, 0.0);
            // One contour gets at most 5000 points, and less near the total limit: with 98,000
            // stored, 2000 remain.
            const int room = std::min<int>(5000, kMaxPoints - int(pts.size()));
            if (room <= 0) {
                ok = false;
                break;
            }
            const std::size_t at = pts.size();
            // Grown to the full room so that the flattening can write in place, then cut back to
            // the points it delivered.
            pts.resize(at + std::size_t(room));
            const int got =
                FlattenBezier(logical.data(), int(logical.size()), pts.data() + at, room, 512);
            pts.resize(at + std::size_t(std::max(got, 0)));
            // An empty contour is recorded with size 0, so the sizes still add up to the point
            // count that Init checks.
            contourSizes.push_back(std::max(got, 0));
        }
        pen += s.advances[i];
    }
    // Failures inside the loop break out instead of returning, so that the old font is restored
    // before the local one is destroyed. After a failure the two lists can hold a partial outline.
    dc.SelectObject(old);
    return ok;
}

void CText3D::DrawWireframe(CDC& dc, const std::vector<Point3D>& body) const
{
    const std::size_t n = std::size_t(m_nPoints);
    std::vector<POINT> p(body.size());
    for (std::size_t i = 0; i < body.size(); ++i)
        p[i] = RoundPoint(ToDevice(Perspective(body[i])));
    LineStyle line;
    CTxFDC::InitStyles(&line, nullptr, nullptr);
    CPen pen;
    // Width 0 gives a line one pixel wide whatever the mapping of the context.
    pen.CreatePen(PS_SOLID, 0, line.color);
    CPen* old = dc.SelectObject(&pen);
    std::size_t start = 0;
    for (int size : m_contours) {
        for (int i = 0; i < size; ++i) {
            const std::size_t a = start + std::size_t(i);
            if (i + 1 < size) {
                dc.MoveTo(p[a]);
                dc.LineTo(p[a + 1]);
                dc.MoveTo(p[n + a]);
                dc.LineTo(p[n + a + 1]);
            }
            // Every point is joined to its back point, the last one included, which has no
            // following edge.
            dc.MoveTo(p[a]);
            dc.LineTo(p[n + a]);
        }
        start += std::size_t(size);
    }
    dc.SelectObject(old);
}

int CText3D::DrawPreview(CDC& dc, double scale, const ArtTextSettings& settings, bool dragging)
{
    std::vector<DPoint> pts;
    std::vector<int> sizes;
    // Drops the previous outline first, so that a failure to get the text leaves no old counts
    // behind.
    Init(0, nullptr, 0);
    // Every point and its back point live in buffers sized for the whole outline.
    if (!GetTextOutlines(dc, scale, settings, pts, sizes))
        return 0;
    // An outline without points passes, and the preview then returns 1 having drawn nothing.
    if (!Init(int(pts.size()), sizes.data(), int(sizes.size())))
        return 0;
    const std::vector<Point3D> body = Project(pts.data(), true);
    // The wire frame needs neither sorting nor filled strips, which keeps the work small during a
    // drag.
    if (dragging) {
        DrawWireframe(dc, body);
        return 1;
    }
    std::vector<SideQuad> quads = BuildSideFaces(body);
    std::vector<DPoint> front(static_cast<std::size_t>(m_nPoints));
    for (int i = 0; i < m_nPoints; ++i)
        front[std::size_t(i)] = ToDevice(Perspective(body[std::size_t(i)]));
    DrawFaces(dc, front, quads, true);
    return 1;
}
