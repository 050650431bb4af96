#include "Geometry.h"

#include "CArchive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// x reduced into [0, period); not-a-number and infinities give 0.
double Wrap(double x, double period)
{
    if (!std::isfinite(x))
        return 0.0;
    double r = std::fmod(x, period);
    if (r < 0.0)
        r += period;
    if (r >= period) // a tiny negative remainder plus the period rounds up to the period
        r = 0.0;
    return r;
}

// Rounds v to `decimals` places the way "%.Nf" does, independent of the locale.
double RoundDecimals(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return v;
    double out = v;
    std::from_chars(buf, res.ptr, out);
    return out;
}

} // namespace

DRect& DRect::FromRect(const RECT& r)
{
    return FromRect(r.left, r.top, r.right, r.bottom);
}

DRect& DRect::FromRect(int l, int t, int r, int b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
    return *this;
}

void DRect::Normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

void DRect::Inflate(const DRect& m)
{
    Inflate(m.left, m.top, m.right, m.bottom);
}

void DRect::Inflate(double l, double t, double r, double b)
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

CArchive& WritePoint(CArchive& ar, const DPoint& p)
{
    return ar << p.x << p.y;
}

CArchive& ReadPoint(CArchive& ar, DPoint& p)
{
    return ar >> p.x >> p.y;
}

CArchive& WriteRect(CArchive& ar, const DRect& r)
{
    return ar << r.left << r.top << r.right << r.bottom;
}

CArchive& ReadRect(CArchive& ar, DRect& r)
{
    return ar >> r.left >> r.top >> r.right >> r.bottom;
}

double NormalizeAngle(double degrees)
{
    return Wrap(degrees, 360.0);
}

double NormalizeRadians(double radians)
{
    return Wrap(radians, kTwoPi);
}

double GetVectorAngle(double dx, double dy)
{
    if (dy == 0.0)
        return dx < 0.0 ? kPi : 0.0;
    return NormalizeRadians(std::atan2(-dy, dx));
}

double GetLineAngle(double x1, double y1, double x2, double y2)
{
    return GetVectorAngle(x2 - x1, y2 - y1);
}

void RotatePoint(double angle, double cx, double cy, DPoint& p)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    p.x = cx + dx * c + dy * s;
    p.y = cy - dx * s + dy * c;
}

int RotatePoints(double angle, double cx, double cy, DPoint* pts, int count)
{
    for (int i = 0; i < count; ++i)
        RotatePoint(angle, cx, cy, pts[i]);
    return 0;
}

DPoint* RectToPolygon(double left, double top, double right, double bottom, DPoint* out)
{
    out[0] = {left, top};
    out[1] = {right, top};
    out[2] = {right, bottom};
    out[3] = {left, bottom};
    return out;
}

DPoint* RectToRotatedPolygon(double angle, const DRect& r, DPoint* out)
{
    RectToPolygon(r.left, r.top, r.right, r.bottom, out);
    RotatePoints(angle, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, out, 4);
    return out;
}

DPoint* RectToTurnedPolygon(int degrees, double l, double t, double r, double b, DPoint* out)
{
    const double cx = (l + r) / 2.0;
    const double cy = (t + b) / 2.0;
    const double w = r - l;
    const double h = b - t;
    switch (degrees) {
    case 90:
        out[0] = {cx - h / 2, cy + w / 2};
        out[1] = {cx - h / 2, cy - w / 2};
        out[2] = {cx + h / 2, cy - w / 2};
        out[3] = {cx + h / 2, cy + w / 2};
        return out;
    case 180:
        out[0] = {r, b};
        out[1] = {l, b};
        out[2] = {l, t};
        out[3] = {r, t};
        return out;
    case 270:
        out[0] = {cx + h / 2, cy - w / 2};
        out[1] = {cx + h / 2, cy + w / 2};
        out[2] = {cx - h / 2, cy + w / 2};
        out[3] = {cx - h / 2, cy - w / 2};
        return out;
    default: return RectToPolygon(l, t, r, b, out);
    }
}

DPoint* DiagonalToRotatedPolygon(double angle, const DRect& diag, DPoint* out, int flag)
{
    const double a = NormalizeRadians(angle);
    const DPoint p1{diag.left, diag.top};
    const DPoint p2{diag.right, diag.bottom};
    if (flag) {
        out[0] = p1;
        RotatePoint(-a, p2.x, p2.y, out[0]);
        out[2] = p2;
        out[1] = {out[2].x, out[0].y};
        out[3] = {out[0].x, out[2].y};
    } else {
        out[1] = p1;
        RotatePoint(-a, p2.x, p2.y, out[1]);
        out[3] = p2;
        out[2] = {out[1].x, out[3].y};
        out[0] = {out[3].x, out[1].y};
    }
    RotatePoints(a, p2.x, p2.y, out, 4);
    return out;
}

DRect& GetPointsBounds(DRect& out, const DPoint* pts, int count)
{
    if (count < 1) {
        out = DRect{};
        return out;
    }
    out = {pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
        out.left = std::min(out.left, pts[i].x);
        out.top = std::min(out.top, pts[i].y);
        out.right = std::max(out.right, pts[i].x);
        out.bottom = std::max(out.bottom, pts[i].y);
    }
    return out;
}

DRect& ScaleRectForRotation(DRect& out, double angle, const DRect& rect)
{
    DRect r = rect;
    r.Normalize();
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    const double w = r.right - r.left;
    const double h = r.bottom - r.top;

    double a = NormalizeRadians(angle);
    if (a >= kPi)
        a -= kPi;
    if (a >= kPi / 2)
        a = kPi - a;

    double c = 0.0;
    double k = 0.0;
    if (h > w) {
        c = GetLineAngle(cx, cy, r.right, r.top);
        k = std::cos(c - a);
    } else {
        c = GetLineAngle(cx, cy, r.left, r.top) - kPi / 2;
        k = std::cos(c - a);
        c = kPi / 2 - c;
    }
    if (k == 0.0) {
        out = DRect{};
        return out;
    }
    const double len = (h > w ? w / 2 : h / 2) / k;
    out = {cx - len * std::cos(c), cy - len * std::sin(c), cx + len * std::cos(c),
           cy + len * std::sin(c)};
    out.Normalize();
    return out;
}

DPoint& RoundPoint(DPoint& out, const DPoint& p, int mode)
{
    if (mode == 0) {
        out = {std::round(p.x), std::round(p.y)}; // std::round: halves away from zero
    } else {
        const int decimals = mode == 2 ? 2 : 1;
        out = {RoundDecimals(p.x, decimals), RoundDecimals(p.y, decimals)};
    }
    return out;
}
