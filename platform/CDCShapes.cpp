// The drawing context's lines and shapes: how pens and brushes land on the target (cosmetic
// pixels, wide outlines, hatches and patterns through ROP2, or the printer's painter), the
// geometry clipping that keeps huge coordinates in range, and the line, polygon, Bezier, box,
// arc, rectangle-fill, pixel and region-fill calls.

#include "CDCInternal.h"
#include "CPrintedPictures.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <tuple>

using namespace cdcdetail;

namespace cdcdetail {

// ---- Geometry clipping ------------------------------------------------------------------------

// Sutherland-Hodgman against a rectangle: keeps the winding of every point inside it.
std::vector<QPointF> ClipPolygon(const std::vector<QPointF>& polygon, const QRectF& r)
{
    std::vector<QPointF> out = polygon;
    // Four passes, one per side of the rectangle; the output of one pass is the input of the next.
    // The loop ends early once nothing is left, and the result is then empty.
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        std::vector<QPointF> in;
        in.swap(out);
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        // Called only for two points on opposite sides of the edge, so the coordinate difference
        // it divides by is not zero.
        auto cross = [&](const QPointF& a, const QPointF& b) {
            double t;
            switch (edge) {
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return QPointF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t);
        };
        const std::size_t n = in.size();
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF& cur = in[i];
            // For the first point the previous one is the last, so the polygon is treated as a
            // ring whether or not its figure is closed.
            const QPointF& prev = in[(i + n - 1) % n];
            const bool ci = inside(cur);
            const bool pi = inside(prev);
            // Entering adds the crossing and then the point, staying inside adds the point,
            // leaving adds just the crossing. The square (0,0), (10,0), (10,10), (0,10) against a
            // right edge of 5 gives (0,0), (5,0), (5,10), (0,10).
            if (ci) {
                if (!pi)
                    out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (pi) {
                out.push_back(cross(prev, cur));
            }
        }
    }
    return out;
}

// Liang-Barsky: the parameter range [t0, t1] of a -> b inside r; false when outside.
bool ClipSegment(const QPointF& a, const QPointF& b, const QRectF& r, double* t0, double* t1)
{
    double lo = 0, hi = 1;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // For each side, p tells how fast the segment moves outwards across it and q how far inside
    // the start point lies. A segment from (0,0) to (10,0) against a rectangle from x = 2 to 6 has
    // -2 / -10 = 0.2 and 6 / 10 = 0.6, so its range is 0.2 to 0.6.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly beyond it or not limited by
        // it. The test also keeps the division below from dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters through the side and raises the start; a positive p leaves through
        // it and lowers the end. Once the start passes the end nothing is inside, and the outputs
        // stay unwritten.
        if (p[i] < 0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        if (lo > hi)
            return false;
    }
    *t0 = lo;
    *t1 = hi;
    return true;
}

// The rows of a mask image (non-zero pixels) as a region at offset.
QRegion RegionFromMask(const QImage& mask, const QPoint& offset)
{
    // The mask must have one byte per pixel. A row 0 0 1 1 0 1 gives a run of width 2 at x = 2 and
    // one of width 1 at x = 5.
    std::vector<QRect> rects;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        int x = 0;
        const int w = mask.width();
        while (x < w) {
            while (x < w && !row[x])
                ++x;
            const int start = x;
            while (x < w && row[x])
                ++x;
            if (x > start)
                rects.emplace_back(offset.x() + start, offset.y() + y, x - start, 1);
        }
    }
    QRegion region;
    // setRects needs rectangles that are sorted by row and then by x, do not overlap and do not
    // touch sideways. The scan order and the zero pixels between runs provide that.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

// The whole pixels a float rectangle touches, grown by grow on every side. Its edges are first
// held within the device coordinate range: a huge pen or font makes paths far larger than any
// surface, and their bounds would not fit an int. Clamped, not intersected, so that a rectangle
// of zero width or height (a straight line) keeps its place.
QRect GrownPixelBounds(const QRectF& r, int grow)
{
    const auto hold = [](double v) {
        // A NaN is not equal to itself, so it fails the comparison and becomes 0 instead of
        // reaching the conversion to int.
        return v == v ? std::clamp(v, -kCoordLimit, kCoordLimit) : 0.0;
    };
    const QRectF held(QPointF(hold(r.left()), hold(r.top())),
                      QPointF(hold(r.right()), hold(r.bottom())));
    // toAlignedRect rounds outwards: x from 1.2 to 3.7 covers pixels 1 to 3, and a grow of 1 makes
    // that 0 to 4.
    return held.toAlignedRect().adjusted(-grow, -grow, grow, grow);
}

// Pixels whose centres lie inside the path (device coordinates), limited to bounds.
QRegion Coverage(const QPainterPath& path, const QRect& bounds)
{
    // The mask is only as large as the path's part within bounds, which keeps small shapes cheap
    // on a big surface.
    const QRect box = GrownPixelBounds(path.controlPointRect(), 1).intersected(bounds);
    if (box.isEmpty())
        return QRegion();
    QImage mask(box.size(), QImage::Format_Grayscale8);
    // An image that could not be allocated gives an empty region, so nothing is drawn.
    if (mask.isNull())
        return QRegion();
    mask.fill(0);
    {
        // The painter lives in its own block because it has to finish before the mask is read.
        // Without antialiasing a pixel is either white or left at 0, which RegionFromMask relies
        // on.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.topLeft());
        p.fillPath(path, Qt::white);
    }
    return RegionFromMask(mask, box.topLeft());
}

// Angles are in radians, counterclockwise as seen on screen, and name rays from the centre. A
// positive sweep runs counterclockwise, a negative one clockwise. The result holds both end
// points, so a full turn repeats its first point at the end.
std::vector<QPointF> ArcPoints(double cx, double cy, double rx, double ry, double a0, double sweep)
{
    std::vector<QPointF> points;
    const double length = std::abs(sweep) * std::max(rx, ry);
    // A point every two pixels, between 4 and 4096 (compared as a double: a huge arc would not
    // fit an int).
    const double steps = length / 2.0 + 2;
    // For a full circle of radius 50 the length is about 314, which gives 159 steps and so 160
    // points.
    const int n = steps >= 4096 ? 4096 : steps > 4 ? int(steps) : 4;
    // On an ellipse the ray angle differs from the parameter used with cos and sin. With rx 20 and
    // ry 10 a ray at 45 degrees gives a parameter of about 63.4 degrees, and the point (8.94,
    // 8.94) from the centre does lie on that ray.
    const double t0 = std::atan2(rx * std::sin(a0), ry * std::cos(a0));
    const double a1 = a0 + sweep;
    double t1 = std::atan2(rx * std::sin(a1), ry * std::cos(a1));
    // Keep the parametric sweep in the same direction and size class as the ray sweep.
    double dt = t1 - t0;
    // atan2 returns values from -180 to 180 degrees, so the difference may have the wrong sign.
    // Going counterclockwise from 170 to -170 gives -340, and adding one turn makes it the 20
    // degrees meant.
    if (sweep > 0)
        while (dt <= 0)
            dt += 2 * M_PI;
    else
        while (dt >= 0)
            dt -= 2 * M_PI;
    // In a full turn both ends have the same parameter up to rounding, and the loops above could
    // leave a sweep of nearly nothing. Setting it outright avoids that.
    if (std::abs(sweep) >= 2 * M_PI - 1e-12)
        dt = sweep > 0 ? 2 * M_PI : -2 * M_PI;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + dt * i / n;
        // Device y grows downwards, so the sine is subtracted to make positive angles go up.
        points.emplace_back(cx + rx * std::cos(t), cy - ry * std::sin(t));
    }
    return points;
}

// ---- Brushes and pens as the target sees them ----------------------------------------------

