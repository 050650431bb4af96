/*
 * Sets characters along one of ten curves, chosen by the shape index, and draws them as rotated
 * outlines. MakeCurve() turns the extents in the settings into an arc, circle, line or Bezier
 * curve held in members. Place() spreads the characters over that curve for both Layout() and
 * Draw(); Layout() stores the offset that Draw() adds to its origin, so it must be current before
 * drawing. Scale() stretches the stored curve and not the extents, which is why UpdateLayout()
 * rebuilds it only for a new shape. Coordinates have y growing downwards, while angles run
 * counter-clockwise.
 */
#include "CTypeAlign.h"

#include "ArtCurveMath.h"
#include "CArtShared.h"
#include "CArtTextRenderer.h"
#include "CText3D.h"
#include "graphics/CArchive.h"
#include "graphics/CGlyphOutline.h"
#include "platform/CDC.h"
#include "platform/CFont.h"

#include <algorithm>
#include <cmath>
#include <numbers>

IMPLEMENT_DYNCREATE(CTypeAlign, CObject)

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = 0.017453292519943295;
constexpr double kQuarterDegree = 0.004363323129985824;

// Point at polar angle theta, relative to the centre, of an ellipse with half axes a and b. Theta
// is the real direction of the point, not the ellipse parameter, so it can be mixed with angles
// from GetVectorAngle(). Both axes must be non-zero. Theta 0 gives (a, 0), a quarter turn gives
// (0, -b), the top on screen.
DPoint EllipsePoint(double a, double b, double theta)
{
    const double s = std::sin(theta), c = std::cos(theta);
    const double k = std::sqrt(s * s / (b * b) + c * c / (a * a));
    return {c / k, -s / k};
}

double Distance(const DPoint& p, const DPoint& q)
{
    return std::hypot(q.x - p.x, q.y - p.y);
}

// The first box is taken as it is; uniting it with an empty rectangle would pull the origin into
// the bounds.
void Widen(DRect& r, const DRect& b, bool& have)
{
    if (!have) {
        r = b;
        have = true;
        return;
    }
    r.left = std::min(r.left, b.left);
    r.top = std::min(r.top, b.top);
    r.right = std::max(r.right, b.right);
    r.bottom = std::max(r.bottom, b.bottom);
}

double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// Starts afresh: the curve is rebuilt from the extents even if the shape is the same, which
// discards any stretching by Scale().
void CTypeAlign::ResetLayout(CDC& dc, const ArtTextSettings& settings, double scale)
{
    m_dScale = scale;
    m_settings = settings;
    MakeCurve();
    Layout(dc);
}

void CTypeAlign::UpdateLayout(CDC& dc, const ArtTextSettings& settings)
{
    m_settings = settings;
    // With the same shape the curve stays as it is, including what Scale(), CopyFrom() or
    // Serialize() put there. New extents alone therefore do not change it.
    if (m_settings.shapeIndex != m_nCurveShape)
        MakeCurve();
    Layout(dc);
}

