#include "CFDC.h"

#include "CResourceException.h"
#include "DrawStyles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Sizes of the point buffers of the shapes.
constexpr int kArcBuffer = 370;
constexpr int kRoundRectBuffer = 400;
constexpr int kBezierBuffer = 8192;

int TruncCoord(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

std::vector<POINT> RoundPoints(const DPoint* pts, int count)
{
    std::vector<POINT> out(size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        out[size_t(k)] = RoundToPoint(pts[k].x, pts[k].y);
    return out;
}

// Directions of the arc's start and end points on the ellipse in r, taken as if it were a
// circle; a1 > a0 (equal directions give a full turn).
struct ArcFrame {
    double ex, ey, rx, ry;
    double ts, te; // radians
    double a0, a1; // degrees
};

ArcFrame MakeArcFrame(const DRect& r, const DPoint& start, const DPoint& end)
{
    ArcFrame f;
    f.ex = (r.left + r.right) / 2;
    f.ey = (r.top + r.bottom) / 2;
    f.rx = (r.right - r.left) / 2;
    f.ry = (r.bottom - r.top) / 2;
    double sy = start.y - f.ey, ey = end.y - f.ey;
    if (f.rx > 1 && f.ry > 1) {
        sy *= f.rx / f.ry;
        ey *= f.rx / f.ry;
    }
    f.ts = GetVectorAngle(start.x - f.ex, sy);
    f.te = GetVectorAngle(end.x - f.ex, ey);
    f.a0 = f.ts / kRad;
    f.a1 = f.te / kRad;
    if (f.a1 <= f.a0)
        f.a1 += 360;
    return f;
}

void Put(std::vector<DPoint>& pts, int& i, const DPoint& p)
{
    if (size_t(i) >= pts.size())
        pts.resize(size_t(i) + 64);
    pts[size_t(i)] = p;
    ++i;
}

} // namespace

CFDC::CFDC(HDC hdc)
{
    if (!Attach(hdc))
        throw CResourceException();
    m_dash.Reset(1);
}

CFDC::~CFDC()
{
    Detach();
}

int CFDC::SetPrinting(int printing)
{
    const int old = m_nPrinting;
    m_nPrinting = printing;
    return old;
}

void CFDC::ValidateStyles()
{
    ::ValidateStyles(m_nLineKind, m_nFillKind, m_nStopCount, m_nStopPos, m_crStop);
}

// ---- Outlines -----------------------------------------------------------------------------------

int CFDC::DrawPolyline(const DPoint* pts, int count, bool closed)
{
    if (m_nLineKind == 0 || m_crLine == 0xFFFFFFFF)
        return 0;
    m_dash.Reset(m_nLineKind);
    if (count < 1)
        return 1;

    const int width = TruncCoord(m_dLineWidth);
    SIZE device{width, width};
    LPtoDP(&device);
    const int oldBkMode = SetBkMode(TRANSPARENT);
    if (device.cx > 1) {
        CPen pen(PS_SOLID, width, m_crLine);
        CPen* oldPen = SelectObject(&pen);
        const bool wantClose = closed && count > 1 && !(pts[count - 1] == pts[0]);
        if (m_nLineKind == 1) {
            for (int k = 0; k + 1 < count; ++k)
                DrawDashSegment(pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y);
            if (wantClose)
                DrawDashSegment(pts[count - 1].x, pts[count - 1].y, pts[0].x, pts[0].y);
        } else {
            // Dashed: the pieces of all segments are gathered and drawn together.
            DashBatch batch;
            for (int k = 0; k + 1 < count; ++k)
                CollectDashSegment(batch, pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y);
            if (wantClose)
                CollectDashSegment(batch, pts[count - 1].x, pts[count - 1].y, pts[0].x, pts[0].y);
            FlushDashes(batch);
        }
        SelectObject(oldPen);
    } else {
        int style = PS_NULL;
        switch (m_nLineKind) {
        case 1: style = PS_SOLID; break;
        case 2: style = PS_DOT; break;
        case 3: style = PS_DASH; break;
        case 4: style = PS_DASHDOT; break;
        case 5: style = PS_DASHDOTDOT; break;
        default: break;
        }
        CPen pen(style, 0, m_crLine);
        CPen* oldPen = SelectObject(&pen);
        const std::vector<POINT> ip = RoundPoints(pts, count);
        if (closed) {
            CGdiObject* oldBrush = SelectStockObject(NULL_BRUSH);
            Polygon(ip.data(), count);
            if (oldBrush)
                SelectObject(oldBrush);
        } else {
            Polyline(ip.data(), count);
        }
        SelectObject(oldPen);
    }
    SetBkMode(oldBkMode);
    return 1;
}

void CFDC::DrawDashSegment(double x1, double y1, double x2, double y2)
{
    if (m_nLineKind == 1) {
        MoveTo(RoundToPoint(x1, y1));
        LineTo(RoundToPoint(x2, y2));
        return;
    }
    DashBatch batch;
    CollectDashSegment(batch, x1, y1, x2, y2);
    FlushDashes(batch);
}

void CFDC::CollectDashSegment(DashBatch& batch, double x1, double y1, double x2, double y2)
{
    WalkDashSegment(m_dash, m_dLineWidth, x1, y1, x2, y2, [this, &batch](const DashPiece& p) {
        const POINT a = RoundToPoint(p.x0, p.y0);
        batch.last = a;
        if (!p.drawn)
            return;
        const POINT b = RoundToPoint(p.x1, p.y1);
        batch.last = b;
        if (a == b) {
            batch.dots.push_back(a);
            return;
        }
        batch.points.push_back(a);
        batch.points.push_back(b);
        if (batch.points.size() >= DashBatch::kMaxPoints)
            FlushDashes(batch);
    });
}

void CFDC::FlushDashes(DashBatch& batch)
{
    // The drawn pieces do not touch (every gap is longer than the pen is wide), so one call of
    // two-point polylines draws what a move and a line per piece would.
    if (!batch.points.empty()) {
        const std::vector<DWORD> counts(batch.points.size() / 2, 2);
        PolyPolyline(batch.points.data(), counts.data(), int(counts.size()));
        batch.points.clear();
    }
    if (!batch.dots.empty()) {
        // A drawn piece of length 0 is the round dot of the wide pen's ends; the device layer
        // draws nothing for a line without length, so the dot is filled here.
        const int w = TruncCoord(m_dLineWidth);
        const int lo = w / 2, hi = w - lo;
        CBrush brush(m_crLine);
        CBrush* oldBrush = SelectObject(&brush);
        CGdiObject* oldPen = SelectStockObject(NULL_PEN);
        for (const POINT& d : batch.dots)
            Ellipse(d.x - lo, d.y - lo, d.x + hi + 1, d.y + hi + 1);
        if (oldPen)
            SelectObject(oldPen);
        SelectObject(oldBrush);
        batch.dots.clear();
    }
    MoveTo(batch.last);
}

void CFDC::DrawArrowHead(double x, double y, double dx, double dy)
{
    const ArrowHeadShape s =
        ComputeArrowHead(x, y, dx, dy, m_nHeadKind, m_dLineWidth, m_dArrowLength, m_dArrowAngle);
    switch (s.type) {
    case ArrowHeadShape::Circle: {
        CBrush brush(m_crLine);
        CPen pen(PS_SOLID, s.penWidth, m_crLine);
        CBrush* oldBrush = SelectObject(&brush);
        CPen* oldPen = SelectObject(&pen);
        Ellipse(&s.circle);
        SelectObject(oldPen);
        SelectObject(oldBrush);
        break;
    }
    case ArrowHeadShape::Polygon: {
        CBrush brush(m_crLine);
        CBrush* oldBrush = SelectObject(&brush);
        CGdiObject* oldPen = SelectStockObject(NULL_PEN);
        Polygon(s.pts, s.count);
        if (oldPen)
            SelectObject(oldPen);
        SelectObject(oldBrush);
        break;
    }
    case ArrowHeadShape::Strokes: {
        CPen pen(PS_SOLID, s.penWidth, m_crLine);
        CPen* oldPen = SelectObject(&pen);
        MoveTo(s.pts[0]);
        LineTo(s.pts[1]);
        LineTo(s.pts[2]);
        SelectObject(oldPen);
        break;
    }
    }
}

void CFDC::ShapeArrows(const DPoint* pts, int count)
{
    if (count < 2)
        return;
    if (m_nArrowEnds & 1)
        DrawArrowHead(pts[0].x, pts[0].y, pts[1].x - pts[0].x, pts[1].y - pts[0].y);
    if (m_nArrowEnds & 2) {
        const DPoint& last = pts[count - 1];
        const DPoint& prev = pts[count - 2];
        DrawArrowHead(last.x, last.y, prev.x - last.x, prev.y - last.y);
    }
}

// ---- Arcs ---------------------------------------------------------------------------------------

int CFDC::AppendArcPoints(std::vector<DPoint>& pts, int i, double ex, double ey, double rx,
                          double ry, double a0, double a1, double turn, double cx, double cy)
{
    const double t = NormalizeAngle(turn) * kRad;
    const double s = std::sin(t), c = std::cos(t);
    const double ox = ex - cx, oy = ey - cy;

    const int n = TruncCoord((rx + ry) * kPi / 2);
    SIZE device{n, n};
    LPtoDP(&device);
    const int d = device.cx;
    const double step = d > 3 ? double(std::max(180 / d, 1)) : 45.0;

    if (i < 0)
        i = 0;
    if (pts.size() < size_t(i))
        pts.resize(size_t(i));
    for (double a = a0; a <= a1; a += step) {
        const double px = rx * std::cos(a * kRad) + ox;
        const double py = oy - ry * std::sin(a * kRad);
        const DPoint p{cx + c * px + s * py, cy + c * py - s * px};
        if (i > 0 && pts[size_t(i - 1)] == p)
            continue;
        Put(pts, i, p);
    }
    return i;
}

int CFDC::AppendArcBetween(std::vector<DPoint>& pts, int i, const DRect& r, const DPoint& start,
                           const DPoint& end, double turn, double cx, double cy, bool withCentre)
{
    const double t = NormalizeAngle(turn);
    const double tr = t * kRad;
    const ArcFrame f = MakeArcFrame(r, start, end);
    if (i < 0)
        i = 0;
    if (pts.size() < size_t(i))
        pts.resize(size_t(i));
    if (withCentre) {
        DPoint centre{f.ex, f.ey};
        RotatePoint(tr, cx, cy, centre);
        Put(pts, i, centre);
    }
    DPoint sp{f.ex + f.rx * std::cos(f.ts), f.ey - f.ry * std::sin(f.ts)};
    RotatePoint(tr, cx, cy, sp);
    Put(pts, i, sp);
    i = AppendArcPoints(pts, i, f.ex, f.ey, f.rx, f.ry, f.a0, f.a1, t, cx, cy);
    DPoint ep{f.ex + f.rx * std::cos(f.te), f.ey - f.ry * std::sin(f.te)};
    RotatePoint(tr, cx, cy, ep);
    if (!(pts[size_t(i - 1)] == ep))
        Put(pts, i, ep);
    return i;
}

DRect& CFDC::GetArcBounds(DRect& out, const DRect& r, const DPoint& start, const DPoint& end,
                          bool withCentre)
{
    const ArcFrame f = MakeArcFrame(r, start, end);
    std::vector<DPoint> pts;
    pts.reserve(kArcBuffer);
    if (withCentre)
        pts.push_back({f.ex, f.ey});
    pts.push_back({f.ex + f.rx * std::cos(f.ts), f.ey - f.ry * std::sin(f.ts)});
    for (double a = f.a0; a <= f.a1; a += 1.0)
        pts.push_back({f.ex + f.rx * std::cos(a * kRad), f.ey - f.ry * std::sin(a * kRad)});
    pts.push_back({f.ex + f.rx * std::cos(f.te), f.ey - f.ry * std::sin(f.te)});
    return GetPointsBounds(out, pts.data(), int(pts.size()));
}

void CFDC::DrawArcArrows(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                         double cx, double cy)
{
    if (!(m_nArrowEnds & 3))
        return;
    const ArcFrame f = MakeArcFrame(r, DPoint{sx, sy}, DPoint{ex, ey});
    const double t = NormalizeAngle(angle) * kRad;
    const double c = std::cos(t), s = std::sin(t);
    auto turnVector = [c, s](double vx, double vy) {
        return DPoint{vx * c + vy * s, vy * c - vx * s};
    };
    if (m_nArrowEnds & 1) {
        DPoint tip{f.ex + f.rx * std::cos(f.ts), f.ey - f.ry * std::sin(f.ts)};
        RotatePoint(t, cx, cy, tip);
        const DPoint v = turnVector(-f.rx * std::sin(f.ts), -f.ry * std::cos(f.ts));
        DrawArrowHead(tip.x, tip.y, v.x, v.y);
    }
    if (m_nArrowEnds & 2) {
        DPoint tip{f.ex + f.rx * std::cos(f.te), f.ey - f.ry * std::sin(f.te)};
        RotatePoint(t, cx, cy, tip);
        const DPoint v = turnVector(f.rx * std::sin(f.te), f.ry * std::cos(f.te));
        DrawArrowHead(tip.x, tip.y, v.x, v.y);
    }
}

// ---- Shapes -------------------------------------------------------------------------------------

void CFDC::DrawLine(double x1, double y1, double x2, double y2)
{
    const DPoint pts[2] = {{x1, y1}, {x2, y2}};
    if (!DrawPolyline(pts, 2, false))
        return;
    if (m_nArrowEnds & 1)
        DrawArrowHead(x1, y1, x2 - x1, y2 - y1);
    if (m_nArrowEnds & 2)
        DrawArrowHead(x2, y2, x1 - x2, y1 - y2);
}

void CFDC::DrawRect(const DRect& r, double angle, double cx, double cy)
{
    const double a = NormalizeAngle(angle);
    DPoint pts[4];
    RectToPolygon(r.left, r.top, r.right, r.bottom, pts);
    RotatePoints(a * kRad, cx, cy, pts, 4);
    FillPolygon(pts, 4, r.left, r.top, r.right, r.bottom, a, cx, cy);
    DrawPolyline(pts, 4, true);
}

void CFDC::DrawRoundRect(const DRect& r, double cornerWidth, double cornerHeight, double angle,
                         double cx, double cy)
{
    const double a = NormalizeAngle(angle);
    const double rx = std::min((r.right - r.left) / 2, cornerWidth / 2);
    const double ry = std::min((r.bottom - r.top) / 2, cornerHeight / 2);
    std::vector<DPoint> pts;
    pts.reserve(kRoundRectBuffer);
    int n = 0;
    n = AppendArcPoints(pts, n, r.left + rx, r.top + ry, rx, ry, 90, 180, a, cx, cy);
    n = AppendArcPoints(pts, n, r.left + rx, r.bottom - ry, rx, ry, 180, 270, a, cx, cy);
    n = AppendArcPoints(pts, n, r.right - rx, r.bottom - ry, rx, ry, 270, 360, a, cx, cy);
    n = AppendArcPoints(pts, n, r.right - rx, r.top + ry, rx, ry, 0, 90, a, cx, cy);
    FillPolygon(pts.data(), n, r.left, r.top, r.right, r.bottom, a, cx, cy);
    DrawPolyline(pts.data(), n, true);
}

void CFDC::DrawEllipse(const DRect& r, double angle, double cx, double cy)
{
    const double a = NormalizeAngle(angle);
    std::vector<DPoint> pts;
    pts.reserve(kArcBuffer);
    const int n =
        AppendArcPoints(pts, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                        (r.right - r.left) / 2, (r.bottom - r.top) / 2, 0, 360, a, cx, cy);
    FillPolygon(pts.data(), n, r.left, r.top, r.right, r.bottom, a, cx, cy);
    DrawPolyline(pts.data(), n, true);
}

int CFDC::ArcShape(int mode, const DRect& r, double sx, double sy, double ex, double ey,
                   double angle, double cx, double cy)
{
    std::vector<DPoint> pts;
    pts.reserve(kArcBuffer);
    const DPoint start{sx, sy}, end{ex, ey};
    const bool withCentre = mode == 1;
    const int n = AppendArcBetween(pts, 0, r, start, end, angle, cx, cy, withCentre);
    if (mode == 0) {
        if (DrawPolyline(pts.data(), n, false))
            DrawArcArrows(r, sx, sy, ex, ey, angle, cx, cy);
        return 1;
    }
    DRect frame;
    GetArcBounds(frame, r, start, end, withCentre);
    FillPolygon(pts.data(), n, frame.left, frame.top, frame.right, frame.bottom, angle, cx, cy);
    DrawPolyline(pts.data(), n, true);
    return 1;
}

int CFDC::DrawArc(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                  double cx, double cy)
{
    return ArcShape(0, r, sx, sy, ex, ey, angle, cx, cy);
}

int CFDC::DrawPie(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                  double cx, double cy)
{
    return ArcShape(1, r, sx, sy, ex, ey, angle, cx, cy);
}

int CFDC::DrawChord(const DRect& r, double sx, double sy, double ex, double ey, double angle,
                    double cx, double cy)
{
    return ArcShape(2, r, sx, sy, ex, ey, angle, cx, cy);
}

void CFDC::DrawLines(const DPoint* pts, int count)
{
    if (count < 2)
        return;
    if (DrawPolyline(pts, count, false))
        ShapeArrows(pts, count);
}

void CFDC::DrawPolygon(const DPoint* pts, int count, double angle)
{
    if (count < 2)
        return;
    DRect box;
    GetPointsBounds(box, pts, count);
    FillPolygon(pts, count, box.left, box.top, box.right, box.bottom, angle,
                (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    DrawPolyline(pts, count, true);
}

namespace {
int BezierTolerance(const CDC& dc)
{
    SIZE s{6, 6};
    dc.DPtoLP(&s);
    return s.cx;
}
} // namespace

void CFDC::DrawPolyBezier(const DPoint* pts, int count)
{
    if (count < 4)
        return;
    std::vector<DPoint> out(kBezierBuffer);
    const int n = FlattenBezier(pts, count, out.data(), kBezierBuffer, BezierTolerance(*this));
    if (n > 1)
        DrawLines(out.data(), n);
    else
        DrawLines(pts, count);
}

void CFDC::FillPolyBezier(const DPoint* pts, int count, double angle)
{
    std::vector<DPoint> out(kBezierBuffer);
    const int n = FlattenBezier(pts, count, out.data(), kBezierBuffer, BezierTolerance(*this));
    if (n > 1)
        DrawPolygon(out.data(), n, angle);
    else
        DrawPolygon(pts, count, angle);
}

int CFDC::DrawPolyPolygon(const DPoint* pts, const int* counts, int polygons, double angle)
{
    if (polygons <= 0 || !pts || !counts)
        return 0;
    int total = 0;
    for (int k = 0; k < polygons; ++k) {
        if (counts[k] < 2)
            return 0;
        total += counts[k];
    }
    DRect box;
    GetPointsBounds(box, pts, total);
    FillPolyPolygon(pts, counts, polygons, box.left, box.top, box.right, box.bottom, angle,
                    (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    return OutlinePolyPolygon(pts, counts, polygons);
}

int CFDC::OutlinePolyPolygon(const DPoint* pts, const int* counts, int polygons)
{
    int first = 0;
    for (int k = 0; k < polygons; ++k) {
        DrawPolyline(pts + first, counts[k], true);
        first += counts[k];
    }
    return 1;
}
