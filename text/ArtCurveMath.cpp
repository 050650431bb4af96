/*
 * Evaluates and measures cubic Bezier curves given as four x and four y control values.
 * ToPolynomial turns a coordinate into power form, and the other functions sample or solve that
 * form. Lengths are sums of chords, so they are approximations, and a rough length decides how
 * finely BezierPointAtLength samples. Nothing is kept between calls.
 */
#include "ArtCurveMath.h"

#include "graphics/StoredNumbers.h"

#include <algorithm>
#include <cmath>

// Coefficients are in rising powers of t. Evenly spaced values such as 0, 1, 2, 3 give 0, 3, 0, 0,
// a plain linear motion.
BezierPoly ToPolynomial(const double p[4])
{
    BezierPoly c;
    c.a[0] = p[0];
    c.a[1] = 3.0 * (p[1] - p[0]);
    c.a[2] = 3.0 * (p[0] - 2.0 * p[1] + p[2]);
    c.a[3] = 3.0 * (p[1] - p[2]) + p[3] - p[0];
    return c;
}

double BezierValue(const double p[4], double t)
{
    return ToPolynomial(p).At(t);
}

double BezierDerivative(const double p[4], double t)
{
    const BezierPoly c = ToPolynomial(p);
    return c.a[1] + 2.0 * c.a[2] * t + 3.0 * c.a[3] * t * t;
}

void BezierToPolynomial(const double px[4], const double py[4], BezierPoly& cx, BezierPoly& cy)
{
    cx = ToPolynomial(px);
    cy = ToPolynomial(py);
}

int BezierLength(const double px[4], const double py[4], const BezierPoly& cx, const BezierPoly& cy)
{
    double sum = 0.0, lx = px[0], ly = py[0];
    // Adding 0.1 repeatedly reaches 0.9999999999999999, which is still below 1, so a tenth sample
    // falls just short of the end and the closing chord adds almost nothing.
    for (double t = 0.1; t < 1.0; t += 0.1) {
        const double x = cx.At(t), y = cy.At(t);
        sum += std::hypot(x - lx, y - ly);
        lx = x;
        ly = y;
    }
    sum += std::hypot(px[3] - lx, py[3] - ly);
    return TruncToInt(sum);
}

double BezierLengthN(const double px[4], const double py[4], const BezierPoly& cx,
                     const BezierPoly& cy, int n)
{
    // With both handles on their end points the curve is the straight chord. Testing n here also
    // keeps zero out of the division below.
    const bool straight = px[1] == px[0] && py[1] == py[0] && px[2] == px[3] && py[2] == py[3];
    if (straight || n <= 1)
        return std::hypot(px[3] - px[0], py[3] - py[0]);
    const double d = 1.0 / n;
    double sum = 0.0, lx = px[0], ly = py[0];
    for (int i = 1; i * d < 1.0; ++i) {
        const double t = i * d;
        const double x = cx.At(t), y = cy.At(t);
        sum += std::hypot(x - lx, y - ly);
        lx = x;
        ly = y;
    }
    return sum + std::hypot(px[3] - lx, py[3] - ly);
}

int BezierLengthSteps(int length)
{
    // One step per 5 units, kept within 2 to 2047: a length of 37 gives 7 steps, 9 gives 2 and
    // 20000 gives 2047.
    const int n = length / 5;
    return n < 2 ? 2 : (n >= 2048 ? 2047 : n);
}

DPoint BezierPointAtLength(const double px[4], const double py[4], double length)
{
    BezierPoly cx, cy;
    BezierToPolynomial(px, py, cx, cy);
    const double step = 1.0 / BezierLengthSteps(BezierLength(px, py, cx, cy));
    double sum = 0.0;
    DPoint prev{px[0], py[0]};
    for (double t = step; t < 1.0; t += step) {
        const DPoint p{cx.At(t), cy.At(t)};
        sum += std::hypot(p.x - prev.x, p.y - prev.y);
        prev = p;
        // Returns the first sample at or beyond the length, without interpolating. On an evenly
        // spaced line with 10 steps of 5 units, a length of 12 yields the point at 15. Lengths
        // beyond the sum yield the end point.
        if (length <= sum)
            return p;
    }
    return {px[3], py[3]};
}