void CTypeAlign::MakeCurve()
{
    const double W = m_settings.extentCx, H = m_settings.extentCy;
    const bool hz = m_settings.horizontal != 0;
    // The arcs of shapes 0 and 1 run from this angle to its mirror image about the vertical, which
    // is 2 radians. With a radius of half the extent their length equals the extent: W 1000 gives
    // r 500 and 2 * 500 = 1000.
    const double a0 = kPi / 2 - 1.0;
    auto arc = [&](double r, BYTE clockwise, DRect box, DPoint start, DPoint end) {
        (void)r;
        m_wCurveForm = 0;
        m_bClockwise = clockwise;
        m_arcBox = box;
        m_arcStart = start;
        m_arcEnd = end;
    };
    auto circle = [&](BYTE clockwise, DRect box, DPoint at) {
        m_wCurveForm = 1;
        m_bClockwise = clockwise;
        m_arcBox = box;
        m_arcStart = m_arcEnd = at;
    };
    auto line = [&](DPoint s, DPoint e) {
        m_wCurveForm = 2;
        m_bClockwise = 0;
        m_lineStart = s;
        m_lineEnd = e;
    };
    auto bezier = [&](DPoint p0, DPoint p1, DPoint p2, DPoint p3) {
        m_wCurveForm = 3;
        m_bClockwise = 0;
        m_bezier[0] = p0;
        m_bezier[1] = p1;
        m_bezier[2] = p2;
        m_bezier[3] = p3;
    };
    switch (m_settings.shapeIndex) {
    // Upper part of a circle lying below the extents. Start is the right end and end the left one,
    // because CurveLength() measures counter-clockwise; the clockwise flag makes the characters
    // begin at the end point and so read from left to right.
    case 0: {
        const double r = (hz ? W : H) / 2, c = r * std::cos(a0), s = r * std::sin(a0);
        if (hz)
            arc(r, 1, {0, H, W, W + H}, {r + c, H + r - s}, {r - c, H + r - s});
        else
            arc(r, 1, {-H, 0, 0, H}, {s - r, r + c}, {s - r, r - c});
        break;
    }
    // Lower part of a circle, touching y = H at its lowest point for horizontal text.
    // Counter-clockwise is already the reading direction here, so the characters begin at the
    // start point.
    case 1: {
        const double r = (hz ? W : H) / 2, c = r * std::cos(a0), s = r * std::sin(a0);
        if (hz)
            arc(r, 0, {0, H - W, W, H}, {r - c, H - r + s}, {r + c, H - r + s});
        else
            arc(r, 0, {0, 0, H, H}, {r - s, r - c}, {r - s, r + c});
        break;
    }
    case 2: {
        // The factor is 1 / (2 pi), so the circumference equals the extent along the text.
        const double R = (hz ? W : H) * 0.15915494309189535;
        if (hz)
            circle(1, {W / 2 - R, H, W / 2 + R, H + 2 * R}, {W / 2, H + 2 * R});
        else
            circle(1, {-2 * R, H / 2 - R, 0, H / 2 + R}, {-2 * R, H / 2});
        break;
    }
    case 3: {
        // The factor is 1 / pi, which makes the circumference 2 * (W + H), the perimeter of the
        // extents. W 300 and H 14 give a radius of about 100 and a circumference of 628.
        const double d = (W + H) * 0.3183098861837907;
        if (hz)
            circle(0, {W / 2 - d, H - 2 * d, W / 2 + d, H}, {W / 2, H - 2 * d});
        else
            circle(0, {0, H / 2 - d, 2 * d, H / 2 + d}, {2 * d, H / 2});
        break;
    }
    case 4:
        if (hz)
            line({0, H}, {W, H});
        else
            line({0, 0}, {0, H});
        break;
    // The control points are proportional to the extent along the text only, so the arch keeps its
    // form whatever the other extent is.
    case 5:
        if (hz)
            bezier({0.0665 * W, H + 0.5 * W}, {0.4315 * W, H + 0.5 * W - 0.342 * W},
                   {0.5685 * W, H + 0.5 * W - 0.342 * W}, {0.9335 * W, H + 0.5 * W});
        else
            bezier({-0.5 * H, 0.0665 * H}, {0.342 * H - 0.5 * H, 0.4315 * H},
                   {0.342 * H - 0.5 * H, 0.5685 * H}, {-0.5 * H, 0.9335 * H});
        break;
    // A wave whose two inner control points lie on opposite sides of the straight line between the
    // ends; the next shape is its mirror image.
    case 6:
        if (hz)
            bezier({0, H}, {W / 3, H - 0.192 * W}, {2 * W / 3, H + 0.192 * W}, {W, H});
        else
            bezier({0, 0}, {0.192 * H, H / 3}, {-0.192 * H, 2 * H / 3}, {0, H});
        break;
    case 7:
        if (hz)
            bezier({0, H}, {W / 3, H + 0.192 * W}, {2 * W / 3, H - 0.192 * W}, {W, H});
        else
            bezier({0, 0}, {-0.192 * H, H / 3}, {0.192 * H, 2 * H / 3}, {0, H});
        break;
    case 8:
        if (hz)
            line({0, H}, {W, 0});
        else
            line({0, 0}, {W, H});
        break;
    case 9:
        if (hz)
            line({0, 0}, {W, H});
        else
            line({W, 0}, {0, H});
        break;
    // An unknown shape keeps the former curve, and m_nCurveShape is not updated, so the next
    // UpdateLayout() tries again.
    default: return;
    }
    m_nCurveShape = m_settings.shapeIndex;
}