BrushInfo MakeBrush(const DcData* d, const GdiObjectData* data)
{
    BrushInfo info;
    const auto* brush = static_cast<const BrushData*>(data);
    // The kind is checked before any brush field is read, since the cast itself verifies nothing.
    // Missing data or another kind of object returns the default info, which the fill code treats
    // as no brush.
    if (!brush || data->kind != OBJ_BRUSH)
        return info;
    // Origin, background colour and background mode are copied from the DC at this moment, so the
    // info must be made anew after one of them changes.
    info.origin = QPoint(d->s.brushOrg.x, d->s.brushOrg.y);
    info.back = d->Color(d->s.bkColor);
    info.opaque = d->s.bkMode == OPAQUE;
    switch (brush->log.lbStyle) {
    case BS_SOLID:
        info.kind = BrushInfo::Solid;
        info.color = d->Color(brush->log.lbColor);
        break;
    case BS_HATCHED:
        info.kind = BrushInfo::Hatch;
        info.color = d->Color(brush->log.lbColor);
        info.hatch = int(brush->log.lbHatch);
        break;
    case BS_PATTERN:
    case BS_DIBPATTERN:
        // A pattern brush without an image keeps the default kind and so fills nothing.
        if (brush->pattern.isNull())
            break;
        info.kind = BrushInfo::Pattern;
        info.pattern = brush->pattern.convertToFormat(QImage::Format_RGB32);
        // A monochrome pattern is coloured at drawing time: pixels with a grey value of 128 or
        // more get the background colour, darker ones the text colour. A coloured pattern on a
        // monochrome target is instead reduced to pure black and white at the same threshold.
        if (brush->monoPattern || d->Mono()) {
            const QRgb fore = d->Color(d->s.textColor);
            for (int y = 0; y < info.pattern.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(info.pattern.scanLine(y));
                for (int x = 0; x < info.pattern.width(); ++x) {
                    if (brush->monoPattern)
                        row[x] = (qGray(row[x]) >= 128) ? info.back : fore;
                    else
                        row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
                }
            }
        }
        break;
    default: break;
    }
    return info;
}

// The colour must already be mapped for the target, as DcData::Color returns it.
BrushInfo SolidBrush(QRgb color)
{
    BrushInfo info;
    info.kind = BrushInfo::Solid;
    info.color = color;
    return info;
}

// The selected pen in device terms. Cosmetic pens are plotted pixel by pixel and use pattern; wide
// pens are turned into a filled outline and use width, cap, join and dashes. The default, Null,
// draws no outline.
struct PenInfo {
    enum Kind { Null, Cosmetic, Wide } kind = Null;
    QRgb color = 0xFF000000u;
    double width = 1; // device pixels (wide pens)
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    std::vector<int> pattern; // cosmetic on/off lengths in pixels (empty: solid)
    QVector<qreal> dashes;    // wide pens: dash lengths in widths
    bool insideFrame = false;
};

PenInfo MakePen(const DcData* d)
{
    PenInfo info;
    const auto* pen = static_cast<const PenData*>(d->s.pen.get());
    if (!pen || pen->kind != OBJ_PEN)
        return info;
    // The style, type, cap and join share one number, so each is masked out before it is compared.
    const int style = int(pen->log.lopnStyle) & PS_STYLE_MASK;
    if (style == PS_NULL)
        return info;
    info.color = d->Color(pen->log.lopnColor);
    const bool geometric = (int(pen->log.lopnStyle) & PS_TYPE_MASK) == PS_GEOMETRIC;
    // The logical width is scaled by the horizontal scale alone, so the pen is equally thick in
    // both directions.
    double width = pen->log.lopnWidth.x * ScaleX(d->s);
    if (pen->log.lopnWidth.x <= 0)
        width = 0;
    // Rounding decides the kind below: a scaled width of 1.4 becomes 1 and is cosmetic, 1.5
    // becomes 2 and is wide.
    width = RoundHalfAway(width);
    switch (int(pen->log.lopnStyle) & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: info.cap = Qt::SquareCap; break;
    case PS_ENDCAP_FLAT: info.cap = Qt::FlatCap; break;
    default: info.cap = Qt::RoundCap; break;
    }
    switch (int(pen->log.lopnStyle) & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: info.join = Qt::BevelJoin; break;
    case PS_JOIN_MITER: info.join = Qt::MiterJoin; break;
    default: info.join = Qt::RoundJoin; break;
    }
    info.insideFrame = style == PS_INSIDEFRAME;
    // Besides lines up to one pixel, a dashed or dotted pen of logical width 1 or less stays
    // cosmetic at larger scales. At scale 4 a PS_DOT pen of width 1 is still a one-pixel dotted
    // line, while a PS_SOLID pen of width 1 becomes a wide pen of 4 pixels.
    if (width <= 1 ||
        (!geometric && (pen->log.lopnStyle & PS_TYPE_MASK) == PS_COSMETIC &&
         pen->log.lopnWidth.x <= 1 && style != PS_SOLID && style != PS_INSIDEFRAME)) {
        info.kind = PenInfo::Cosmetic;
        switch (style) {
        // Lengths alternate between on and off, starting with on: 18 pixels drawn, then 6 of gap.
        case PS_DASH: info.pattern = {18, 6}; break;
        case PS_DOT: info.pattern = {3, 3}; break;
        case PS_DASHDOT: info.pattern = {9, 6, 3, 6}; break;
        case PS_DASHDOTDOT: info.pattern = {9, 3, 3, 3, 3, 3}; break;
        case PS_ALTERNATE: info.pattern = {1, 1}; break;
        case PS_USERSTYLE:
            // Lengths are held between 1 and 1000, so no entry is empty and their sum stays small
            // enough for an int in ordinary styles.
            for (DWORD v : pen->userStyle)
                info.pattern.push_back(int(std::clamp<DWORD>(v, 1, 1000)));
            // On and off must pair up, or they would swap roles in every other period. The last
            // length is repeated: 5, 3, 2 becomes 5, 3, 2, 2.
            if (info.pattern.size() % 2)
                info.pattern.push_back(info.pattern.back());
            break;
        default: break;
        }
        return info;
    }
    info.kind = PenInfo::Wide;
    info.width = width;
    switch (style) {
    // Wide dashes are multiples of the pen width, the unit QPainterPathStroker uses: 3, 1 at width
    // 4 means 12 pixels on and 4 off.
    case PS_DASH: info.dashes = {3, 1}; break;
    case PS_DOT: info.dashes = {1, 1}; break;
    case PS_DASHDOT: info.dashes = {3, 1, 1, 1}; break;
    case PS_DASHDOTDOT: info.dashes = {3, 1, 1, 1, 1, 1}; break;
    case PS_USERSTYLE:
        // User lengths are in pixels and are divided by the width to match that unit: 10 at width
        // 4 becomes 2.5. The lower bound keeps a zero entry from making an empty dash.
        for (DWORD v : pen->userStyle)
            info.dashes.push_back(std::max(0.01, double(v) / std::max(1.0, width)));
        if (info.dashes.size() % 2)
            info.dashes.push_back(info.dashes.back());
        break;
    default: break;
    }
    return info;
}

// ---- Raster work ------------------------------------------------------------------------------

template <class F>
void ForEachPixel(QImage* image, const QRegion& region, F&& f)
{
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                row[x] = f(x, y, row[x]);
        }
    }
}

QRegion RegionOfPixels(std::vector<QPoint> pixels)
{
    // Sorting by row and then by x brings neighbours and duplicates together and yields the order
    // setRects needs.
    std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < pixels.size();) {
        const int y = pixels[i].y();
        int x0 = pixels[i].x();
        int x1 = x0;
        ++i;
        // A pixel joins the run when it repeats the last one or follows it directly. In one row, x
        // values 5, 5, 6, 8 give a run of width 2 at 5 and one of width 1 at 8.
        while (i < pixels.size() && pixels[i].y() == y && pixels[i].x() <= x1 + 1) {
            x1 = std::max(x1, pixels[i].x());
            ++i;
        }
        rects.emplace_back(x0, y, x1 - x0 + 1, 1);
    }
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