void BezierExtent(const double p[4], double& minimum, double& maximum)
{
    const BezierPoly c = ToPolynomial(p);
    double sum = 0.0, last = p[0];
    for (double t = 0.1; t < 1.0; t += 0.1) {
        const double v = c.At(t);
        sum += std::fabs(v - last);
        last = v;
    }
    sum += std::fabs(p[3] - last);
    // The distance travelled by the coordinate sets the sampling: 60 units give 12 intervals. An
    // extreme between two samples can be missed slightly, whereas BezierBounds solves for it.
    int r = TruncToInt(0.2 * sum);
    r = std::clamp(r, 2, 2047);
    minimum = std::min(p[0], p[3]);
    maximum = std::max(p[0], p[3]);
    for (int i = 1; double(i) / r < 1.0; ++i) {
        const double v = c.At(double(i) / r);
        if (v < minimum)
            minimum = v;
        else if (v > maximum)
            maximum = v;
    }
}

namespace {

// Roots of the derivative of one coordinate; a missing root is -1.
void DerivativeRoots(const BezierPoly& c, double& r1, double& r2)
{
    // -1 lies outside the curve's range, so callers skip a missing root by their ordinary range
    // test.
    r1 = r2 = -1.0;
    const double a1 = c.a[1], a2 = c.a[2], a3 = c.a[3];
    // A quarter of the usual discriminant of a1 + 2·a2·t + 3·a3·t², which is why the roots divide
    // by 3·a3. If negative, the coordinate never turns back.
    const double disc = a2 * a2 - 3.0 * a1 * a3;
    if (a3 != 0.0) {
        if (disc >= 0.0) {
            const double s = std::sqrt(disc);
            r1 = (s - a2) / (3.0 * a3);
            r2 = (-a2 - s) / (3.0 * a3);
        }
    } else if (a2 != 0.0) {
        r1 = -a1 / (2.0 * a2);
    }
}

} // namespace

DRect BezierBounds(const double px[4], const double py[4])
{
    DRect r{std::min(px[0], px[3]), std::min(py[0], py[3]), std::max(px[0], px[3]),
            std::max(py[0], py[3])};
    BezierPoly cx, cy;
    BezierToPolynomial(px, py, cx, cy);
    double roots[2];
    DerivativeRoots(cx, roots[0], roots[1]);
    // Control values 0, 10, 10, 0 turn at t = 0.5, where the curve reaches 7.5; the bound is
    // therefore 7.5, not 10.
    for (double t : roots) {
        if (t > 0.0 && t < 1.0) {
            const double v = cx.At(t);
            r.left = std::min(r.left, v);
            r.right = std::max(r.right, v);
        }
    }
    DerivativeRoots(cy, roots[0], roots[1]);
    for (double t : roots) {
        if (t > 0.0 && t < 1.0) {
            const double v = cy.At(t);
            r.top = std::min(r.top, v);
            r.bottom = std::max(r.bottom, v);
        }
    }
    return r;
}

double BezierFindParam(const double px[4], const double py[4], double x, double y)
{
    BezierPoly cx, cy;
    BezierToPolynomial(px, py, cx, cy);
    // Multiplying the x equation by the cubic term of y, and the reverse, then subtracting cancels
    // t³. What is left is A·t² + B·t + C = 0, which holds for points on the curve.
    const double A = cy.a[3] * cx.a[2] - cx.a[3] * cy.a[2];
    const double B = cy.a[3] * cx.a[1] - cx.a[3] * cy.a[1];
    const double C = cy.a[3] * (px[0] - x) - cx.a[3] * (py[0] - y);
    if (A != 0.0) {
        double D = B * B - 4.0 * A * C;
        // Rounding or a point off the curve can make this negative; zero then picks the parabola's
        // vertex instead of a NaN.
        if (D < 0.0)
            D = 0.0;
        const double s = std::sqrt(D);
        const double t1 = (s - B) / (2.0 * A);
        const double t2 = (-B - s) / (2.0 * A);
        const bool in1 = t1 >= 0.0 && t1 <= 1.0, in2 = t2 >= 0.0 && t2 <= 1.0;
        double t = t1;
        // If both roots are in range, the one whose curve point lies nearer wins. If neither is,
        // the second is taken and clamped to an end.
        if (!in1) {
            t = t2;
        } else if (in2) {
            auto dist = [&](double u) {
                const double dx = cx.At(u) - x, dy = cy.At(u) - y;
                return dx * dx + dy * dy;
            };
            t = dist(t2) < dist(t1) ? t2 : t1;
        }
        return std::clamp(t, 0.0, 1.0);
    }
    if (B != 0.0)
        return -C / B;
    return 0.0;
}