// Length of the stored curve, the room that SpaceAlongCurve() shares out. It works on the members
// and not on the extents, so a curve stretched by Scale() is measured as it now is. Unknown shapes
// and flat ellipses give 0.
double CTypeAlign::CurveLength() const
{
    DRect box = m_arcBox;
    box.Normalize();
    const double a = box.Width() / 2, b = box.Height() / 2;
    const DPoint c = box.Center();
    switch (m_settings.shapeIndex) {
    case 0:
    case 1: {
        const DPoint S{m_arcStart.x - c.x, m_arcStart.y - c.y};
        const DPoint E{m_arcEnd.x - c.x, m_arcEnd.y - c.y};
        // Equal half axes allow the exact length, angle times radius. The difference is negative
        // when the arc crosses angle 0: from 6.0 to 1.7 it is -4.3, and a full turn makes it about
        // 1.98.
        if (a == b) {
            double d = GetVectorAngle(E.x, E.y) - GetVectorAngle(S.x, S.y);
            if (d < 0)
                d += 2 * kPi;
            return d * a;
        }
        if (a <= 0 || b <= 0)
            return 0.0;
        const double ts = GetVectorAngle(S.x, S.y);
        double te = GetVectorAngle(E.x, E.y);
        if (te <= ts)
            te += 2 * kPi;
        // An ellipse arc has no simple formula, so chords at steps of one degree are added. The
        // last chord ends at E itself, so a remainder of less than a degree is not lost.
        double sum = 0.0;
        DPoint prev = S;
        for (int i = 1;; ++i) {
            const double t = ts + i * kDegree;
            const DPoint next = t < te ? EllipsePoint(a, b, t) : E;
            sum += Distance(prev, next);
            prev = next;
            if (t >= te)
                break;
        }
        return sum;
    }
    case 2:
    case 3: {
        if (a == b)
            return 2 * kPi * a;
        if (a <= 0 || b <= 0)
            return 0.0;
        // The four quarters of an ellipse are equal, so 90 chords over one of them, times four,
        // are enough.
        double sum = 0.0;
        DPoint prev = EllipsePoint(a, b, 0.0);
        for (int i = 1; i <= 90; ++i) {
            const DPoint next = EllipsePoint(a, b, i * kDegree);
            sum += Distance(prev, next);
            prev = next;
        }
        return 4 * sum;
    }
    case 4:
    case 8:
    case 9: return Distance(m_lineStart, m_lineEnd);
    case 5:
    case 6:
    case 7: {
        const double px[4] = {m_bezier[0].x, m_bezier[1].x, m_bezier[2].x, m_bezier[3].x};
        const double py[4] = {m_bezier[0].y, m_bezier[1].y, m_bezier[2].y, m_bezier[3].y};
        BezierPoly cx, cy;
        BezierToPolynomial(px, py, cx, cy);
        // A first length estimate decides how many steps the final measurement takes.
        const int n = BezierLengthSteps(BezierLength(px, py, cx, cy));
        return BezierLengthN(px, py, cx, cy, n);
    }
    default: return 0.0;
    }
}

// Returns the position of each character's centre along the curve, with the spare length divided
// into equal gaps. Widths 10, 20 and 30 on an open curve of length 100 leave 40, so the gap is 20
// and the centres are 5, 40 and 85. Text longer than the curve gives a negative gap, and the
// characters overlap.
std::vector<double> CTypeAlign::SpaceAlongCurve(const std::vector<double>& widths, double length,
                                                double* gapOut) const
{
    const std::size_t n = widths.size();
    std::vector<double> pos(n);
    if (n == 0)
        return pos;
    const bool closed = m_settings.shapeIndex == 2 || m_settings.shapeIndex == 3;
    double total = 0.0;
    for (double w : widths)
        total += w;
    // An open curve has gaps only between characters, so the first and last touch its ends. A
    // closed one also has a gap between last and first, half of it placed before the first
    // character. A single character on an open curve has no gap, which the test below keeps from
    // dividing by zero.
    const double parts = closed ? double(n) : double(n - 1);
    const double gap = parts > 0 ? (length - total) / parts : 0.0;
    double offset = closed ? gap / 2 : 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        pos[i] = offset + widths[i] / 2;
        offset += widths[i] + gap;
    }
    if (gapOut)
        *gapOut = gap;
    return pos;
}