// One pixel of a cosmetic line. When on is false the pixel belongs to a dash gap, which ApplyHits
// paints in the background colour in opaque mode and skips otherwise.
struct PixelHit {
    int x, y;
    bool on;
};

// The pixels of a cosmetic polyline: each segment without its last point (a closed one comes
// back to its start). The dash phase continues from segment to segment.
std::vector<PixelHit> CosmeticPixels(const std::vector<QPoint>& points, bool closed,
                                     const PenInfo& pen, const QRect& limit, int* phase)
{
    std::vector<PixelHit> hits;
    const std::size_t n = points.size();
    if (n < 2 && !(closed && n == 1))
        return hits;
    int period = 0;
    // A solid pen has no pattern, leaving the period at 0; the dash code below is then skipped and
    // the phase does not move.
    for (int v : pen.pattern)
        period += v;
    const QRectF guard = QRectF(limit).adjusted(-1, -1, 1, 1);
    // A closed figure has one more segment, from the last point back to the first, which the
    // modulo below provides.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % n];
        // The difference of two ints may not fit an int, so the stepping is done in 64 bits.
        const std::int64_t dx = std::int64_t(b.x()) - a.x();
        const std::int64_t dy = std::int64_t(b.y()) - a.y();
        // One pixel is plotted per step along the longer axis, for k from 0 to steps - 1. The end
        // point is left to the next segment, so a shared corner is not plotted twice, which would
        // undo itself under an XOR mode.
        const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
        if (steps == 0)
            continue;
        double t0, t1;
        // Only the steps near the surface are walked, so a line millions of pixels long costs no
        // more than its visible part. The range is widened by a step at both ends against
        // rounding, and the exact test on limit follows.
        if (ClipSegment(QPointF(a), QPointF(b), guard, &t0, &t1)) {
            std::int64_t k0 = std::max<std::int64_t>(0, std::int64_t(std::floor(t0 * steps)) - 1);
            std::int64_t k1 =
                std::min<std::int64_t>(steps - 1, std::int64_t(std::ceil(t1 * steps)) + 1);
            const bool xMajor = std::llabs(dx) >= std::llabs(dy);
            for (std::int64_t k = k0; k <= k1; ++k) {
                std::int64_t x, y;
                if (xMajor) {
                    x = a.x() + (dx > 0 ? k : -k);
                    // The other coordinate is k * dy / steps rounded to the nearest integer, with
                    // halves going up, in whole numbers. With dx = 4 and dy = 2 the rows for k = 0
                    // to 3 are 0, 1, 1, 2. C++ division truncates towards zero, so a negative
                    // numerator takes the second form to round down; lines of either direction
                    // then follow one rule.
                    const std::int64_t num = 2 * k * dy + steps;
                    y = a.y() +
                        (num >= 0 ? num / (2 * steps) : -((-num + 2 * steps - 1) / (2 * steps)));
                } else {
                    y = a.y() + (dy > 0 ? k : -k);
                    const std::int64_t num = 2 * k * dx + steps;
                    x = a.x() +
                        (num >= 0 ? num / (2 * steps) : -((-num + 2 * steps - 1) / (2 * steps)));
                }
                if (!limit.contains(int(x), int(y)))
                    continue;
                bool on = true;
                if (period > 0) {
                    // The position within the period is found and walked through the lengths; an
                    // even index is on. With lengths 18 and 6, phase 0 and k = 20, the position 20
                    // passes the first 18 and leaves 2, which falls in the gap.
                    int pos = int((std::int64_t(*phase) + k) % period);
                    for (std::size_t j = 0; j < pen.pattern.size(); ++j) {
                        if (pos < pen.pattern[j]) {
                            on = (j % 2) == 0;
                            break;
                        }
                        pos -= pen.pattern[j];
                    }
                }
                hits.push_back(PixelHit{int(x), int(y), on});
            }
        }
        // The phase advances by the full length of the segment even if it was partly or wholly
        // clipped, so the dashes do not shift with the visible part. With a period of 24, a
        // segment of 30 steps moves the phase from 0 to 6.
        if (period > 0)
            *phase = int((std::int64_t(*phase) + steps) % period);
    }
    return hits;
}

void ApplyHits(DcData* d, QImage* image, const std::vector<PixelHit>& hits, const PenInfo& pen,
               const QRegion& visible)
{
    // With a single rectangle the bounding box is the region itself, and testing it is much
    // cheaper than asking the region for every pixel.
    const bool simple = visible.rectCount() <= 1;
    const QRect box = visible.boundingRect();
    const bool opaque = d->s.bkMode == OPAQUE;
    const QRgb back = d->Color(d->s.bkColor);
    for (const PixelHit& h : hits) {
        if (!h.on && !opaque)
            continue;
        if (simple ? !box.contains(h.x, h.y) : !visible.contains(QPoint(h.x, h.y)))
            continue;
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(h.y));
        // The colour goes through ROP2 with the pixel already there, so a pixel listed twice is
        // combined twice.
        row[h.x] = Rop2(d->s.rop2, h.on ? pen.color : back, row[h.x]);
    }
}

