// Cubic Bezier curves given as four control values per coordinate (P0, P1, P2, P3): values,
// slopes, the power-basis form, chord lengths, the point at an arc length, extents and the
// parameter at which a curve passes a point. The art-text engines place and bend glyphs with
// these.
#pragma once

#include "graphics/Geometry.h"

// Power-basis coefficients a0..a3 of one coordinate: a0 + a1 t + a2 t^2 + a3 t^3.
struct BezierPoly {
    double a[4] = {0, 0, 0, 0};
    double At(double t) const { return a[0] + t * (a[1] + t * (a[2] + t * a[3])); }
};

BezierPoly ToPolynomial(const double p[4]);
double BezierValue(const double p[4], double t);
double BezierDerivative(const double p[4], double t);
void BezierToPolynomial(const double px[4], const double py[4], BezierPoly& cx, BezierPoly& cy);

// Chords sampled at t = 0.1, 0.2, ... (t accumulated by adding 0.1) and the last chord to P3,
// summed and truncated.
int BezierLength(const double px[4], const double py[4], const BezierPoly& cx,
                 const BezierPoly& cy);
// Chords with step 1/n (only the chord P0-P3 for n <= 1, or for a straight curve whose inner
// control points sit on its ends).
double BezierLengthN(const double px[4], const double py[4], const BezierPoly& cx,
                     const BezierPoly& cy, int n);
// Steps of the parameter range for a curve of estimated length: length / 5, within 2..2047.
int BezierLengthSteps(int length);
// The first sample point at which the summed chords reach length; P3 when they never do.
DPoint BezierPointAtLength(const double px[4], const double py[4], double length);
// Smallest and largest sampled value of one coordinate.
void BezierExtent(const double p[4], double& minimum, double& maximum);
// Exact bounds (left, top, right, bottom) of the curve.
DRect BezierBounds(const double px[4], const double py[4]);
// The parameter at which the curve passes (x, y), from the quadratic that has no t^3 term.
double BezierFindParam(const double px[4], const double py[4], double x, double y);