// Turns a position along the curve into a point and a tangent. Only the direction of the tangent
// counts, so its length differs from one curve form to another. On arcs and circles it points
// counter-clockwise even when the characters run clockwise; GlyphAngle() makes up for that.
void CTypeAlign::PlaceOnCurve(double pos, DPoint& point, DPoint& tangent) const
{
    const int shape = m_settings.shapeIndex;
    if (shape <= 3) {
        DRect box = m_arcBox;
        box.Normalize();
        const double a = box.Width() / 2, b = box.Height() / 2;
        const DPoint c = box.Center();
        const bool cw = m_bClockwise != 0;
        const DPoint P = cw ? m_arcEnd : m_arcStart;
        // Half axes that differ by no more than 1 percent of their mean count as a circle of
        // radius a, which avoids the stepwise walk: 100 and 101 give 0.00995 and stay a circle,
        // 100 and 102 give 0.0198 and do not.
        const bool ellipse = a != b && 2 * std::abs(a - b) / (a + b) > 0.01 && a > 0 && b > 0;
        if (!ellipse) {
            if (a <= 0) {
                point = c;
                tangent = {1, 0};
                return;
            }
            const double t0 = GetVectorAngle(P.x - c.x, P.y - c.y);
            // On a circle the arc length divided by the radius is the angle travelled; clockwise
            // means a falling angle.
            const double t = cw ? t0 - pos / a : t0 + pos / a;
            point = {c.x + a * std::cos(t), c.y - a * std::sin(t)};
            tangent = {std::cos(t + kPi / 2), -std::sin(t + kPi / 2)};
            return;
        }
        // A negative position, which overlapping characters can have, walks backwards from the
        // starting point.
        const double step =
            ((cw && pos >= 0) || (!cw && pos < 0)) ? -kQuarterDegree : kQuarterDegree;
        // The tangent of an ellipse at polar angle t is proportional to (-sin t / b², cos t / a²).
        // Scaling this so that the larger weight is 1 leaves one factor, the squared ratio of the
        // shorter to the longer axis.
        double ax = 1, ay = 1;
        if (a < b)
            ax = a * a / (b * b);
        else
            ay = b * b / (a * a);
        DPoint prev{P.x - c.x, P.y - c.y};
        double t = GetVectorAngle(prev.x, prev.y);
        double sum = 0.0;
        // One lap is at most 1440 steps; a position past several laps stops there.
        for (int i = 0; i < 4 * 1440; ++i) {
            t += step;
            const DPoint next = EllipsePoint(a, b, t);
            sum += Distance(prev, next);
            prev = next;
            if (sum >= std::abs(pos))
                break;
        }
        point = {c.x + prev.x, c.y + prev.y};
        tangent = {-std::sin(t) * ax, -std::cos(t) * ay};
        return;
    }
    if (shape == 4 || shape == 8 || shape == 9) {
        const DPoint D{m_lineEnd.x - m_lineStart.x, m_lineEnd.y - m_lineStart.y};
        const double len = std::hypot(D.x, D.y);
        // Start and end that coincide have no direction; the zero vector puts all characters at
        // the start and avoids a division by zero.
        const DPoint u = len < 0.000001 ? DPoint{0, 0} : DPoint{D.x / len, D.y / len};
        point = {m_lineStart.x + pos * u.x, m_lineStart.y + pos * u.y};
        tangent = u;
        return;
    }
    const double px[4] = {m_bezier[0].x, m_bezier[1].x, m_bezier[2].x, m_bezier[3].x};
    const double py[4] = {m_bezier[0].y, m_bezier[1].y, m_bezier[2].y, m_bezier[3].y};
    point = BezierPointAtLength(px, py, pos);
    // The length search yields a point only, so its parameter is looked up again to take the
    // derivatives there.
    const double t = BezierFindParam(px, py, point.x, point.y);
    tangent = {BezierDerivative(px, t), BezierDerivative(py, t)};
}

// Rotation of a character for a given tangent, counter-clockwise in radians. Upright characters
// are not turned at all.
double CTypeAlign::GlyphAngle(const DPoint& tangent) const
{
    if (m_settings.uprightChars == 1)
        return 0.0;
    double phi = std::atan2(-tangent.y, tangent.x);
    if (phi < 0)
        phi += 2 * kPi;
    const bool hz = m_settings.horizontal != 0;
    // These two shapes run clockwise against their tangent, hence the half turn. At the top of the
    // circle the tangent points left, phi is pi and the result is 0, an upright character.
    // Vertical text needs a quarter turn less, since its characters stand upright where the curve
    // runs vertically.
    if (m_settings.shapeIndex == 0 || m_settings.shapeIndex == 2)
        return hz ? phi - kPi : phi - kPi / 2;
    // The constant is 3 pi / 2, the angle of a tangent pointing straight down, so vertical text on
    // a vertical line stays upright.
    return hz ? phi : phi - 4.71238898038469;
}