QRect HitsBounds(const std::vector<PixelHit>& hits)
{
    // Without hits the null rectangle leaves the caller's union unchanged.
    if (hits.empty())
        return QRect();
    int x0 = hits[0].x, x1 = x0, y0 = hits[0].y, y1 = y0;
    for (const PixelHit& h : hits) {
        x0 = std::min(x0, h.x);
        x1 = std::max(x1, h.x);
        y0 = std::min(y0, h.y);
        y1 = std::max(y1, h.y);
    }
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// Fills the region with the brush through ROP2.
void FillRegionRaster(QImage* image, const QRegion& region, const BrushInfo& brush, int rop)
{
    if (brush.kind == BrushInfo::None || rop == R2_NOP || region.isEmpty())
        return;
    ForEachPixel(image, region, [&](int x, int y, QRgb dst) {
        QRgb p;
        // Where the brush has no colour for a pixel, the pixel keeps its value.
        if (!brush.Pixel(x, y, &p))
            return dst;
        return Rop2(rop, p, dst);
    });
}

void ApplyClip(QPainter& p, const DcData* d)
{
    if (d->Clipped())
        p.setClipRegion(d->Visible());
}

// A printer only lays colour on the page: copy and mask (ink over white paper) draw the colour,
// NOT-copy its inverse, black and white themselves; modes that read the page draw nothing.
bool PrinterRop(int rop, QRgb* color)
{
    switch (rop) {
    case R2_COPYPEN:
    case R2_MASKPEN: return true;
    case R2_BLACK: *color = 0xFF000000u; return true;
    case R2_WHITE: *color = 0xFFFFFFFFu; return true;
    // The colour bits are inverted and the alpha forced back to opaque: red 0xFFFF0000 becomes
    // cyan 0xFF00FFFF.
    case R2_NOTCOPYPEN: *color = ~*color | 0xFF000000u; return true;
    default: return false;
    }
}

// Points are recorded in device coordinates, so a later change of mapping does not move figures
// already in the path.
void RecordPath(DcData* d, const std::vector<Figure>& figures)
{
    for (const Figure& f : figures) {
        if (f.points.empty())
            continue;
        d->path.moveTo(f.points[0]);
        for (std::size_t i = 1; i < f.points.size(); ++i)
            d->path.lineTo(f.points[i]);
        if (f.closed)
            d->path.closeSubpath();
    }
}

// Builds the centre lines for a wide pen. Figures inside the guard stay whole; others are cut
// segment by segment, so that huge coordinates do not reach the stroker.
QPainterPath WidePath(const std::vector<Figure>& figures, const QRectF& guard)
{
    QPainterPath path;
    for (const Figure& f : figures) {
        const std::size_t n = f.points.size();
        if (n < 2)
            continue;
        std::vector<QPointF> pts(n);
        bool inside = true;
        for (std::size_t i = 0; i < n; ++i) {
            // Whole device coordinates name pixels, and adding half a pixel moves the line onto
            // their centres. Without it a pen of odd width would lie half a pixel off.
            pts[i] = f.points[i] + QPointF(0.5, 0.5);
            inside = inside && guard.contains(pts[i]);
        }
        if (inside) {
            path.moveTo(pts[0]);
            for (std::size_t i = 1; i < n; ++i)
                path.lineTo(pts[i]);
            if (f.closed)
                path.closeSubpath();
            continue;
        }
        // A cut figure is no longer a closed loop, so its closing edge is added as an ordinary
        // segment instead of through closeSubpath.
        const std::size_t segments = f.closed ? n : n - 1;
        bool penUp = true;
        for (std::size_t i = 0; i < segments; ++i) {
            const QPointF a = pts[i];
            const QPointF b = pts[(i + 1) % n];
            double t0, t1;
            if (!ClipSegment(a, b, guard, &t0, &t1)) {
                penUp = true;
                continue;
            }
            const QPointF ca = a + (b - a) * t0;
            const QPointF cb = a + (b - a) * t1;
            // A new subpath starts where the previous segment was cut or this one enters the
            // guard. Segments that meet uncut stay connected and so keep their joins. The cuts lie
            // outside the surface by more than the pen width, so their caps do not show.
            if (penUp || t0 > 0)
                path.moveTo(ca);
            path.lineTo(cb);
            penUp = t1 < 1;
        }
    }
    return path;
}

QPainterPath StrokeOutline(const QPainterPath& path, const PenInfo& pen)
{
    QPainterPathStroker stroker;
    stroker.setWidth(pen.width);
    stroker.setCapStyle(pen.cap);
    stroker.setJoinStyle(pen.join);
    if (!pen.dashes.isEmpty())
        stroker.setDashPattern(pen.dashes);
    QPainterPath outline = stroker.createStroke(path);
    // A stroke's outline overlaps itself at joins and crossings; under the odd-even rule those
    // parts would become holes.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

std::vector<QPoint> RoundPoints(const std::vector<QPointF>& points)
{
    std::vector<QPoint> out;
    out.reserve(points.size());
    for (const QPointF& p : points)
        out.emplace_back(ClampToInt(RoundHalfAway(p.x())), ClampToInt(RoundHalfAway(p.y())));
    return out;
}

// The colour is passed separately because PrinterRop may have changed it from the pen's own.
QPen PrinterPen(const PenInfo& pen, QRgb color)
{
    QPen qp(QColor::fromRgb(color));
    if (pen.kind == PenInfo::Cosmetic) {
        // Width 0 with the cosmetic flag gives the thinnest line the painter draws, whatever its
        // transform.
        qp.setWidth(0);
        qp.setCosmetic(true);
        if (!pen.pattern.empty()) {
            QVector<qreal> dashes;
            for (int v : pen.pattern)
                dashes.push_back(v);
            qp.setDashPattern(dashes);
        }
    } else {
        qp.setWidthF(pen.width);
        qp.setCapStyle(pen.cap);
        qp.setJoinStyle(pen.join);
        if (!pen.dashes.isEmpty())
            qp.setDashPattern(pen.dashes);
    }
    return qp;
}

// Fills (when fill is set and a brush is selected) and outlines the figures with the DC's
// pen and brush through ROP2; records them instead while a path is open.
void DrawFigures(DcData* d, const std::vector<Figure>& figures, bool fill, bool continuePhase)
{
    // Recording comes before the checks on surface, pen and brush, so a figure enters the path
    // even when neither pen nor brush would draw it.
    if (d->pathOpen) {
        RecordPath(d, figures);
        return;
    }
    const QRect surface = d->Surface();
    if (surface.isEmpty())
        return;
    const BrushInfo brush = fill ? MakeBrush(d, d->s.brush.get()) : BrushInfo();
    const PenInfo pen = MakePen(d);
    if (brush.kind == BrushInfo::None && pen.kind == PenInfo::Null)
        return;
    // The guard reaches beyond the surface by the pen width as well, so that the edges and caps
    // made by clipping stay out of sight.
    const double margin = kGuard + (pen.kind == PenInfo::Wide ? pen.width : 0);
    const QRectF guard = QRectF(surface).adjusted(-margin, -margin, margin, margin);
    // Calls that continue from the current position keep the dash phase, so a line built from
    // several LineTo calls is dashed as one; other figures start the pattern afresh.
    if (!continuePhase)
        d->dashPhase = 0;

    QPainterPath fillPath;
    fillPath.setFillRule(d->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (brush.kind != BrushInfo::None) {
        for (const Figure& f : figures) {
            // Fewer than three points enclose no area, so a two-point polygon gets an outline but
            // no fill.
            if (f.points.size() < 3)
                continue;
            const std::vector<QPointF> clipped = ClipPolygon(f.points, guard);
            if (clipped.size() < 3)
                continue;
            // The figures go into one path, so the fill rule works across them: with the odd-even
            // rule a polygon inside another cuts a hole.
            fillPath.addPolygon(QPolygonF(QList<QPointF>(clipped.begin(), clipped.end())));
            fillPath.closeSubpath();
        }
    }
    QPainterPath wide;
    if (pen.kind == PenInfo::Wide)
        wide = WidePath(figures, guard);

    if (d->kind == Target::Printer) {
        QPainter* p = d->ClippedPrinter();
        if (!p)
            return;
        p->save();
        if (!fillPath.isEmpty()) {
            // PrinterRop may change the colour, so it works on a copy. When it returns false, this
            // part is not printed.
            BrushInfo b = brush;
            if (PrinterRop(d->s.rop2, &b.color))
                p->fillPath(fillPath, b.ToQBrush());
        }
        QRgb color = pen.color;
        if (pen.kind != PenInfo::Null && PrinterRop(d->s.rop2, &color)) {
            p->setPen(PrinterPen(pen, color));
            p->setBrush(Qt::NoBrush);
            for (const Figure& f : figures) {
                if (f.points.size() < 2)
                    continue;
                // ClipPolygon treats its points as a ring, which suits closed figures; an open
                // polyline is handed over with its points as they are.
                const std::vector<QPointF> clipped = ClipPolygon(f.points, guard);
                if (f.closed && clipped.size() >= 2)
                    p->drawPolygon(clipped.data(), int(clipped.size()));
                else if (!f.closed)
                    p->drawPolyline(f.points.data(), int(f.points.size()));
            }
        }
        p->restore();
        return;
    }

    QImage* image = d->TargetImage();
    if (!image || image->isNull())
        return;
    const QRegion visible = d->Visible();
    if (visible.isEmpty())
        return;
    std::vector<PixelHit> hits;
    if (pen.kind == PenInfo::Cosmetic) {
        // The figures share the DC's dash phase, so the pattern runs on from one to the next
        // within a call.
        for (const Figure& f : figures) {
            const std::vector<PixelHit> h =
                CosmeticPixels(RoundPoints(f.points), f.closed, pen, surface, &d->dashPhase);
            hits.insert(hits.end(), h.begin(), h.end());
        }
    }
    QPainterPath outline;
    if (pen.kind == PenInfo::Wide && !wide.isEmpty())
        outline = StrokeOutline(wide, pen);

    const int rop = d->s.rop2;
    // The changed area is gathered as one rectangle of fill, outline and cosmetic pixels, for
    // Touch at the end.
    QRect touched = GrownPixelBounds(fillPath.controlPointRect(), 1);
    touched |= GrownPixelBounds(outline.controlPointRect(), 1);
    touched |= HitsBounds(hits);
    if (rop == R2_COPYPEN) {
        // In copy mode the outline simply overwrites the fill beneath it, so the painter can do
        // both in turn. Its block ends before ApplyHits writes to the image rows directly.
        if (!fillPath.isEmpty() || !outline.isEmpty()) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing, false);
            ApplyClip(p, d);
            if (!fillPath.isEmpty())
                p.fillPath(fillPath, brush.ToQBrush());
            if (!outline.isEmpty())
                p.fillPath(outline, QColor::fromRgb(pen.color));
        }
        if (!hits.empty())
            ApplyHits(d, image, hits, pen, visible);
    } else if (rop != R2_NOP) {
        // Each pixel once: the outline is taken out of the fill.
        QRegion outlineRegion;
        if (!outline.isEmpty()) {
            outlineRegion = Coverage(outline, surface).intersected(visible);
        } else if (!hits.empty()) {
            // The cosmetic pixels become a region so that they can be taken out of the fill in the
            // same way as a wide outline.
            std::vector<QPoint> pixels;
            pixels.reserve(hits.size());
            for (const PixelHit& h : hits)
                pixels.emplace_back(h.x, h.y);
            outlineRegion = RegionOfPixels(std::move(pixels));
        }
        if (!fillPath.isEmpty()) {
            // Under a mode such as XOR, a border pixel both filled and stroked would be combined
            // with the page twice and end in a third colour.
            const QRegion fillRegion =
                Coverage(fillPath, surface).intersected(visible).subtracted(outlineRegion);
            FillRegionRaster(image, fillRegion, brush, rop);
        }
        if (!outline.isEmpty())
            FillRegionRaster(image, outlineRegion, SolidBrush(pen.color), rop);
        if (!hits.empty())
            ApplyHits(d, image, hits, pen, visible);
    }
    d->Touch(touched);
}

// Fills a device region with a brush (no outline, ROP2 applies unless copy is forced).
void FillDeviceRegion(DcData* d, const QRegion& region, const BrushInfo& brush, int rop)
{
    if (brush.kind == BrushInfo::None || region.isEmpty())
        return;
    if (d->kind == Target::Printer) {
        BrushInfo b = brush;
        if (!PrinterRop(rop, &b.color))
            return;
        if (b.kind == BrushInfo::Solid) {
            // The region's rectangles, the shape of a PDF's own rectangle operator.
            if (QPainter* p = d->SolidFillPrinter(b.color)) {
                // The region's rectangles do not overlap, so they can be drawn together without
                // covering a spot twice.
                const std::vector<QRectF> rects(region.begin(), region.end());
                p->drawRects(rects.data(), int(rects.size()));
            }
            return;
        }
        QPainter* p = d->ClippedPrinter();
        if (!p)
            return;
        // Hatches and patterns are filled as one path, with the brush applied across the whole
        // region.
        QPainterPath path;
        path.addRegion(region);
        p->save();
        p->fillPath(path, b.ToQBrush());
        p->restore();
        return;
    }
    QImage* image = d->TargetImage();
    if (!image || image->isNull())
        return;
    // Intersecting with the visible region keeps the writes inside the image, as ForEachPixel
    // requires.
    const QRegion visible = region.intersected(d->Visible());
    if (visible.isEmpty())
        return;
    if (rop == R2_COPYPEN) {
        QPainter p(image);
        // The clip gives the fill its shape, so filling the bounding rectangle is enough.
        p.setClipRegion(visible);
        p.fillRect(visible.boundingRect(), brush.ToQBrush());
    } else {
        FillRegionRaster(image, visible, brush, rop);
    }
    d->Touch(visible.boundingRect());
}

// Device rectangle (exclusive right and bottom) of two logical corners.
QRect DeviceRect(const DcState& s, int left, int top, int right, int bottom)
{
    const QPoint a = ToDevice(s, left, top);
    const QPoint b = ToDevice(s, right, bottom);
    // Sorting the corners accepts swapped arguments and mappings with a flipped axis. The QRect
    // made from two points includes both, hence the - 1: device edges 0 and 10 give columns 0 to
    // 9. Equal edges give an empty rectangle, which callers test with isEmpty.
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int bt = std::max(a.y(), b.y());
    return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
}

} // namespace cdcdetail

