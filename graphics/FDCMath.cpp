#include "FDCMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half away from zero, held inside the int range (NaN gives 0).
int RoundCoord(double v)
{
    if (!(v == v))
        return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

// Truncation towards zero into a wide integer (NaN and overflow give 0 or the bound).
long long TruncWide(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.0e18)
        return 9000000000000000000LL;
    if (v <= -9.0e18)
        return -9000000000000000000LL;
    return (long long)v;
}

int TruncInt(double v)
{
    const long long w = TruncWide(v);
    return int(
        std::clamp<long long>(w, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double NormRadians(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    double r = std::fmod(a, 2 * kPi);
    if (r < 0)
        r += 2 * kPi;
    if (r >= 2 * kPi)
        r = 0.0;
    return r;
}

double NormDegrees(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    double r = std::fmod(a, 360.0);
    if (r < 0)
        r += 360.0;
    if (r >= 360.0)
        r = 0.0;
    return r;
}

// Angle of a vector in the screen convention (y down, counter-clockwise positive), in [0, 2pi).
double VectorAngle(double dx, double dy)
{
    if (dy == 0.0)
        return dx < 0 ? kPi : 0.0;
    return NormRadians(std::atan2(-dy, dx));
}

const DashPattern kDashTable[5] = {
    {1, {3}}, {2, {1, 1}}, {2, {3, 1}}, {4, {3, 1, 1, 1}}, {6, {3, 1, 1, 1, 1, 1}},
};

thread_local std::uint32_t t_noiseState = 1;

} // namespace

POINT RoundToPoint(double x, double y)
{
    return POINT{RoundCoord(x), RoundCoord(y)};
}

int IntersectLines(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, POINT& out)
{
    // Slopes in doubles: vertical lines and coincident points never divide by zero.
    if (x1 == x2) {
        if (x3 == x4)
            return 0;
        const double m2 = double(y3 - y4) / double(x3 - x4);
        out = POINT{x1, RoundCoord(y3 - m2 * x3 + m2 * x1)};
        return 1;
    }
    const double m1 = double(y1 - y2) / double(x1 - x2);
    const double c1 = y1 - m1 * x1;
    if (x3 == x4) {
        out = POINT{x3, RoundCoord(c1 + m1 * x3)};
        return 1;
    }
    const double m2 = double(y3 - y4) / double(x3 - x4);
    if (m1 == m2)
        return 0;
    const double x = (y3 - m2 * x3 - c1) / (m1 - m2);
    out = POINT{RoundCoord(x), RoundCoord(c1 + m1 * x)};
    return 1;
}

int FlattenSegments(const DPoint* pts, int segments, int tolerance, DPoint* out, int capacity)
{
    if (tolerance < 6)
        tolerance = 6;
    if (capacity < 1)
        return 0;
    int count = 0;
    out[count++] = pts[0];
    for (int s = 0; s < segments; ++s) {
        const DPoint& p0 = pts[3 * s];
        const DPoint& p1 = pts[3 * s + 1];
        const DPoint& p2 = pts[3 * s + 2];
        const DPoint& p3 = pts[3 * s + 3];
        if (p0.x == p1.x && p0.y == p1.y && p2.x == p3.x && p2.y == p3.y) {
            if (count >= capacity)
                return -s;
            out[count++] = p3;
            continue;
        }
        const double mx = double(TruncWide((p0.x + 3 * p1.x + 3 * p2.x + p3.x) / 8));
        const double my = double(TruncWide((p0.y + 3 * p1.y + 3 * p2.y + p3.y) / 8));
        long long e = TruncWide(std::fabs(mx - p0.x) + std::fabs(my - p0.y) + std::fabs(mx - p3.x) +
                                std::fabs(my - p3.y));
        if (e > 2)
            e /= tolerance;
        e = std::clamp<long long>(e, 2, 2048);
        for (long long h = 1; h < e; ++h) {
            if (count >= capacity)
                return -s;
            const double t = double(h) / double(e);
            const double u = 1.0 - t;
            const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
            out[count++] = DPoint{a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                  a * p0.y + b * p1.y + c * p2.y + d * p3.y};
        }
        if (count >= capacity)
            return -s;
        out[count++] = p3;
    }
    return count;
}

int FlattenBezier(const DPoint* pts, int count, DPoint* out, int capacity, int tolerance)
{
    const int segments = count >= 1 ? (count - 1) / 3 : 0;
    if (segments < 1)
        return 0;
    // A tolerance below 1 could never grow by doubling; start from 1 instead.
    if (tolerance < 1)
        tolerance = 1;
    while (tolerance <= 2048) {
        const int n = FlattenSegments(pts, segments, tolerance, out, capacity);
        if (n > 0)
            return n;
        tolerance *= 2;
    }
    return 0;
}

const DashPattern& GetDashPattern(int lineKind)
{
    if (lineKind < 1 || lineKind > 5)
        return kDashTable[0];
    return kDashTable[lineKind - 1];
}

void DashState::Reset(int lineKind)
{
    drawing = 1;
    index = 0;
    remaining = 0.0;
    pattern = &GetDashPattern(lineKind);
}

namespace fdc_detail {
void AdvanceDash(DashState& st, double w)
{
    if (!st.pattern)
        st.pattern = &kDashTable[0];
    st.index += 1;
    if (st.index > st.pattern->count)
        st.index = 1;
    st.drawing = (st.index & 1) ? 1 : 0;
    const double v = st.pattern->lengths[st.index - 1];
    if (w <= 1)
        st.remaining = v;
    else
        st.remaining = st.drawing ? v * w - w : v * w + w;
}
} // namespace fdc_detail

ArrowHeadShape ComputeArrowHead(double x, double y, double dx, double dy, int headKind,
                                double lineWidth, double length, double angle)
{
    ArrowHeadShape shape;
    if (dx == 0 && dy == 0)
        dx = 100;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double w = lineWidth < 1.0 ? 1.0 : lineWidth;
    const double h = (w + 1) / 2;
    double b = length;
    if (headKind == 1 || headKind == 2)
        b += h;
    const double opening = std::clamp(angle, 1.0, 80.0);
    const double cxp = x + dx * b / len, cyp = y + dy * b / len;
    const double hw = b * std::tan(opening * kPi / 360);
    const double ax = cxp + dy * hw / len, ay = cyp - dx * hw / len;
    const double ddx = cxp - dy * hw / len, ddy = cyp + dx * hw / len;
    const int penWidth = TruncInt(w);

    if (headKind == 3) {
        shape.type = ArrowHeadShape::Circle;
        const int l = TruncInt(x - b / 2), t = TruncInt(y - b / 2);
        shape.circle = RECT{l, t, l + TruncInt(b), t + TruncInt(b)};
        shape.penWidth = penWidth;
        return shape;
    }
    if (headKind == 1 || headKind == 2) {
        shape.type = ArrowHeadShape::Polygon;
        const double la = std::hypot(ax - x, ay - y), ld = std::hypot(ddx - x, ddy - y);
        const double q1x = la > 0 ? (ay - y) * h / la : 0, q1y = la > 0 ? -(ax - x) * h / la : 0;
        const double q2x = ld > 0 ? -(ddy - y) * h / ld : 0, q2y = ld > 0 ? (ddx - x) * h / ld : 0;
        const POINT l1a = RoundToPoint(x + q1x, y + q1y),
                    l1b = RoundToPoint(ax + 0.5 + q1x, ay + 0.5 + q1y);
        const POINT l2a = RoundToPoint(x + q2x, y + q2y),
                    l2b = RoundToPoint(ddx + 0.5 + q2x, ddy + 0.5 + q2y);
        const POINT ba = RoundToPoint(ax, ay), bd = RoundToPoint(ddx, ddy);
        // Lines that do not meet (only for degenerate, tiny heads) fall back to the unshrunk corner.
        if (!IntersectLines(l1a.x, l1a.y, l1b.x, l1b.y, ba.x, ba.y, bd.x, bd.y, shape.pts[0]))
            shape.pts[0] = ba;
        if (!IntersectLines(l1a.x, l1a.y, l1b.x, l1b.y, l2a.x, l2a.y, l2b.x, l2b.y, shape.pts[1]))
            shape.pts[1] = RoundToPoint(x, y);
        if (!IntersectLines(l2a.x, l2a.y, l2b.x, l2b.y, ba.x, ba.y, bd.x, bd.y, shape.pts[2]))
            shape.pts[2] = bd;
        shape.count = 3;
        if (headKind == 2) {
            shape.pts[3] = POINT{TruncInt((x + cxp + 1) / 2), TruncInt((y + cyp + 1) / 2)};
            shape.count = 4;
        }
        return shape;
    }
    shape.type = ArrowHeadShape::Strokes;
    shape.pts[0] = RoundToPoint(ax, ay);
    shape.pts[1] = POINT{TruncInt(x), TruncInt(y)};
    shape.pts[2] = RoundToPoint(ddx, ddy);
    shape.count = 3;
    shape.penWidth = penWidth;
    return shape;
}

double TriangleWave(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    if (x < 0)
        x = kPi - x;
    const long long q = TruncWide(x * 2 / kPi);
    const double f = (x - double(q) * kPi / 2) * 2 / kPi;
    switch (q % 4) {
    case 0: return f;
    case 1: return 1 - f;
    case 2: return -f;
    default: return f - 1;
    }
}

double TriangleWaveCos(double x)
{
    return TriangleWave(x + kPi / 2);
}

double SawtoothWave(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    const double a = x + kPi / 2;
    const double abs = std::fabs(a);
    const double m = abs - 2 * kPi * double(TruncWide(abs / (2 * kPi)));
    const double r = m / kPi - 1;
    return a < 0 ? -r : r;
}

double SawtoothWaveCos(double x)
{
    return SawtoothWave(x + kPi / 2);
}

int LerpChannel(int start, int difference, double fraction)
{
    const long long v = (long long)start + TruncWide(double(difference) * fraction);
    return int(std::clamp<long long>(v, 0, 255));
}

CGlobalMem CopyGlobalBlock(const CGlobalMem& block)
{
    return block.Clone();
}

void GetGradientAxis(double l, double t, double r, double b, double angle, DPoint& start,
                     DPoint& end)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double a = NormDegrees(angle);
    if (a == 0) {
        start = {l, cy};
        end = {r, cy};
    } else if (a < 90) {
        start = {l, b};
        end = {r, t};
    } else if (a == 90) {
        start = {cx, b};
        end = {cx, t};
    } else if (a < 180) {
        start = {r, b};
        end = {l, t};
    } else if (a == 180) {
        start = {r, cy};
        end = {l, cy};
    } else if (a < 270) {
        start = {r, t};
        end = {l, b};
    } else if (a == 270) {
        start = {cx, t};
        end = {cx, b};
    } else {
        start = {l, t};
        end = {r, b};
    }
}

int NextNoiseRandom()
{
    t_noiseState = t_noiseState * 214013u + 2531011u;
    return int((t_noiseState >> 16) & 0x7FFF);
}

std::uint32_t GetNoiseRandomState()
{
    return t_noiseState;
}

void SetNoiseRandomState(std::uint32_t state)
{
    t_noiseState = state;
}

// --- gradient renderer -------------------------------------------------------------------------

GradientRenderer::GradientRenderer(const GradientParams& params) : m_params(params)
{
    if (m_params.stopCount < 1)
        m_params.stopCount = 1;
    if (m_params.stopCount > 8)
        m_params.stopCount = 8;
    int e = 0;
    int c = -1;
    for (int k = 0; k < m_params.stopCount; ++k) {
        const int p = std::clamp(m_params.stopPos[k], e, 100);
        for (int q = e; q < p; ++q)
            m_stopTable[q] = c;
        e = p;
        c = k;
    }
    for (int q = e; q <= 100; ++q)
        m_stopTable[q] = c;
}

int GradientRenderer::ClampRaster(int raster)
{
    return std::clamp(raster, 16, 512);
}

COLORREF GradientRenderer::GetColor(double total, double value) const
{
    int p = 0;
    if (total != 0)
        p = int(std::clamp<long long>(TruncWide(value * 100 / total), 0, 100));
    const int k = m_stopTable[p];
    const int last = m_params.stopCount - 1;
    if (k < 0)
        return m_params.stopColor[0] & 0xFFFFFF;
    if (k >= last)
        return m_params.stopColor[last] & 0xFFFFFF;
    const double s0 = total * m_params.stopPos[k] / 100;
    const double span = total * m_params.stopPos[k + 1] / 100 - s0;
    double f = 0.0;
    if (span != 0) {
        f = (value - s0) / span;
        if (!(f >= 0))
            f = 0.0;
        else if (f > 1)
            f = 1.0;
    }
    const COLORREF a = m_params.stopColor[k], b = m_params.stopColor[k + 1];
    const int r = LerpChannel(GetRValue(a), int(GetRValue(b)) - int(GetRValue(a)), f);
    const int g = LerpChannel(GetGValue(a), int(GetGValue(b)) - int(GetGValue(a)), f);
    const int bl = LerpChannel(GetBValue(a), int(GetBValue(b)) - int(GetBValue(a)), f);
    return RGB(r, g, bl);
}

void GradientRenderer::Render(BYTE* bits, int n, const DRect& K, const DRect& F, double A,
                              double cx, double cy)
{
    const GradientParams& g = m_params;
    const double N = n;
    const double W = K.right - K.left, H = K.bottom - K.top;
    const int stride = (n * 3 + 3) & ~3;

    const double z1 = g.scale == 0 ? 1e-30 : double(g.scale);
    const double z2 = g.detail;
    const bool sharp = (g.flags & 0x0001) != 0;

    double Ap = A;
    if (g.flags & 0x0100)
        Ap = 360 - Ap;
    if (g.flags & 0x0200)
        Ap = 360 - Ap;
    const double ApRad = Ap * kPi / 180;
    const double alpha = (g.rotation + Ap) * kPi / 180;
    const double r = NormDegrees(g.rotation);

    double Sx = g.shiftX * 0.02 - 1, Sy = g.shiftY * 0.02 - 1;
    if (g.kind >= 4) {
        const double th = -ApRad;
        const double vx = -Sx, vy = -Sy;
        Sx = vx * std::cos(th) - vy * std::sin(th);
        Sy = vx * std::sin(th) + vy * std::cos(th);
    }

    // A frame point turned by A' about the turn centre, in bitmap pixels.
    const double cA = std::cos(ApRad), sA = std::sin(ApRad);
    auto mapPoint = [&](double px, double py) {
        const double x = cx + (px - cx) * cA + (py - cy) * sA;
        const double y = cy + (py - cy) * cA - (px - cx) * sA;
        return DPoint{(x - K.left) * N / W, (y - K.top) * N / H};
    };

    DPoint pc{0, 0};
    if (g.kind >= 1 && g.kind <= 3) {
        if (Ap != 0)
            pc = mapPoint(F.left + (F.right - F.left) * g.shiftX / 100,
                          F.top + (F.bottom - F.top) * g.shiftY / 100);
        else
            pc = DPoint{N * g.shiftX / 100, N * g.shiftY / 100};
    }

    // Pattern kinds: the bitmap spans the square of half-side z around S.
    double z = z1 * 0.02;
    if (g.kind == 11) {
        Sx *= z;
        Sy *= z;
    }
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    auto f = [sharp](double x) { return sharp ? SawtoothWaveCos(x) : TriangleWaveCos(x); };
    auto h = [sharp](double x) { return sharp ? SawtoothWave(x) : TriangleWave(x); };

    // Linear gradient set-up.
    double linK = 0, linL = 0, s0x = 0, s0y = 0;
    int linCase = 0; // 0 oblique, 1 vertical run (rows share a colour), 2 horizontal run
    const double phi = -Ap - r;
    if (g.kind < 1 || g.kind > 13) {
        DPoint S0, E0;
        if (Ap != 0) {
            GetGradientAxis(F.left, F.top, F.right, F.bottom, r, S0, E0);
            S0 = mapPoint(S0.x, S0.y);
            E0 = mapPoint(E0.x, E0.y);
        } else {
            GetGradientAxis(0, 0, N, N, r, S0, E0);
        }
        const double mx = (E0.x - S0.x) * g.shiftX / 100, my = (E0.y - S0.y) * g.shiftY / 100;
        S0.x += mx;
        S0.y += my;
        E0.x += mx;
        E0.y += my;
        s0x = S0.x;
        s0y = S0.y;
        if (std::fmod(phi, 180.0) == 0) {
            linCase = 2;
            linL = std::fabs(E0.x - S0.x);
        } else if (std::fmod(phi, 90.0) == 0) {
            linCase = 1;
            linL = std::fabs(E0.y - S0.y);
        } else {
            linK = -std::tan(phi * kPi / 180);
            linL = std::fabs((E0.y - S0.y) * linK) + std::fabs(E0.x - S0.x);
        }
    }

    // Noise set-up; a detail above 100 (only from damaged files) would make M zero or negative.
    long long noiseM = 1;
    double noiseD = 1;
    if (g.kind == 4) {
        noiseM = TruncWide(N / 2 * (100 - z2) / 100 + 1);
        if (noiseM < 1)
            noiseM = 1;
        noiseD = 32768 - 327.67 * z1;
    }
    const double boxPhi = (phi)*kPi / 180;
    const double sinBox = std::sin(boxPhi), cosBox = std::cos(boxPhi);

    for (int j = 0; j < n; ++j) {
        BYTE* row = bits + size_t(n - 1 - j) * size_t(stride);
        const double X0 = Sx - z, Y = Sy - z + 2 * z * j / N;
        for (int i = 0; i < n; ++i) {
            double L = 10000, v = 0;
            const double dx = i - pc.x, dy = j - pc.y;
            switch (g.kind) {
            case 1:
                L = n / 2;
                v = std::sqrt(dx * dx + dy * dy);
                break;
            case 2:
                L = n / 2;
                if (phi != 0)
                    v = std::max(std::fabs(sinBox * dy + cosBox * dx),
                                 std::fabs(cosBox * dy - sinBox * dx));
                else
                    v = std::max(std::fabs(dx), std::fabs(dy));
                break;
            case 3: {
                L = 180;
                const double a = NormDegrees(VectorAngle(dx, dy) * 180 / kPi - r - Ap);
                v = a > 180 ? 360 - a : a;
                break;
            }
            case 4:
                L = double(noiseM);
                v = double(TruncWide(NextNoiseRandom() / (noiseD / double(noiseM)) + 0.5));
                break;
            case 5:
            case 6:
            case 7:
            case 8:
            case 12: {
                const double X = X0 + 2 * z * i / N;
                const double u = X * ca - Y * sa, w = X * sa + Y * ca;
                if (g.kind == 5) {
                    const double p = 4 * u * w;
                    v = sharp ? (SawtoothWaveCos(3 * kPi * std::fabs(p) + kPi) + 1) * 5000
                              : 5000 - 5000 * TriangleWaveCos(1.5 * kPi * p);
                } else if (g.kind == 6) {
                    v = (-std::cos(5 * kPi * u) - std::cos(0.1 * z2 * kPi * w)) * 2500 + 5000;
                } else if (g.kind == 7) {
                    v = (1 - f(5 * kPi * u)) * 5000;
                } else if (g.kind == 8) {
                    v = (f(5 * kPi * u) + f(0.1 * z2 * kPi * w)) * 2500 + 5000;
                } else {
                    const long long k = TruncWide(0.1 * z2);
                    const double a = double(k) * kPi * u;
                    const double b = 2 * kPi * w;
                    bool odd = false;
                    if (k != 0) {
                        const long long m = TruncWide(a / (double(k) * kPi));
                        odd = (a >= 0 && (m & 1)) || (a < 0 && !(m & 1));
                    }
                    double wv;
                    if (odd)
                        wv = f(b + a);
                    else
                        wv = sharp ? -SawtoothWaveCos(a - b) : TriangleWaveCos(a - b);
                    v = (wv + 1) * 5000;
                }
                break;
            }
            case 9:
            case 10:
            case 11:
            case 13: {
                const double X = X0 + 2 * z * i / N;
                const double rho = std::sqrt(X * X + Y * Y);
                const double th = std::atan2(Y, X) + alpha + 2 * kPi;
                if (g.kind == 9) {
                    const long long k = TruncWide(0.1 * z2 + 1);
                    const double q = 4 * kPi * rho;
                    const long long m = TruncWide(q / (double(k) * kPi));
                    double wv;
                    if (!(m & 1))
                        wv = sharp ? -SawtoothWaveCos(q - th) : TriangleWaveCos(q - th);
                    else
                        wv = f(q + th);
                    v = (wv + 1) * 5000;
                } else if (g.kind == 10) {
                    v = (h(4 * kPi * rho - th) + h(2 * kPi * rho + th)) * 2500 + 5000;
                } else if (g.kind == 11) {
                    const double m = double(TruncWide(0.2 * z2));
                    const double t = m * th + 4 * kPi * rho;
                    const double wv = sharp ? SawtoothWaveCos(t + kPi) : -TriangleWaveCos(t);
                    v = (wv + 1) * 5000;
                } else {
                    const long long m = TruncWide(5 * 0.7071067623730956 * rho) % 5;
                    v = NormRadians(double(m) * 0.02 * z2 * kPi + th) * 10000 / (2 * kPi);
                }
                break;
            }
            default:
                L = linL;
                if (linCase == 2)
                    v = std::fabs(i - s0x);
                else if (linCase == 1)
                    v = std::fabs(j - s0y);
                else
                    v = std::fabs(i - (s0x + (j - s0y) * linK));
                break;
            }
            const COLORREF c = GetColor(L, v);
            row[3 * i] = GetBValue(c);
            row[3 * i + 1] = GetGValue(c);
            row[3 * i + 2] = GetRValue(c);
        }
    }

    if (g.flags & 0x0100) {
        // Upside down: exchange rows.
        std::vector<BYTE> tmp(static_cast<size_t>(stride));
        for (int a = 0, b = n - 1; a < b; ++a, --b) {
            std::memcpy(tmp.data(), bits + size_t(a) * stride, size_t(stride));
            std::memcpy(bits + size_t(a) * stride, bits + size_t(b) * stride, size_t(stride));
            std::memcpy(bits + size_t(b) * stride, tmp.data(), size_t(stride));
        }
    }
    if (g.flags & 0x0200) {
        // Mirrored: reverse the pixels of every row.
        for (int j = 0; j < n; ++j) {
            BYTE* row = bits + size_t(j) * stride;
            for (int a = 0, b = n - 1; a < b; ++a, --b)
                for (int c = 0; c < 3; ++c)
                    std::swap(row[3 * a + c], row[3 * b + c]);
        }
    }
}