// Common basis of Layout() and Draw(): measures the characters, spaces them and finds the point
// and tangent for each. An unknown shape gives an empty placement, which the callers take as no
// characters.
CTypeAlign::Placement CTypeAlign::Place() const
{
    Placement p;
    if (m_settings.shapeIndex >= kShapeCount)
        return p;
    double adv[ArtTextSettings::kMaxTextBytes], hts[ArtTextSettings::kMaxTextBytes];
    CArtShared(m_dScale).GetAdvances(adv, hts, m_settings);
    // The count is limited to the size of the two arrays above.
    const int n = std::min<int>(m_settings.charCount, ArtTextSettings::kMaxTextBytes);
    p.advances.assign(adv, adv + n);
    p.heights.assign(hts, hts + n);
    // Along the curve a character takes up its advance in horizontal text and its height in
    // vertical text.
    const std::vector<double>& widths = m_settings.horizontal ? p.advances : p.heights;
    p.length = CurveLength();
    p.positions = SpaceAlongCurve(widths, p.length, &p.gap);
    p.points.resize(std::size_t(n));
    p.tangents.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        PlaceOnCurve(p.positions[std::size_t(i)], p.points[std::size_t(i)],
                     p.tangents[std::size_t(i)]);
    return p;
}

// Bounds of all rotated character boxes, relative to the curve. If corners is given, it receives
// four points per character in order, the grouping that Layout() passes on to Extrude().
DRect CTypeAlign::LayoutGlyphBoxes(const Placement& p, std::vector<DPoint>* corners) const
{
    DRect all;
    bool have = false;
    if (corners)
        corners->clear();
    for (std::size_t i = 0; i < p.points.size(); ++i) {
        const DPoint P = p.points[i];
        const double w = p.advances[i], h = p.heights[i], e = m_settings.descents[i];
        DRect box;
        if (m_settings.horizontal) {
            // The box is 1.2 times the height and placed by the descent: h 100 and e 20 reach from
            // 80 above the point to 40 below it.
            box = {P.x - w / 2, P.y - h + e, P.x + w / 2, P.y - h + e + 1.2 * h};
        } else {
            // Vertical characters are centred half the width extent to the right of the curve, the
            // same shift that BuildOutlines() applies.
            box.left = P.x + m_settings.extentCx / 2.0 - w / 2;
            box.top = P.y - h / 2 + e;
            box.right = box.left + w;
            box.bottom = box.top + 1.2 * h;
        }
        DPoint q[4];
        RectToPolygon(box.left, box.top, box.right, box.bottom, q);
        // The rotation is about the curve point and not the box centre, so the character stays
        // attached to the curve.
        RotatePoints(GlyphAngle(p.tangents[i]), P.x, P.y, q, 4);
        if (corners)
            corners->insert(corners->end(), q, q + 4);
        DRect b;
        GetPointsBounds(b, q, 4);
        Widen(all, b, have);
    }
    return all;
}

void CTypeAlign::Layout(CDC&)
{
    const Placement p = Place();
    std::vector<DPoint> corners;
    const bool extrude = m_settings.extrude != 0 && !p.points.empty();
    const DRect all = LayoutGlyphBoxes(p, extrude ? &corners : nullptr);
    // Moves the top left corner of the bounds to the origin that Draw() is given.
    m_layoutOffset = {-all.left, -all.top};
    m_layoutSize = {all.Width(), all.Height()};
    // m_layoutSize keeps the flat size, while m_textSize takes over the extruded one below.
    // Scale() compares its targets with m_textSize, so depth counts as part of the text.
    m_extrudeSize = m_textSize = m_layoutSize;
    if (extrude) {
        const std::vector<int> sizes(p.points.size(), 4);
        CText3D body;
        m_extrudeOffset = body.Extrude(m_settings, all.left, all.top, m_extrudeSize, corners.data(),
                                       int(corners.size()), sizes.data(), int(sizes.size()));
        m_textSize = m_extrudeSize;
    }
}