// ---- Lines and shapes ------------------------------------------------------------------------------

namespace {

std::vector<QPointF> DevicePoints(const DcState& s, const POINT* points, int count)
{
    std::vector<QPointF> out;
    out.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        out.emplace_back(ToDevice(s, points[i].x, points[i].y));
    return out;
}

// Counts of points are checked against this before anything is allocated.
constexpr int kMaxPoints = 1 << 24;

} // namespace

POINT CDC::MoveTo(int x, int y)
{
    if (!m_hDC)
        return POINT{};
    const POINT old = m_hDC->s.current;
    // The current position is kept in logical units and mapped when used, so a later change of
    // mapping also changes where the next line starts on the device.
    m_hDC->s.current = POINT{x, y};
    // Moving the pen starts the dash pattern again for the LineTo calls that follow.
    m_hDC->dashPhase = 0;
    if (m_hDC->pathOpen)
        m_hDC->path.moveTo(ToDevice(m_hDC->s, x, y));
    return old;
}

POINT CDC::GetCurrentPosition() const
{
    return m_hDC ? m_hDC->s.current : POINT{};
}

BOOL CDC::LineTo(int x, int y)
{
    if (!m_hDC)
        return FALSE;
    const POINT from = m_hDC->s.current;
    m_hDC->s.current = POINT{x, y};
    if (m_hDC->pathOpen) {
        // A path that has just begun has no point yet, so its first line needs a start at the old
        // current position; otherwise QPainterPath would start it at the origin.
        if (m_hDC->path.elementCount() == 0)
            m_hDC->path.moveTo(ToDevice(m_hDC->s, from.x, from.y));
        m_hDC->path.lineTo(ToDevice(m_hDC->s, x, y));
        return TRUE;
    }
    Figure f;
    f.points = {QPointF(ToDevice(m_hDC->s, from.x, from.y)), QPointF(ToDevice(m_hDC->s, x, y))};
    // The last argument keeps the dash phase of the previous line.
    DrawFigures(m_hDC, {f}, false, true);
    return TRUE;
}

// Neither reads nor moves the current position, unlike PolylineTo.
BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!m_hDC || !points || count < 2 || count > kMaxPoints)
        return FALSE;
    Figure f;
    f.points = DevicePoints(m_hDC->s, points, count);
    DrawFigures(m_hDC, {f}, false);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!m_hDC || !points || count < 1 || count > kMaxPoints)
        return FALSE;
    Figure f;
    // The old current position is the first point of the figure and must be read before it is
    // replaced below.
    f.points.push_back(QPointF(ToDevice(m_hDC->s, m_hDC->s.current.x, m_hDC->s.current.y)));
    const std::vector<QPointF> rest = DevicePoints(m_hDC->s, points, count);
    f.points.insert(f.points.end(), rest.begin(), rest.end());
    m_hDC->s.current = points[count - 1];
    if (m_hDC->pathOpen) {
        if (m_hDC->path.elementCount() == 0)
            m_hDC->path.moveTo(f.points[0]);
        // Index 0 is the current position, where the path already stands, so recording begins with
        // index 1.
        for (std::size_t i = 1; i < f.points.size(); ++i)
            m_hDC->path.lineTo(f.points[i]);
        return TRUE;
    }
    DrawFigures(m_hDC, {f}, false, true);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines)
{
    if (!m_hDC || !points || !counts || polylines <= 0)
        return FALSE;
    std::vector<Figure> figures;
    std::int64_t offset = 0;
    for (int i = 0; i < polylines; ++i) {
        // The counts are checked as the figures are built, before anything is drawn, so a bad
        // entry rejects the whole call. The 64-bit offset keeps the sum from overflowing.
        if (counts[i] < 2 || offset + counts[i] > kMaxPoints)
            return FALSE;
        Figure f;
        f.points = DevicePoints(m_hDC->s, points + offset, int(counts[i]));
        figures.push_back(std::move(f));
        offset += counts[i];
    }
    DrawFigures(m_hDC, figures, false);
    return TRUE;
}