// Collects the outline of each character at its final place and the bounds of their rotated boxes.
// If a font cannot be created it stops with false, and Draw() then draws nothing.
bool CTypeAlign::BuildOutlines(CDC& dc, const Placement& p, const DPoint& origin,
                               ArtGlyphOutlines& out, DRect& bounds) const
{
    out.Clear();
    bounds = {};
    bool have = false;
    CArtShared shared(m_dScale);
    const int bytes = std::min<int>(m_settings.textBytes, ArtTextSettings::kMaxTextBytes);
    int index = 0;
    // i counts characters and index counts bytes of the text; the loop stops at whichever runs out
    // first.
    for (std::size_t i = 0; i < p.points.size() && index < bytes; ++i, ++index) {
        const UINT code = CArtShared::NextCharCode(m_settings.text, bytes, index);
        const double gamma = GlyphAngle(p.tangents[i]);
        CFont font;
        // The angle belongs to the font, so each character needs a font of its own.
        if (!shared.CreateFont(font, m_settings, gamma))
            return false;
        CFont* old = dc.SelectObject(&font);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        // Shift from the curve point to the character's centre before rotation: half the height
        // upwards, or half the width extent to the right for vertical text. It is then turned with
        // the character: at a quarter turn and height 40, the shift of 20 upwards becomes 20 to
        // the left.
        const double dx = m_settings.horizontal ? 0.0 : m_settings.extentCx / 2.0;
        const double dy = m_settings.horizontal ? -tm.tmHeight / 2.0 : 0.0;
        const double cg = std::cos(gamma), sg = std::sin(gamma);
        const DPoint centre{p.points[i].x + dx * cg + dy * sg, p.points[i].y - dx * sg + dy * cg};
        const double w = p.advances[i];
        const DRect box{centre.x - w / 2 + origin.x, centre.y - tm.tmHeight / 2.0 + origin.y,
                        centre.x + w / 2 + origin.x, centre.y + tm.tmHeight / 2.0 + origin.y};
        DPoint q[4];
        RectToRotatedPolygon(gamma, box, q);
        DRect qb;
        GetPointsBounds(qb, q, 4);
        Widen(bounds, qb, have);
        // The outline is placed from one rotated corner, cut to whole units; the bounds keep the
        // exact corners.
        const double ox = std::trunc(q[3].x), oy = std::trunc(q[3].y);
        CGlyphOutline glyph;
        const GlyphContour* contour = nullptr;
        const int count = glyph.GetOutline(dc, code, &contour);
        std::vector<std::vector<DPoint>> contours;
        for (int c = 0; c < count; ++c, contour = contour->Next()) {
            std::vector<DPoint> pts(contour->count);
            CGlyphOutline::ToLogicalPointsF(dc, *contour, pts.data(), ox, oy);
            contours.push_back(std::move(pts));
        }
        // Called even for a character without contours, such as a blank, so the outlines stay in
        // step with the characters.
        out.AddChar(contours);
        // The font must be deselected before it goes out of scope, because GDI does not delete a
        // font that is still selected.
        dc.SelectObject(old);
    }
    return true;
}

int CTypeAlign::Draw(CDC& dc, double x, double y, double angle, WORD flipBits, const DPoint& centre,
                     int printFlag)
{
    // The arguments are kept in members as well; Serialize() stores the origin, and for extruded
    // text also the angle and the flip bits.
    m_drawOrigin = {x, y};
    m_dAngle = angle;
    m_wFlipBits = flipBits;
    m_nPrintFlag = printFlag;
    DPoint origin{x + m_layoutOffset.x, y + m_layoutOffset.y};
    // Flat text starts on whole units, while extruded text keeps its fractions.
    if (!m_settings.extrude)
        origin = {std::trunc(origin.x), std::trunc(origin.y)};
    const Placement p = Place();
    ArtGlyphOutlines outlines;
    DRect bounds;
    if (!BuildOutlines(dc, p, origin, outlines, bounds))
        return 0;
    CArtTextRenderer renderer(m_settings, m_dScale);
    renderer.m_dAngle = angle;
    renderer.m_wFlags = flipBits;
    renderer.m_centre = centre;
    renderer.m_textBounds = bounds;
    renderer.m_nPrintFlag = printFlag;
    // The box has the flat size; the offset and size of the extrusion are handed over separately.
    const DRect box{x, y, x + m_layoutSize.x, y + m_layoutSize.y};
    return renderer.Draw(dc, outlines, box, m_extrudeOffset, &m_extrudeSize);
}

// Smallest sensible size for the text in its shape, found from the largest advance and height. It
// works on a copy, so the settings of the caller and of this object stay untouched. With advance
// 20 and height 30, shape 4 needs 30 by 30 and shape 8 needs 30 by 45.
DPoint CTypeAlign::MinimumSize(CDC* dc, const ArtTextSettings& settings, int remeasure) const
{
    ArtTextSettings s = settings;
    CArtShared shared(m_dScale);
    if (remeasure && dc) {
        // Measures at 10, the smallest size that Scale() allows. Without a device context the
        // metrics already in the settings are used.
        s.size10pt = 10;
        shared.GetGlyphMetrics(*dc, s);
    }
    double adv[ArtTextSettings::kMaxTextBytes], hts[ArtTextSettings::kMaxTextBytes];
    shared.GetAdvances(adv, hts, s);
    const int n = std::min<int>(s.charCount, ArtTextSettings::kMaxTextBytes);
    double maxA = 0.0, maxH = 0.0;
    for (int i = 0; i < n; ++i) {
        maxA = std::max(maxA, adv[i]);
        maxH = std::max(maxH, hts[i]);
    }
    DPoint size;
    switch (s.shapeIndex) {
    case 0:
    case 1:
    case 5:
    case 6:
    case 7: size = {1.5 * maxH, 1.5 * maxH}; break;
    case 2:
    case 3: size = {2 * maxH, 2 * maxH}; break;
    case 4: size = {1.5 * maxA, maxH}; break;
    case 8:
    case 9: size = {1.5 * maxA, 1.5 * maxH}; break;
    default: break;
    }
    if (s.extrude && dc) {
        DPoint corners[4];
        RectToPolygon(0, 0, std::trunc(size.x), std::trunc(size.y), corners);
        const int sizes[1] = {4};
        CText3D body;
        // Only the size is wanted here, so the offset that Extrude() returns is dropped.
        body.Extrude(s, 0, 0, size, corners, 4, sizes, 1);
    }
    return size;
}

// Stretches the stored curve and lays the text out again. Characters do not scale exactly with the
// curve, so a second pass corrects the result: if the target is 400 and the first pass gives 380,
// the curve is stretched once more by 400/380, about 1.05. With singlePass the first result
// stands.
int CTypeAlign::Scale(CDC& dc, double sx, double sy, double targetW, double targetH, int scaleFont,
                      int singlePass)
{
    double fx = sx, fy = sy;
    const int passes = singlePass ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        switch (m_wCurveForm) {
        case 0:
        case 1:
            // The curve is scaled about the origin of its own coordinates. Unequal factors turn a
            // circle into an ellipse, which CurveLength() and PlaceOnCurve() handle.
            m_arcBox = {m_arcBox.left * fx, m_arcBox.top * fy, m_arcBox.right * fx,
                        m_arcBox.bottom * fy};
            m_arcStart = {m_arcStart.x * fx, m_arcStart.y * fy};
            m_arcEnd = {m_arcEnd.x * fx, m_arcEnd.y * fy};
            break;
        case 2:
            m_lineStart = {m_lineStart.x * fx, m_lineStart.y * fy};
            m_lineEnd = {m_lineEnd.x * fx, m_lineEnd.y * fy};
            break;
        case 3:
            for (DPoint& b : m_bezier)
                b = {b.x * fx, b.y * fy};
            break;
        default: break;
        }
        if (scaleFont) {
            // The font has one size only and follows the horizontal factor. The metrics must be
            // measured again before Layout(), which takes the advances from the settings.
            const double size = CArtShared::RoundHalfAway(m_settings.size10pt * fx);
            m_settings.size10pt = WORD(std::clamp(size, 10.0, 9990.0));
            CArtShared(m_dScale).GetGlyphMetrics(dc, m_settings);
        }
        Layout(dc);
        // A text without a usable extent gives no ratio to correct by, so the second pass leaves
        // the curve alone.
        if (m_textSize.x > 1 && m_textSize.y > 1) {
            fx = targetW / m_textSize.x;
            fy = targetH / m_textSize.y;
        } else {
            fx = fy = 1.0;
        }
    }
    return 0;
}