namespace {

// Device points of a poly-Bezier (3n + 1 points), flattened, or appended to the path.
bool BezierFigure(DcData* d, const QPointF& start, const POINT* points, int count, Figure* f)
{
    // In an open path the curves go straight into it: a figure starts at start unless the path
    // already stands there (QPainterPath::connectPath would join it to the previous figure).
    QPainterPath own(start);
    QPainterPath* path = &own;
    if (d->pathOpen) {
        // The comparison is made in device coordinates; a different position starts a new figure.
        if (d->path.elementCount() == 0 || d->path.currentPosition() != start)
            d->path.moveTo(start);
        path = &d->path;
    }
    // Three points make one curve: two control points and the end, which is the start of the next.
    for (int i = 0; i + 2 < count; i += 3) {
        path->cubicTo(QPointF(ToDevice(d->s, points[i].x, points[i].y)),
                      QPointF(ToDevice(d->s, points[i + 1].x, points[i + 1].y)),
                      QPointF(ToDevice(d->s, points[i + 2].x, points[i + 2].y)));
    }
    // False tells the caller that the curves are already in the path and nothing is left to draw.
    if (d->pathOpen)
        return false;
    const QList<QPolygonF> polygons = own.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons)
        f->points.insert(f->points.end(), polygon.begin(), polygon.end());
    return true;
}

} // namespace

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    // One start point plus three for each curve: 4, 7, 10 and so on. PolyBezierTo takes its start
    // from the current position and so needs a multiple of 3.
    if (!m_hDC || !points || count < 4 || (count - 1) % 3 != 0 || count > kMaxPoints)
        return FALSE;
    Figure f;
    if (BezierFigure(m_hDC, QPointF(ToDevice(m_hDC->s, points[0].x, points[0].y)), points + 1,
                     count - 1, &f))
        DrawFigures(m_hDC, {f}, false);
    return TRUE;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    if (!m_hDC || !points || count < 3 || count % 3 != 0 || count > kMaxPoints)
        return FALSE;
    Figure f;
    // The start is mapped before the current position moves to the end of the last curve.
    const QPointF start(ToDevice(m_hDC->s, m_hDC->s.current.x, m_hDC->s.current.y));
    m_hDC->s.current = points[count - 1];
    if (BezierFigure(m_hDC, start, points, count, &f))
        DrawFigures(m_hDC, {f}, false, true);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!m_hDC || !points || count < 2 || count > kMaxPoints)
        return FALSE;
    Figure f;
    f.points = DevicePoints(m_hDC->s, points, count);
    // The edge back to the first point comes from this flag, so callers need not repeat that
    // point.
    f.closed = true;
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polygons)
{
    if (!m_hDC || !points || !counts || polygons <= 0)
        return FALSE;
    std::vector<Figure> figures;
    std::int64_t offset = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2 || offset + counts[i] > kMaxPoints)
            return FALSE;
        Figure f;
        f.points = DevicePoints(m_hDC->s, points + offset, counts[i]);
        f.closed = true;
        figures.push_back(std::move(f));
        offset += counts[i];
    }
    // One call for the whole set lets the polygon fill mode decide about overlaps between the
    // polygons; separate calls would fill each on its own.
    DrawFigures(m_hDC, figures, true);
    return TRUE;
}

namespace {

// The box of a boxed shape in pixel-centre coordinates: (left, top) to (right - 1, bottom - 1)
// of the device rectangle. False when it is empty.
bool DeviceBox(const DcData* d, int left, int top, int right, int bottom, QRectF* box)
{
    const QPointF a = ToDeviceF(d->s, left, top);
    const QPointF b = ToDeviceF(d->s, right, bottom);
    // Edges are rounded before the box is measured, so the shape lands on whole pixels. Device
    // edges 10 and 20 give a box from 10 to 19, the centres of its outermost pixels.
    const double l = RoundHalfAway(std::min(a.x(), b.x()));
    const double r = RoundHalfAway(std::max(a.x(), b.x()));
    const double t = RoundHalfAway(std::min(a.y(), b.y()));
    const double bt = RoundHalfAway(std::max(a.y(), b.y()));
    // Comparisons with NaN are false, so a NaN would pass the first two tests; isfinite rejects it
    // together with infinities.
    if (r - l < 1 || bt - t < 1 || !std::isfinite(l + r + t + bt))
        return false;
    *box = QRectF(
        QPointF(std::clamp(l, -kCoordLimit, kCoordLimit), std::clamp(t, -kCoordLimit, kCoordLimit)),
        QPointF(std::clamp(r - 1, -kCoordLimit, kCoordLimit),
                std::clamp(bt - 1, -kCoordLimit, kCoordLimit)));
    return true;
}

// An inside-frame pen keeps the outline within the box.
QRectF InsideFrame(const DcData* d, QRectF box)
{
    const PenInfo pen = MakePen(d);
    if (pen.kind == PenInfo::Wide && pen.insideFrame) {
        // The line is centred on the box edge, so the box shrinks by half of what exceeds one
        // pixel. At width 5 a box from 10 to 19 becomes 12 to 17, and the stroke covers pixels 10
        // to 19. A box too small for this is left as it is.
        const double h = (pen.width - 1) / 2;
        if (box.width() > 2 * h && box.height() > 2 * h)
            box.adjust(h, h, -h, -h);
    }
    return box;
}

bool WorldRotates(const DcState& s)
{
    // Nonzero cross terms mean that the transform turns or shears, so a logical box is no longer
    // an upright device box. A transform that just scales or shifts returns false.
    return !WorldIsIdentity(s) && (s.world.m12() != 0 || s.world.m21() != 0);
}

// Points of a boxed shape computed in logical space and mapped, for a turning world transform.
std::vector<QPointF> MapLogical(const DcState& s, const std::vector<QPointF>& logical)
{
    std::vector<QPointF> out;
    out.reserve(logical.size());
    for (const QPointF& p : logical)
        out.push_back(ToDeviceF(s, p.x(), p.y()));
    return out;
}

enum class ArcKind { Arc, Pie, Chord };

// The arc of a boxed ellipse from the ray to (x3, y3) to the ray to (x4, y4): its points in
// device coordinates, and the centre.
bool ArcFigure(const DcData* d, int left, int top, int right, int bottom, int x3, int y3, int x4,
               int y4, std::vector<QPointF>* points, QPointF* centre)
{
    const DcState& s = d->s;
    // Under a turning transform the arc is computed in logical space and its points are mapped one
    // by one, since a device box could not describe the tilted ellipse.
    if (WorldRotates(s)) {
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
        if (rx <= 0 || ry <= 0)
            return false;
        const double a0 = std::atan2(-(y3 - cy), x3 - cx);
        double a1 = std::atan2(-(y4 - cy), x4 - cx);
        double sweep = a1 - a0;
        // This brings the counterclockwise sweep above 0 and up to one turn.
        while (sweep <= 0)
            sweep += 2 * M_PI;
        if (s.arcDirection == AD_CLOCKWISE)
            sweep -= 2 * M_PI;
        *points = MapLogical(s, ArcPoints(cx, cy, rx, ry, a0, sweep));
        *centre = ToDeviceF(s, cx, cy);
        return true;
    }
    QRectF box;
    if (!DeviceBox(d, left, top, right, bottom, &box))
        return false;
    box = InsideFrame(d, box);
    const double cx = (box.left() + box.right()) / 2, cy = (box.top() + box.bottom()) / 2;
    const double rx = box.width() / 2, ry = box.height() / 2;
    const QPointF p3 = ToDeviceF(s, x3, y3);
    const QPointF p4 = ToDeviceF(s, x4, y4);
    // The y difference is negated because device y grows downwards while ArcPoints expects angles
    // that grow counterclockwise.
    const double a0 = std::atan2(-(p3.y() - cy), p3.x() - cx);
    const double a1 = std::atan2(-(p4.y() - cy), p4.x() - cx);
    double sweep = a1 - a0;
    // The small tolerance makes two rays that differ only by rounding count as the same direction.
    while (sweep <= 1e-12)
        sweep += 2 * M_PI;
    // Clockwise takes the other way round between the same rays: 90 degrees becomes -270.
    if (s.arcDirection == AD_CLOCKWISE)
        sweep -= 2 * M_PI;
    // A box of one pixel has no extent between its outermost centres, so the arc shrinks to a
    // single point.
    if (rx <= 0 && ry <= 0) {
        *points = {QPointF(cx, cy)};
    } else {
        *points = ArcPoints(cx, cy, std::max(rx, 0.0), std::max(ry, 0.0), a0, sweep);
    }
    *centre = QPointF(cx, cy);
    return true;
}

} // namespace

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return FALSE;
    Figure f;
    f.closed = true;
    if (WorldRotates(m_hDC->s)) {
        // The four corners are mapped separately, so the rectangle becomes a tilted quadrilateral.
        f.points = MapLogical(m_hDC->s,
                              {QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                               QPointF(left, bottom)});
    } else {
        QRectF box;
        if (!DeviceBox(m_hDC, left, top, right, bottom, &box))
            return TRUE;
        box = InsideFrame(m_hDC, box);
        f.points = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    }
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* rect)
{
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    if (!m_hDC)
        return FALSE;
    QRectF box;
    if (!DeviceBox(m_hDC, left, top, right, bottom, &box))
        return TRUE;
    box = InsideFrame(m_hDC, box);
    // width and height are the full size of the corner ellipse, so the radius is half of them,
    // limited to half the box. At scale 1 a width of 20 gives a radius of 10, or 8 in a box 16
    // wide.
    const double rx = std::min(std::abs(width) * ScaleX(m_hDC->s), box.width()) / 2;
    const double ry = std::min(std::abs(height) * ScaleY(m_hDC->s), box.height()) / 2;
    Figure f;
    f.closed = true;
    // Radii under half a pixel would not show, so the shape is drawn as a plain rectangle.
    if (rx < 0.5 || ry < 0.5) {
        f.points = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    } else {
        auto corner = [&](double cx, double cy, double a0) {
            const std::vector<QPointF> arc = ArcPoints(cx, cy, rx, ry, a0, M_PI / 2);
            f.points.insert(f.points.end(), arc.begin(), arc.end());
        };
        // The quarter arcs run counterclockwise from the right side: top right, top left, bottom
        // left, bottom right. Each begins where the straight edge from the previous one ends;
        // another order would make the outline cross itself.
        corner(box.right() - rx, box.top() + ry, 0);
        corner(box.left() + rx, box.top() + ry, M_PI / 2);
        corner(box.left() + rx, box.bottom() - ry, M_PI);
        corner(box.right() - rx, box.bottom() - ry, 3 * M_PI / 2);
    }
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return FALSE;
    std::vector<QPointF> points;
    QPointF centre;
    // The sum is taken in 64 bits, as left + right may not fit an int.
    const int cx = int((std::int64_t(left) + right) / 2);
    // Both rays go to the same point, so the arc ends where it begins.
    if (!ArcFigure(m_hDC, left, top, right, bottom, cx + 1, top, cx + 1, top, &points, &centre))
        return TRUE;
    Figure f;
    f.points = std::move(points);
    if (f.points.size() > 1)
        f.points.pop_back();
    f.closed = true;
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* rect)
{
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    if (!m_hDC)
        return FALSE;
    Figure f;
    QPointF centre;
    if (!ArcFigure(m_hDC, left, top, right, bottom, x3, y3, x4, y4, &f.points, &centre))
        return TRUE;
    // The arc is left open and unfilled, and the current position stays where it was.
    DrawFigures(m_hDC, {f}, false);
    return TRUE;
}

BOOL CDC::ArcTo(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    if (!m_hDC)
        return FALSE;
    Figure f;
    QPointF centre;
    if (!ArcFigure(m_hDC, left, top, right, bottom, x3, y3, x4, y4, &f.points, &centre))
        return TRUE;
    // The line from the current position to the start of the arc is part of the same figure, so
    // the two are joined and dashed as one.
    f.points.insert(f.points.begin(),
                    QPointF(ToDevice(m_hDC->s, m_hDC->s.current.x, m_hDC->s.current.y)));
    // The arc's end is known in device coordinates, but the current position is logical, so it is
    // mapped back and rounded.
    const QPointF end = ToLogicalF(m_hDC->s, f.points.back().x(), f.points.back().y());
    m_hDC->s.current =
        POINT{ClampToInt(RoundHalfAway(end.x())), ClampToInt(RoundHalfAway(end.y()))};
    DrawFigures(m_hDC, {f}, false, true);
    return TRUE;
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    if (!m_hDC)
        return FALSE;
    Figure f;
    QPointF centre;
    if (!ArcFigure(m_hDC, left, top, right, bottom, x3, y3, x4, y4, &f.points, &centre))
        return TRUE;
    // Start and end on the same ray: the whole ellipse (no radii).
    const bool full =
        f.points.size() > 2 && QLineF(f.points.front(), f.points.back()).length() < 1e-6;
    if (full)
        f.points.pop_back();
    else
        f.points.push_back(centre);
    f.closed = true;
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

BOOL CDC::Chord(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    if (!m_hDC)
        return FALSE;
    Figure f;
    QPointF centre;
    if (!ArcFigure(m_hDC, left, top, right, bottom, x3, y3, x4, y4, &f.points, &centre))
        return TRUE;
    // Closing the figure draws the straight line between the ends of the arc.
    f.closed = true;
    DrawFigures(m_hDC, {f}, true);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (!m_hDC || !rect || !brush || !brush->Data())
        return;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // The fill is a plain copy: neither the DC's ROP2 nor its pen or selected brush plays a part,
    // and the right and bottom edges are left out.
    FillDeviceRegion(m_hDC, QRegion(r), MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (!m_hDC || !rect)
        return;
    // The background colour stays changed after the call, even when the rectangle turns out empty.
    SetBkColor(color);
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    FillDeviceRegion(m_hDC, QRegion(r), SolidBrush(m_hDC->Color(color)), R2_COPYPEN);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

namespace {

// The rectangles with each one that lies directly below another of the same left edge and width
// made part of it (a code's cells the same in rows one under the other), in rows from the top:
// the same area in fewer rectangles.
std::vector<QRect> StackedRects(std::vector<QRect> rects)
{
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    std::vector<QRect> out;
    out.reserve(rects.size());
    // The rectangles taken so far by left edge, width and the row under their bottom edge.
    std::map<std::tuple<int, int, int>, std::size_t> open;
    for (const QRect& r : rects) {
        // A rectangle fits when an earlier one has the same left edge and width and ends right
        // above it. With (0, 0) and (0, 4), both 4 by 4, the second finds the key (0, 4, 4) and
        // the result is one rectangle 4 by 8.
        const auto above = open.find({r.x(), r.width(), r.y()});
        if (above == open.end()) {
            open[{r.x(), r.width(), r.y() + r.height()}] = out.size();
            out.push_back(r);
            continue;
        }
        const std::size_t i = above->second;
        // The index is read before the erase, which makes the iterator invalid. The entry is then
        // stored again under the new bottom row, so a third rectangle can join the same column.
        open.erase(above);
        out[i].setBottom(r.bottom());
        open[{r.x(), r.width(), r.y() + r.height()}] = i;
    }
    return out;
}

// The content of a shape of device rectangles, in pixels from the top left corner of bounds (or
// in multiples of the pixels when every side lies on such a grid, as a code's cells mostly do):
// every rectangle a subpath of one path, filled once by the nonzero rule. Where two rectangles
// touch, each point of their common side is inside one of them, and the fill is solid across
// it. Filled one by one, each rectangle would get its own edge smoothed by a renderer that
// smooths edges, the two partly covered pixels along their common side showing as a faint line
// (and by the even-odd rule a side that two rectangles share would count twice in some).
QByteArray RectsContent(const std::vector<QRect>& rects, const QRect& bounds)
{
    // gcd(0, n) is n, so 0 is the neutral start. With bounds at 10 and rectangles at 10, width 4,
    // and 18, width 8, gx is 4 and the horizontal values shrink to 0 1 and 2 2.
    int gx = 0, gy = 0;
    for (const QRect& r : rects) {
        gx = std::gcd(gx, std::gcd(r.x() - bounds.x(), r.width()));
        gy = std::gcd(gy, std::gcd(r.y() - bounds.y(), r.height()));
    }
    // Without rectangles the result would stay 0; 1 keeps the divisions below valid and omits the
    // scaling.
    gx = std::max(gx, 1);
    gy = std::max(gy, 1);
    QByteArray out;
    out.reserve(qsizetype(rects.size()) * 16 + 32);
    // A cm line scales the coordinate system up again by what the numbers are divided by.
    if (gx != 1 || gy != 1)
        out += QByteArray::number(gx) + " 0 0 " + QByteArray::number(gy) + " 0 0 cm\n";
    int rowTop = rects.empty() ? 0 : rects.front().y();
    // Four ints take at most 11 characters and a space each, 48 in all, so the buffer is large
    // enough.
    char rect[64];
    for (const QRect& r : rects) {
        if (r.y() != rowTop) {
            out += '\n';
            rowTop = r.y();
        }
        char* at = rect;
        for (const int v : {(r.x() - bounds.x()) / gx, (r.y() - bounds.y()) / gy, r.width() / gx,
                            r.height() / gy}) {
            at = std::to_chars(at, rect + sizeof rect, v).ptr;
            *at++ = ' ';
        }
        out.append(rect, at - rect).append("re ");
    }
    // In PDF content re adds a rectangle to the path and f fills the whole path by the nonzero
    // rule, so one f follows all the rectangles.
    out += "\nf\n";
    return out;
}

} // namespace

void CDC::FillSolidRects(const std::vector<RECT>& rects, COLORREF color)
{
    if (!m_hDC)
        return;
    QRgb rgb = m_hDC->Color(color);
    // A printer gets the rectangles filled together, as one path (see RectsContent); a picture
    // gets them pixel for pixel.
    if (m_hDC->kind == Target::Printer && rects.size() > 1 && PrinterRop(R2_COPYPEN, &rgb)) {
        std::vector<QRect> device;
        device.reserve(rects.size());
        QRect bounds;
        for (const RECT& r : rects) {
            const QRect d = DeviceRect(m_hDC->s, r.left, r.top, r.right, r.bottom);
            if (!d.isEmpty()) {
                device.push_back(d);
                // Empty rectangles are left out, so they cannot stretch the bounds that the
                // content is measured from.
                bounds |= d;
            }
        }
        if (device.empty())
            return;
        SetBkColor(color);
        // Fewer rectangles make a shorter content stream while the covered area stays the same.
        device = StackedRects(std::move(device));
        if (CPrintedPictures* shapes = m_hDC->PrintedShapes()) {
            // The box a little larger than the rectangles: its edges clip nothing of them.
            const QRectF box(-1, -1, bounds.width() + 2, bounds.height() + 2);
            const QImage standIn = shapes->ShapeStandIn(RectsContent(device, bounds), box, rgb);
            QPainter* p = standIn.isNull() ? nullptr : m_hDC->ClippedPrinter();
            if (p) {
                p->save();
                // This replaces the painter's transform, so the box is placed relative to the top
                // left corner of the bounds, as the content is; restore brings the old transform
                // back.
                p->setTransform(QTransform::fromTranslate(bounds.x(), bounds.y()));
                p->drawImage(box, standIn);
                p->restore();
                return;
            }
        }
        // The painter's rectangles are one path of the PDF's own rectangles, filled by the
        // nonzero rule.
        if (QPainter* p = m_hDC->SolidFillPrinter(rgb)) {
            const std::vector<QRectF> filled(device.begin(), device.end());
            p->drawRects(filled.data(), int(filled.size()));
        }
        return;
    }
    for (const RECT& r : rects)
        FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!m_hDC || !rect || !brush || !brush->Data())
        return;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // A frame wider than the rectangle fills it; the limit keeps the inner rectangle in range.
    const int tx = std::max(1, ClampToInt(RoundHalfAway(ScaleX(m_hDC->s))));
    // The frame is one logical unit thick, at least one pixel, and measured separately in the two
    // directions.
    const int ty = std::max(1, ClampToInt(RoundHalfAway(ScaleY(m_hDC->s))));
    // At scale 2 a device rectangle of 10 by 10 loses an inner one of 6 by 6, which leaves a
    // border 2 pixels wide.
    const QRegion frame = QRegion(r).subtracted(QRegion(r.adjusted(tx, ty, -tx, -ty)));
    FillDeviceRegion(m_hDC, frame, MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
}

void CDC::InvertRect(const RECT* rect)
{
    if (!m_hDC || !rect)
        return;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // R2_NOT inverts what is there and takes nothing from the brush, whose colour is just a
    // filler. On a printer PrinterRop refuses this mode, so nothing is drawn.
    FillDeviceRegion(m_hDC, QRegion(r), SolidBrush(0xFF000000u), R2_NOT);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const QPoint p = ToDevice(m_hDC->s, x, y);
    // A point outside the visible region is not drawn, and CLR_INVALID reports it; SetPixelV turns
    // that into FALSE.
    if (!m_hDC->Visible().contains(p))
        return CLR_INVALID;
    const QRgb c = m_hDC->Color(color);
    if (m_hDC->kind == Target::Printer) {
        QPainter* painter = m_hDC->ClippedPrinter();
        if (painter)
            painter->fillRect(QRect(p, QSize(1, 1)), QColor::fromRgb(c));
        return ToColorRef(c);
    }
    QImage* image = m_hDC->TargetImage();
    if (!image)
        return CLR_INVALID;
    image->setPixel(p, c);
    m_hDC->Touch(QRect(p, QSize(1, 1)));
    // The result is the colour as mapped for the target, which may differ from the one asked for.
    return ToColorRef(c);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color)
{
    return SetPixel(x, y, color) != CLR_INVALID;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_hDC)
        return CLR_INVALID;
    const QImage* image = m_hDC->TargetImage();
    const QPoint p = ToDevice(m_hDC->s, x, y);
    // A target without an image cannot be read back, and clipped points are refused too.
    if (!image || !m_hDC->Visible().contains(p))
        return CLR_INVALID;
    return ToColorRef(image->pixel(p));
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (!m_hDC || !region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    // The region is already in device pixels, so no mapping is applied, unlike the rectangle
    // calls.
    FillDeviceRegion(m_hDC, region->Region(), MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    if (!m_hDC || !region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    // The thickness is scaled from logical units and held between 1 and 4096 pixels, so a zero
    // width still gives a visible frame.
    const int w =
        std::clamp(ClampToInt(RoundHalfAway(std::abs(width) * ScaleX(m_hDC->s))), 1, 4096);
    const int h =
        std::clamp(ClampToInt(RoundHalfAway(std::abs(height) * ScaleY(m_hDC->s))), 1, 4096);
    const QRegion r = region->Region();
    // A pixel is inner when the pixels w to its left and right and h above and below also belong
    // to the region. For a 10 by 10 region with w = 2 and h = 1 that leaves columns 2 to 7 and
    // rows 1 to 8; the rest is the frame.
    const QRegion inner = r.intersected(r.translated(w, 0))
                              .intersected(r.translated(-w, 0))
                              .intersected(r.translated(0, h))
                              .intersected(r.translated(0, -h));
    FillDeviceRegion(m_hDC, r.subtracted(inner), MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* region)
{
    if (!m_hDC || !region || !region->Data())
        return FALSE;
    FillDeviceRegion(m_hDC, region->Region(), SolidBrush(0xFF000000u), R2_NOT);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    if (!m_hDC || !region || !region->Data())
        return FALSE;
    // Unlike FillRgn, this uses the DC's selected brush and its ROP2 mode.
    FillDeviceRegion(m_hDC, region->Region(), MakeBrush(m_hDC, m_hDC->s.brush.get()),
                     m_hDC->s.rop2);
    return TRUE;
}