// Copies the scale, the layout results and the curve, but not m_settings. Because m_nCurveShape
// comes along, a following UpdateLayout() with the same shape keeps the copied curve.
int CTypeAlign::CopyFrom(const CTypeAlign& s)
{
    m_dScale = s.m_dScale;
    m_drawOrigin = s.m_drawOrigin;
    m_layoutSize = s.m_layoutSize;
    m_layoutOffset = s.m_layoutOffset;
    m_textSize = s.m_textSize;
    m_wCurveForm = s.m_wCurveForm;
    m_bClockwise = s.m_bClockwise;
    m_nCurveShape = s.m_nCurveShape;
    // Only the geometry of the active curve form is copied; the members of the other forms keep
    // their old values.
    switch (m_wCurveForm) {
    case 0:
    case 1:
        m_arcBox = s.m_arcBox;
        m_arcStart = s.m_arcStart;
        m_arcEnd = s.m_arcEnd;
        break;
    case 2:
        m_lineStart = s.m_lineStart;
        m_lineEnd = s.m_lineEnd;
        break;
    case 3: std::copy(s.m_bezier, s.m_bezier + 4, m_bezier); break;
    default: break;
    }
    if (s.m_settings.extrude) {
        m_extrudeSize = s.m_extrudeSize;
        m_extrudeOffset = s.m_extrudeOffset;
        m_wFlipBits = s.m_wFlipBits;
        m_dAngle = s.m_dAngle;
    }
    return 1;
}

// The order of the fields is the file format, so storing and loading must change together. The
// curve form comes before the geometry because it decides which points follow.
void CTypeAlign::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dScale << m_drawOrigin << m_layoutSize << m_layoutOffset << m_textSize
           << m_wCurveForm << m_bClockwise;
        StoreArtTextSettings(ar, m_settings);
        switch (m_wCurveForm) {
        case 0:
        case 1: ar << m_arcBox << m_arcStart << m_arcEnd; break;
        case 2: ar << m_lineStart << m_lineEnd; break;
        case 3: ar << m_bezier[0] << m_bezier[1] << m_bezier[2] << m_bezier[3]; break;
        default: break;
        }
        if (m_settings.extrude)
            ar << m_extrudeSize << m_extrudeOffset << m_wFlipBits << m_dAngle;
        return;
    }
    ar >> m_dScale >> m_drawOrigin >> m_layoutSize >> m_layoutOffset >> m_textSize >>
        m_wCurveForm >> m_bClockwise;
    LoadArtTextSettings(ar, m_settings, ar.GetFileVersion() <= 0x400);
    switch (m_wCurveForm) {
    case 0:
    case 1: ar >> m_arcBox >> m_arcStart >> m_arcEnd; break;
    case 2: ar >> m_lineStart >> m_lineEnd; break;
    case 3: ar >> m_bezier[0] >> m_bezier[1] >> m_bezier[2] >> m_bezier[3]; break;
    default: break;
    }
    // Not stored but derived, so that the first UpdateLayout() keeps the loaded curve, which may
    // have been stretched, and does not rebuild it.
    m_nCurveShape = m_settings.shapeIndex;
    // This depends on the settings read above, so they have to be loaded first.
    if (m_settings.extrude)
        ar >> m_extrudeSize >> m_extrudeOffset >> m_wFlipBits >> m_dAngle;
    // Values a damaged block may hold that no layout can use.
    if (!std::isfinite(m_dScale) || m_dScale <= 0.0)
        m_dScale = 254.0;
    m_dAngle = Finite(m_dAngle);
    // All points are checked whatever the curve form is; a coordinate that is not finite becomes 0
    // and the other one is kept.
    for (DPoint* q : {&m_drawOrigin, &m_layoutSize, &m_layoutOffset, &m_textSize, &m_arcStart,
                      &m_arcEnd, &m_lineStart, &m_lineEnd, &m_extrudeSize, &m_extrudeOffset,
                      &m_bezier[0], &m_bezier[1], &m_bezier[2], &m_bezier[3]})
        *q = {Finite(q->x), Finite(q->y)};
    m_arcBox = {Finite(m_arcBox.left), Finite(m_arcBox.top), Finite(m_arcBox.right),
                Finite(m_arcBox.bottom)};
}
