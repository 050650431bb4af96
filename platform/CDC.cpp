#include "CDC.h"

#include "CScreenBuffer.h"
#include "Cp932.h"
#include "FaceNames.h"
#include "PackedDib.h"
#include "VerticalText.h" // vertical faces (hook)

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPrinter>
#include <QScreen>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace {

enum class Target { Memory, Image, Screen, Printer };

// Device coordinates are kept within this range; anything further out is clipped away first.
constexpr double kCoordLimit = double(1 << 26);
// Geometry is clipped to the surface grown by this margin (plus the pen width).
constexpr int kGuard = 64;

struct DcState {
    int mapMode = MM_TEXT;
    POINT winOrg{0, 0};
    POINT vpOrg{0, 0};
    SIZE winExt{1, 1};
    SIZE vpExt{1, 1};
    int graphicsMode = GM_COMPATIBLE;
    QTransform world;
    std::shared_ptr<GdiObjectData> pen;
    std::shared_ptr<GdiObjectData> brush;
    std::shared_ptr<GdiObjectData> font;
    std::shared_ptr<GdiObjectData> bitmap;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    POINT brushOrg{0, 0};
    bool hasClip = false;
    QRegion clip; // device pixels
    POINT current{0, 0};
};

double RoundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

int ClampToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v > kCoordLimit)
        return int(kCoordLimit);
    if (v < -kCoordLimit)
        return -int(kCoordLimit);
    return int(v);
}

int Sign(int v)
{
    return v < 0 ? -1 : 1;
}

QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

QRgb Rop2(int rop, QRgb p, QRgb d)
{
    switch (rop) {
    case R2_COPYPEN: return p | 0xFF000000u;
    case R2_XORPEN: return (p ^ d) | 0xFF000000u;
    case R2_NOTXORPEN: return ~(p ^ d) | 0xFF000000u;
    case R2_NOT: return ~d | 0xFF000000u;
    case R2_NOP: return d;
    default: break;
    }
    const unsigned code = unsigned(rop - 1) & 15u;
    QRgb r = 0;
    if (code & 1)
        r |= ~p & ~d;
    if (code & 2)
        r |= ~p & d;
    if (code & 4)
        r |= p & ~d;
    if (code & 8)
        r |= p & d;
    return r | 0xFF000000u;
}

QRgb Rop3(DWORD rop, QRgb p, QRgb s, QRgb d)
{
    const unsigned code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0xCC: return s | 0xFF000000u;
    case 0x66: return (s ^ d) | 0xFF000000u;
    case 0x88: return (s & d) | 0xFF000000u;
    case 0xEE: return (s | d) | 0xFF000000u;
    case 0x33: return ~s | 0xFF000000u;
    case 0x55: return ~d | 0xFF000000u;
    case 0x5A: return (p ^ d) | 0xFF000000u;
    case 0xF0: return p | 0xFF000000u;
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
    }
    QRgb r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(code & (1u << i)))
            continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r | 0xFF000000u;
}

bool RopUsesSource(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool RopUsesPattern(DWORD rop)
{
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// 8 x 8 hatch patterns: bit set = line pixel.
bool HatchBit(int style, int x, int y)
{
    x &= 7;
    y &= 7;
    switch (style) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

int PositiveMod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

// ---- The state behind a handle -------------------------------------------------------------

struct DcData {
    Target kind = Target::Memory;
    DcState s;
    std::vector<DcState> saved;

    QImage* image = nullptr;         // Target::Image
    CScreenBuffer* screen = nullptr; // Target::Screen
    QPrinter* printer = nullptr;     // Target::Printer
    std::unique_ptr<QPainter> printPainter;
    bool docStarted = false;
    int pagesStarted = 0;

    int dpiX = 96;
    int dpiY = 96;
    int refBits = 32;          // depth of the device a memory DC is compatible with
    QSize refSize{1920, 1080}; // size reported for memory DCs
    int refTechnology = DT_RASDISPLAY;

    // Path recording.
    bool pathOpen = false;
    bool pathDone = false;
    QPainterPath path;

    // Position within the dash pattern of cosmetic styled pens (pixels).
    int dashPhase = 0;

    // Objects handed back by SelectObject whose maker is gone.
    std::map<const GdiObjectData*, std::unique_ptr<CGdiObject>> temps;

    // The selected font, prepared for the device.
    struct FontCache {
        std::shared_ptr<GdiObjectData> ref; // keeps the address from being reused
        const GdiObjectData* data = nullptr;
        double sx = 0, sy = 0;
        QFont font;
        double ascent = 0, descent = 0, leading = 0, em = 0;
        bool vertical = false;
    } fontCache;

    QImage* TargetImage() const
    {
        switch (kind) {
        case Target::Memory:
            return s.bitmap ? &static_cast<BitmapData*>(s.bitmap.get())->image : nullptr;
        case Target::Image: return image;
        case Target::Screen: return screen ? &screen->Image() : nullptr;
        case Target::Printer: return nullptr;
        }
        return nullptr;
    }

    bool Mono() const
    {
        return kind == Target::Memory && s.bitmap &&
            static_cast<BitmapData*>(s.bitmap.get())->bitsPixel == 1;
    }

    QRect Surface() const
    {
        if (kind == Target::Printer) {
            if (!printer)
                return QRect();
            const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
            return QRect(0, 0, page.width(), page.height());
        }
        const QImage* img = TargetImage();
        return img ? img->rect() : QRect();
    }

    // The region drawing may touch: clip region and surface.
    QRegion Visible() const
    {
        const QRect surface = Surface();
        if (!s.hasClip)
            return QRegion(surface);
        return s.clip.intersected(surface);
    }

    QPainter* Printer()
    {
        if (kind != Target::Printer || !printer)
            return nullptr;
        if (!printPainter) {
            printPainter = std::make_unique<QPainter>();
            if (!printPainter->begin(printer)) {
                printPainter.reset();
                return nullptr;
            }
            docStarted = true;
            pagesStarted = std::max(pagesStarted, 1);
        }
        return printPainter.get();
    }

    void Touch(const QRect& rect)
    {
        if (kind == Target::Screen && screen)
            screen->Invalidate(rect.intersected(Surface()));
    }

    // Colours as they land on the target (black or white on a monochrome bitmap).
    QRgb Color(COLORREF c) const
    {
        const QRgb rgb = ToRgb(c & 0x00FFFFFF);
        if (!Mono())
            return rgb;
        return qGray(rgb) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
    }
};

namespace {

// ---- Mapping --------------------------------------------------------------------------------

bool WorldIsIdentity(const DcState& s)
{
    return s.graphicsMode != GM_ADVANCED || s.world.isIdentity();
}

// Offset from the viewport origin, in device pixels, of a page point.
void PageOffset(const DcState& s, double x, double y, double* ox, double* oy)
{
    *ox = (x - s.winOrg.x) * double(s.vpExt.cx) / double(s.winExt.cx);
    *oy = (y - s.winOrg.y) * double(s.vpExt.cy) / double(s.winExt.cy);
}

void WorldToPage(const DcState& s, double* x, double* y)
{
    if (!WorldIsIdentity(s)) {
        const QPointF w = s.world.map(QPointF(*x, *y));
        *x = w.x();
        *y = w.y();
    }
}

QPointF ToDeviceF(const DcState& s, double x, double y)
{
    WorldToPage(s, &x, &y);
    double ox, oy;
    PageOffset(s, x, y, &ox, &oy);
    return QPointF(ox + s.vpOrg.x, oy + s.vpOrg.y);
}

// Device pixel of a logical point: the scaled offset from the origins rounded half away from
// zero (so rounding is symmetric about the viewport origin).
QPoint ToDevice(const DcState& s, double x, double y)
{
    WorldToPage(s, &x, &y);
    double ox, oy;
    PageOffset(s, x, y, &ox, &oy);
    return QPoint(ClampToInt(RoundHalfAway(ox) + s.vpOrg.x),
                  ClampToInt(RoundHalfAway(oy) + s.vpOrg.y));
}

// Logical point of a device point (unrounded); with a world transform, through its inverse.
QPointF ToLogicalF(const DcState& s, double dx, double dy)
{
    double x = (dx - s.vpOrg.x) * double(s.winExt.cx) / double(s.vpExt.cx) + s.winOrg.x;
    double y = (dy - s.vpOrg.y) * double(s.winExt.cy) / double(s.vpExt.cy) + s.winOrg.y;
    if (!WorldIsIdentity(s)) {
        bool invertible = false;
        const QTransform inverse = s.world.inverted(&invertible);
        if (invertible) {
            const QPointF w = inverse.map(QPointF(x, y));
            x = w.x();
            y = w.y();
        }
    }
    return QPointF(x, y);
}

QPoint ToLogical(const DcState& s, int dx, int dy)
{
    if (!WorldIsIdentity(s)) {
        const QPointF p = ToLogicalF(s, dx, dy);
        return QPoint(ClampToInt(RoundHalfAway(p.x())), ClampToInt(RoundHalfAway(p.y())));
    }
    const double ox = (double(dx) - s.vpOrg.x) * double(s.winExt.cx) / double(s.vpExt.cx);
    const double oy = (double(dy) - s.vpOrg.y) * double(s.winExt.cy) / double(s.vpExt.cy);
    return QPoint(ClampToInt(RoundHalfAway(ox) + s.winOrg.x),
                  ClampToInt(RoundHalfAway(oy) + s.winOrg.y));
}

// Device pixels per logical unit along x and y (absolute).
double ScaleX(const DcState& s)
{
    double k = std::abs(double(s.vpExt.cx) / double(s.winExt.cx));
    if (!WorldIsIdentity(s))
        k *= std::hypot(s.world.m11(), s.world.m12());
    return k;
}

double ScaleY(const DcState& s)
{
    double k = std::abs(double(s.vpExt.cy) / double(s.winExt.cy));
    if (!WorldIsIdentity(s))
        k *= std::hypot(s.world.m21(), s.world.m22());
    return k;
}

// Shrinks the larger viewport scale so that both directions have the same unit.
void AdjustIsotropic(DcState& s)
{
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const double xs = std::abs(double(s.vpExt.cx) / s.winExt.cx);
    const double ys = std::abs(double(s.vpExt.cy) / s.winExt.cy);
    if (xs > ys)
        s.vpExt.cx = Sign(s.vpExt.cx) *
            std::max(1, MulDiv(std::abs(s.winExt.cx), std::abs(s.vpExt.cy), std::abs(s.winExt.cy)));
    else if (ys > xs)
        s.vpExt.cy = Sign(s.vpExt.cy) *
            std::max(1, MulDiv(std::abs(s.winExt.cy), std::abs(s.vpExt.cx), std::abs(s.winExt.cx)));
}

// Sets a window or viewport origin; answers the old one.
POINT ReplaceOrigin(DcState& s, POINT DcState::*origin, POINT value)
{
    const POINT old = s.*origin;
    s.*origin = value;
    return old;
}

// Sets a window or viewport extent, which only the isotropic and anisotropic modes take and
// never to zero; answers the old one.
SIZE ReplaceExtent(DcState& s, SIZE DcState::*extent, int cx, int cy)
{
    const SIZE old = s.*extent;
    if (s.mapMode != MM_ISOTROPIC && s.mapMode != MM_ANISOTROPIC)
        return old;
    if (cx == 0 || cy == 0)
        return old;
    s.*extent = SIZE{cx, cy};
    AdjustIsotropic(s);
    return old;
}

// Moves a window or viewport origin by (dx, dy); answers the old one.
POINT OffsetOrigin(DcState& s, POINT DcState::*origin, int dx, int dy)
{
    const POINT o = s.*origin;
    return ReplaceOrigin(s, origin, POINT{o.x + dx, o.y + dy});
}

// Scales a window or viewport extent by the two fractions; answers the old one. A zero
// denominator changes nothing.
SIZE ScaleExtent(DcState& s, SIZE DcState::*extent, int xNum, int xDenom, int yNum, int yDenom)
{
    const SIZE old = s.*extent;
    if (xDenom == 0 || yDenom == 0)
        return old;
    return ReplaceExtent(s, extent, MulDiv(old.cx, xNum, xDenom), MulDiv(old.cy, yNum, yDenom));
}

// ---- Geometry clipping ------------------------------------------------------------------------

// Sutherland-Hodgman against a rectangle: keeps the winding of every point inside it.
std::vector<QPointF> ClipPolygon(const std::vector<QPointF>& polygon, const QRectF& r)
{
    std::vector<QPointF> out = polygon;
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
            const QPointF& prev = in[(i + n - 1) % n];
            const bool ci = inside(cur);
            const bool pi = inside(prev);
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
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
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
        return v == v ? std::clamp(v, -kCoordLimit, kCoordLimit) : 0.0;
    };
    const QRectF held(QPointF(hold(r.left()), hold(r.top())),
                      QPointF(hold(r.right()), hold(r.bottom())));
    return held.toAlignedRect().adjusted(-grow, -grow, grow, grow);
}

// Pixels whose centres lie inside the path (device coordinates), limited to bounds.
QRegion Coverage(const QPainterPath& path, const QRect& bounds)
{
    const QRect box = GrownPixelBounds(path.controlPointRect(), 1).intersected(bounds);
    if (box.isEmpty())
        return QRegion();
    QImage mask(box.size(), QImage::Format_Grayscale8);
    if (mask.isNull())
        return QRegion();
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.topLeft());
        p.fillPath(path, Qt::white);
    }
    return RegionFromMask(mask, box.topLeft());
}

std::vector<QPointF> ArcPoints(double cx, double cy, double rx, double ry, double a0, double sweep)
{
    std::vector<QPointF> points;
    const double length = std::abs(sweep) * std::max(rx, ry);
    // A point every two pixels, between 4 and 4096 (compared as a double: a huge arc would not
    // fit an int).
    const double steps = length / 2.0 + 2;
    const int n = steps >= 4096 ? 4096 : steps > 4 ? int(steps) : 4;
    const double t0 = std::atan2(rx * std::sin(a0), ry * std::cos(a0));
    const double a1 = a0 + sweep;
    double t1 = std::atan2(rx * std::sin(a1), ry * std::cos(a1));
    // Keep the parametric sweep in the same direction and size class as the ray sweep.
    double dt = t1 - t0;
    if (sweep > 0)
        while (dt <= 0)
            dt += 2 * M_PI;
    else
        while (dt >= 0)
            dt -= 2 * M_PI;
    if (std::abs(sweep) >= 2 * M_PI - 1e-12)
        dt = sweep > 0 ? 2 * M_PI : -2 * M_PI;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = t0 + dt * i / n;
        points.emplace_back(cx + rx * std::cos(t), cy - ry * std::sin(t));
    }
    return points;
}

} // namespace

namespace {

// ---- Brushes and pens as the target sees them ----------------------------------------------

struct BrushInfo {
    enum Kind { None, Solid, Hatch, Pattern } kind = None;
    QRgb color = 0xFF000000u;
    QRgb back = 0xFFFFFFFFu;
    bool opaque = true;
    int hatch = 0;
    QImage pattern; // RGB32
    QPoint origin;

    bool Pixel(int x, int y, QRgb* out) const
    {
        switch (kind) {
        case Solid: *out = color; return true;
        case Hatch:
            if (HatchBit(hatch, x - origin.x(), y - origin.y())) {
                *out = color;
                return true;
            }
            if (!opaque)
                return false;
            *out = back;
            return true;
        case Pattern:
            *out = pattern.pixel(PositiveMod(x - origin.x(), pattern.width()),
                                 PositiveMod(y - origin.y(), pattern.height())) |
                0xFF000000u;
            return true;
        case None: break;
        }
        return false;
    }

    QBrush ToQBrush() const
    {
        switch (kind) {
        case Solid: return QBrush(QColor::fromRgb(color));
        case Hatch: {
            QImage tile(8, 8, QImage::Format_ARGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile.setPixel(x, y, HatchBit(hatch, x, y) ? color : (opaque ? back : 0u));
            QBrush brush(tile);
            brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            return brush;
        }
        case Pattern: {
            QBrush brush(pattern);
            brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
            return brush;
        }
        case None: break;
        }
        return QBrush();
    }
};

BrushInfo MakeBrush(const DcData* d, const GdiObjectData* data)
{
    BrushInfo info;
    const auto* brush = static_cast<const BrushData*>(data);
    if (!brush || data->kind != OBJ_BRUSH)
        return info;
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
        if (brush->pattern.isNull())
            break;
        info.kind = BrushInfo::Pattern;
        info.pattern = brush->pattern.convertToFormat(QImage::Format_RGB32);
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

BrushInfo SolidBrush(QRgb color)
{
    BrushInfo info;
    info.kind = BrushInfo::Solid;
    info.color = color;
    return info;
}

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
    const int style = int(pen->log.lopnStyle) & PS_STYLE_MASK;
    if (style == PS_NULL)
        return info;
    info.color = d->Color(pen->log.lopnColor);
    const bool geometric = (int(pen->log.lopnStyle) & PS_TYPE_MASK) == PS_GEOMETRIC;
    double width = pen->log.lopnWidth.x * ScaleX(d->s);
    if (pen->log.lopnWidth.x <= 0)
        width = 0;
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
    if (width <= 1 ||
        (!geometric && (pen->log.lopnStyle & PS_TYPE_MASK) == PS_COSMETIC &&
         pen->log.lopnWidth.x <= 1 && style != PS_SOLID && style != PS_INSIDEFRAME)) {
        info.kind = PenInfo::Cosmetic;
        switch (style) {
        case PS_DASH: info.pattern = {18, 6}; break;
        case PS_DOT: info.pattern = {3, 3}; break;
        case PS_DASHDOT: info.pattern = {9, 6, 3, 6}; break;
        case PS_DASHDOTDOT: info.pattern = {9, 3, 3, 3, 3, 3}; break;
        case PS_ALTERNATE: info.pattern = {1, 1}; break;
        case PS_USERSTYLE:
            for (DWORD v : pen->userStyle)
                info.pattern.push_back(int(std::clamp<DWORD>(v, 1, 1000)));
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
    case PS_DASH: info.dashes = {3, 1}; break;
    case PS_DOT: info.dashes = {1, 1}; break;
    case PS_DASHDOT: info.dashes = {3, 1, 1, 1}; break;
    case PS_DASHDOTDOT: info.dashes = {3, 1, 1, 1, 1, 1}; break;
    case PS_USERSTYLE:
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
    std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    std::vector<QRect> rects;
    for (std::size_t i = 0; i < pixels.size();) {
        const int y = pixels[i].y();
        int x0 = pixels[i].x();
        int x1 = x0;
        ++i;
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
    for (int v : pen.pattern)
        period += v;
    const QRectF guard = QRectF(limit).adjusted(-1, -1, 1, 1);
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % n];
        const std::int64_t dx = std::int64_t(b.x()) - a.x();
        const std::int64_t dy = std::int64_t(b.y()) - a.y();
        const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
        if (steps == 0)
            continue;
        double t0, t1;
        if (ClipSegment(QPointF(a), QPointF(b), guard, &t0, &t1)) {
            std::int64_t k0 = std::max<std::int64_t>(0, std::int64_t(std::floor(t0 * steps)) - 1);
            std::int64_t k1 =
                std::min<std::int64_t>(steps - 1, std::int64_t(std::ceil(t1 * steps)) + 1);
            const bool xMajor = std::llabs(dx) >= std::llabs(dy);
            for (std::int64_t k = k0; k <= k1; ++k) {
                std::int64_t x, y;
                if (xMajor) {
                    x = a.x() + (dx > 0 ? k : -k);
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
        if (period > 0)
            *phase = int((std::int64_t(*phase) + steps) % period);
    }
    return hits;
}

void ApplyHits(DcData* d, QImage* image, const std::vector<PixelHit>& hits, const PenInfo& pen,
               const QRegion& visible)
{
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
        row[h.x] = Rop2(d->s.rop2, h.on ? pen.color : back, row[h.x]);
    }
}

QRect HitsBounds(const std::vector<PixelHit>& hits)
{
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
        if (!brush.Pixel(x, y, &p))
            return dst;
        return Rop2(rop, p, dst);
    });
}

void ApplyClip(QPainter& p, const DcData* d)
{
    if (d->s.hasClip)
        p.setClipRegion(d->s.clip);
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
    case R2_NOTCOPYPEN: *color = ~*color | 0xFF000000u; return true;
    default: return false;
    }
}

} // namespace

namespace {

// One figure of a drawing call, in device coordinates (integers are pixel centres).
struct Figure {
    std::vector<QPointF> points;
    bool closed = false;
};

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

QPen PrinterPen(const PenInfo& pen, QRgb color)
{
    QPen qp(QColor::fromRgb(color));
    if (pen.kind == PenInfo::Cosmetic) {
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
void DrawFigures(DcData* d, const std::vector<Figure>& figures, bool fill,
                 bool continuePhase = false)
{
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
    const double margin = kGuard + (pen.kind == PenInfo::Wide ? pen.width : 0);
    const QRectF guard = QRectF(surface).adjusted(-margin, -margin, margin, margin);
    if (!continuePhase)
        d->dashPhase = 0;

    QPainterPath fillPath;
    fillPath.setFillRule(d->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (brush.kind != BrushInfo::None) {
        for (const Figure& f : figures) {
            if (f.points.size() < 3)
                continue;
            const std::vector<QPointF> clipped = ClipPolygon(f.points, guard);
            if (clipped.size() < 3)
                continue;
            fillPath.addPolygon(QPolygonF(QList<QPointF>(clipped.begin(), clipped.end())));
            fillPath.closeSubpath();
        }
    }
    QPainterPath wide;
    if (pen.kind == PenInfo::Wide)
        wide = WidePath(figures, guard);

    if (d->kind == Target::Printer) {
        QPainter* p = d->Printer();
        if (!p)
            return;
        p->save();
        ApplyClip(*p, d);
        if (!fillPath.isEmpty()) {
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
    QRect touched = GrownPixelBounds(fillPath.controlPointRect(), 1);
    touched |= GrownPixelBounds(outline.controlPointRect(), 1);
    touched |= HitsBounds(hits);
    if (rop == R2_COPYPEN) {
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
            std::vector<QPoint> pixels;
            pixels.reserve(hits.size());
            for (const PixelHit& h : hits)
                pixels.emplace_back(h.x, h.y);
            outlineRegion = RegionOfPixels(std::move(pixels));
        }
        if (!fillPath.isEmpty()) {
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
        QPainter* p = d->Printer();
        if (!p)
            return;
        BrushInfo b = brush;
        if (!PrinterRop(rop, &b.color))
            return;
        p->save();
        ApplyClip(*p, d);
        QPainterPath path;
        path.addRegion(region);
        p->fillPath(path, b.ToQBrush());
        p->restore();
        return;
    }
    QImage* image = d->TargetImage();
    if (!image || image->isNull())
        return;
    const QRegion visible = region.intersected(d->Visible());
    if (visible.isEmpty())
        return;
    if (rop == R2_COPYPEN) {
        QPainter p(image);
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
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int bt = std::max(a.y(), b.y());
    return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
}

} // namespace

// ---- Making and attaching ----------------------------------------------------------------------

CDC::CDC() = default;

CDC::~CDC()
{
    DeleteDC();
}

namespace {

DcData* NewData(Target kind)
{
    auto* d = new DcData;
    d->kind = kind;
    d->s.pen = CGdiObject::GetStockObject(BLACK_PEN)->Data();
    d->s.brush = CGdiObject::GetStockObject(WHITE_BRUSH)->Data();
    d->s.font = CGdiObject::GetStockObject(SYSTEM_FONT)->Data();
    return d;
}

} // namespace

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    DeleteDC();
    DcData* d = NewData(Target::Memory);
    if (dc && dc->m_hDC) {
        d->dpiX = dc->GetDeviceCaps(LOGPIXELSX);
        d->dpiY = dc->GetDeviceCaps(LOGPIXELSY);
        d->refBits = std::max(1, dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES));
        d->refSize = QSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
        d->refTechnology = dc->GetDeviceCaps(TECHNOLOGY);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        d->refSize = screen->size();
    }
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    d->s.bitmap = initial.Data();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachImage(QImage* image, int dpi)
{
    DeleteDC();
    if (!image || image->isNull())
        return FALSE;
    if (image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_RGB32);
    DcData* d = NewData(Target::Image);
    d->image = image;
    d->dpiX = d->dpiY = dpi > 0 ? dpi : 96;
    d->refSize = image->size();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachScreen(CScreenBuffer* buffer)
{
    DeleteDC();
    if (!buffer)
        return FALSE;
    if (buffer->Image().isNull())
        buffer->Resize(QSize(1, 1));
    DcData* d = NewData(Target::Screen);
    d->screen = buffer;
    d->dpiX = d->dpiY = buffer->Dpi();
    d->refSize = buffer->Size();
    m_hDC = d;
    m_bOwns = true;
    return TRUE;
}

BOOL CDC::AttachPrinter(QPrinter* printer)
{
    DeleteDC();
    if (!printer)
        return FALSE;
    DcData* d = NewData(Target::Printer);
    d->printer = printer;
    d->dpiX = d->dpiY = printer->resolution();
    d->refTechnology = DT_RASPRINTER;
    d->refBits = 24;
    m_hDC = d;
    m_bOwns = true;
    m_bPrinting = TRUE;
    return TRUE;
}

BOOL CDC::Attach(HDC hdc)
{
    if (!hdc)
        return FALSE;
    DeleteDC();
    m_hDC = hdc;
    m_bOwns = false;
    m_bPrinting = hdc->kind == Target::Printer;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_bOwns = false;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    if (m_bOwns) {
        if (m_hDC->printPainter && m_hDC->printPainter->isActive())
            m_hDC->printPainter->end();
        delete m_hDC;
    }
    m_hDC = nullptr;
    m_bOwns = false;
    return TRUE;
}

void CDC::Flush()
{ }

QImage* CDC::GetImage() const
{
    return m_hDC ? m_hDC->TargetImage() : nullptr;
}

CDC* GetScreenDC()
{
    static CDC* dc = [] {
        auto* screen = new CDC;
        screen->CreateCompatibleDC(nullptr);
        CBitmap* bitmap = new CBitmap;
        bitmap->CreateBitmap(1, 1, 1, 32, nullptr);
        screen->SelectObject(bitmap);
        return screen;
    }();
    return dc;
}

// ---- Printer documents ----------------------------------------------------------------------------

int CDC::StartDoc(const char* docName)
{
    DOCINFO info;
    info.lpszDocName = docName;
    return StartDoc(&info);
}

int CDC::StartDoc(const DOCINFO* info)
{
    if (!m_hDC || m_hDC->kind != Target::Printer || !m_hDC->printer || m_hDC->docStarted)
        return -1;
    if (info && info->lpszDocName)
        m_hDC->printer->setDocName(cp932::ToQString(info->lpszDocName));
    if (info && info->lpszOutput && *info->lpszOutput)
        m_hDC->printer->setOutputFileName(cp932::ToQString(info->lpszOutput));
    m_hDC->pagesStarted = 0;
    if (!m_hDC->Printer())
        return -1;
    m_hDC->pagesStarted = 0;
    return 1;
}

int CDC::StartPage()
{
    if (!m_hDC || m_hDC->kind != Target::Printer)
        return -1;
    QPainter* p = m_hDC->Printer();
    if (!p)
        return -1;
    if (m_hDC->pagesStarted > 0 && !m_hDC->printer->newPage())
        return -1;
    ++m_hDC->pagesStarted;
    // Each page starts with the default state.
    m_hDC->s.hasClip = false;
    return 1;
}

int CDC::EndPage()
{
    return m_hDC && m_hDC->kind == Target::Printer ? 1 : -1;
}

int CDC::EndDoc()
{
    if (!m_hDC || m_hDC->kind != Target::Printer || !m_hDC->printPainter)
        return -1;
    const bool ok = m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    m_hDC->pagesStarted = 0;
    return ok ? 1 : -1;
}

int CDC::AbortDoc()
{
    if (!m_hDC || m_hDC->kind != Target::Printer)
        return -1;
    if (m_hDC->printer)
        m_hDC->printer->abort();
    if (m_hDC->printPainter && m_hDC->printPainter->isActive())
        m_hDC->printPainter->end();
    m_hDC->printPainter.reset();
    m_hDC->docStarted = false;
    return 1;
}

// ---- Mapping ----------------------------------------------------------------------------------------

int CDC::SetMapMode(int mode)
{
    if (!m_hDC || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DcState& s = m_hDC->s;
    const int old = s.mapMode;
    s.mapMode = mode;
    auto metric = [&](int unitsPerInch) {
        s.winExt = SIZE{unitsPerInch, unitsPerInch};
        s.vpExt = SIZE{m_hDC->dpiX, -m_hDC->dpiY};
    };
    switch (mode) {
    case MM_TEXT:
        s.winExt = SIZE{1, 1};
        s.vpExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC: metric(254); break;
    case MM_HIMETRIC: metric(2540); break;
    case MM_LOENGLISH: metric(100); break;
    case MM_HIENGLISH: metric(1000); break;
    case MM_TWIPS: metric(1440); break;
    case MM_ISOTROPIC:
        if (old != MM_ISOTROPIC && old != MM_ANISOTROPIC)
            metric(254);
        AdjustIsotropic(s);
        break;
    default: break;
    }
    return old;
}

int CDC::GetMapMode() const
{
    return m_hDC ? m_hDC->s.mapMode : 0;
}

POINT CDC::SetWindowOrg(int x, int y)
{
    return m_hDC ? ReplaceOrigin(m_hDC->s, &DcState::winOrg, POINT{x, y}) : POINT{};
}

POINT CDC::OffsetWindowOrg(int dx, int dy)
{
    return m_hDC ? OffsetOrigin(m_hDC->s, &DcState::winOrg, dx, dy) : POINT{};
}

POINT CDC::GetWindowOrg() const
{
    return m_hDC ? m_hDC->s.winOrg : POINT{};
}

SIZE CDC::SetWindowExt(int cx, int cy)
{
    return m_hDC ? ReplaceExtent(m_hDC->s, &DcState::winExt, cx, cy) : SIZE{};
}

SIZE CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return m_hDC ? ScaleExtent(m_hDC->s, &DcState::winExt, xNum, xDenom, yNum, yDenom) : SIZE{};
}

SIZE CDC::GetWindowExt() const
{
    return m_hDC ? m_hDC->s.winExt : SIZE{};
}

POINT CDC::SetViewportOrg(int x, int y)
{
    return m_hDC ? ReplaceOrigin(m_hDC->s, &DcState::vpOrg, POINT{x, y}) : POINT{};
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    return m_hDC ? OffsetOrigin(m_hDC->s, &DcState::vpOrg, dx, dy) : POINT{};
}

POINT CDC::GetViewportOrg() const
{
    return m_hDC ? m_hDC->s.vpOrg : POINT{};
}

SIZE CDC::SetViewportExt(int cx, int cy)
{
    return m_hDC ? ReplaceExtent(m_hDC->s, &DcState::vpExt, cx, cy) : SIZE{};
}

SIZE CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    return m_hDC ? ScaleExtent(m_hDC->s, &DcState::vpExt, xNum, xDenom, yNum, yDenom) : SIZE{};
}

SIZE CDC::GetViewportExt() const
{
    return m_hDC ? m_hDC->s.vpExt : SIZE{};
}

void CDC::LPtoDP(POINT* points, int count) const
{
    if (!m_hDC || !points)
        return;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToDevice(m_hDC->s, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::LPtoDP(RECT* rect) const
{
    if (!rect)
        return;
    LPtoDP(reinterpret_cast<POINT*>(rect), 2);
}

RECT CDC::LPtoDPNormalized(const RECT& rect) const
{
    RECT r = rect;
    LPtoDP(&r);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

void CDC::LPtoDP(SIZE* size) const
{
    if (!m_hDC || !size)
        return;
    const DcState& s = m_hDC->s;
    size->cx = MulDiv(size->cx, std::abs(s.vpExt.cx), std::abs(s.winExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.vpExt.cy), std::abs(s.winExt.cy));
}

void CDC::DPtoLP(POINT* points, int count) const
{
    if (!m_hDC || !points)
        return;
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToLogical(m_hDC->s, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (!rect)
        return;
    DPtoLP(reinterpret_cast<POINT*>(rect), 2);
}

void CDC::DPtoLP(SIZE* size) const
{
    if (!m_hDC || !size)
        return;
    const DcState& s = m_hDC->s;
    size->cx = MulDiv(size->cx, std::abs(s.winExt.cx), std::abs(s.vpExt.cx));
    size->cy = MulDiv(size->cy, std::abs(s.winExt.cy), std::abs(s.vpExt.cy));
}

void CDC::LPtoDPF(double x, double y, double* dx, double* dy) const
{
    if (!m_hDC) {
        *dx = x;
        *dy = y;
        return;
    }
    const QPointF p = ToDeviceF(m_hDC->s, x, y);
    *dx = p.x();
    *dy = p.y();
}

void CDC::DPtoLPF(double x, double y, double* lx, double* ly) const
{
    if (!m_hDC) {
        *lx = x;
        *ly = y;
        return;
    }
    const QPointF p = ToLogicalF(m_hDC->s, x, y);
    *lx = p.x();
    *ly = p.y();
}

int CDC::SetGraphicsMode(int mode)
{
    if (!m_hDC || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
        return 0;
    const int old = m_hDC->s.graphicsMode;
    if (mode == GM_COMPATIBLE && !m_hDC->s.world.isIdentity())
        return 0;
    m_hDC->s.graphicsMode = mode;
    return old;
}

int CDC::GetGraphicsMode() const
{
    return m_hDC ? m_hDC->s.graphicsMode : 0;
}

namespace {

QTransform ToQTransform(const XFORM& x)
{
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

bool Usable(const QTransform& t)
{
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    return std::isfinite(det) && det != 0 && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

} // namespace

BOOL CDC::SetWorldTransform(const XFORM* xform)
{
    if (!m_hDC || !xform || m_hDC->s.graphicsMode != GM_ADVANCED)
        return FALSE;
    const QTransform t = ToQTransform(*xform);
    if (!Usable(t))
        return FALSE;
    m_hDC->s.world = t;
    return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM* xform, DWORD mode)
{
    if (!m_hDC || m_hDC->s.graphicsMode != GM_ADVANCED)
        return FALSE;
    QTransform t;
    switch (mode) {
    case MWT_IDENTITY: m_hDC->s.world = QTransform(); return TRUE;
    case MWT_LEFTMULTIPLY:
        if (!xform)
            return FALSE;
        t = ToQTransform(*xform) * m_hDC->s.world;
        break;
    case MWT_RIGHTMULTIPLY:
        if (!xform)
            return FALSE;
        t = m_hDC->s.world * ToQTransform(*xform);
        break;
    default: return FALSE;
    }
    if (!Usable(t))
        return FALSE;
    m_hDC->s.world = t;
    return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* xform) const
{
    if (!m_hDC || !xform)
        return FALSE;
    const QTransform& t = m_hDC->s.world;
    *xform = XFORM{FLOAT(t.m11()), FLOAT(t.m12()), FLOAT(t.m21()),
                   FLOAT(t.m22()), FLOAT(t.dx()),  FLOAT(t.dy())};
    return TRUE;
}

// ---- Objects ------------------------------------------------------------------------------------

namespace {

template <class T>
T* Wrap(DcData* d, const std::shared_ptr<GdiObjectData>& data)
{
    if (!data)
        return nullptr;
    if (data->owner)
        return static_cast<T*>(data->owner);
    auto& slot = d->temps[data.get()];
    if (!slot) {
        auto object = std::make_unique<T>();
        object->Share(data);
        slot = std::move(object);
    }
    return static_cast<T*>(slot.get());
}

} // namespace

CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_hDC || !pen || !pen->Data() || pen->Data()->kind != OBJ_PEN)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.pen;
    m_hDC->s.pen = pen->Data();
    return Wrap<CPen>(m_hDC, old);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_hDC || !brush || !brush->Data() || brush->Data()->kind != OBJ_BRUSH)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.brush;
    m_hDC->s.brush = brush->Data();
    return Wrap<CBrush>(m_hDC, old);
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_hDC || !font || !font->Data() || font->Data()->kind != OBJ_FONT)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.font;
    m_hDC->s.font = font->Data();
    return Wrap<CFont>(m_hDC, old);
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_hDC || m_hDC->kind != Target::Memory || !bitmap || !bitmap->Data() ||
        bitmap->Data()->kind != OBJ_BITMAP)
        return nullptr;
    std::shared_ptr<GdiObjectData> old = m_hDC->s.bitmap;
    m_hDC->s.bitmap = bitmap->Data();
    return Wrap<CBitmap>(m_hDC, old);
}

int CDC::SelectObject(CRgn* region)
{
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object || !object->Data())
        return nullptr;
    switch (object->Data()->kind) {
    case OBJ_PEN: return SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH: return SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT: return SelectObject(static_cast<CFont*>(object));
    case OBJ_BITMAP: return SelectObject(static_cast<CBitmap*>(object));
    case OBJ_REGION: SelectClipRgn(static_cast<CRgn*>(object)); return nullptr;
    default: return nullptr;
    }
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::GetStockObject(index));
}

CPen* CDC::GetCurrentPen() const
{
    return m_hDC ? Wrap<CPen>(m_hDC, m_hDC->s.pen) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const
{
    return m_hDC ? Wrap<CBrush>(m_hDC, m_hDC->s.brush) : nullptr;
}

CFont* CDC::GetCurrentFont() const
{
    return m_hDC ? Wrap<CFont>(m_hDC, m_hDC->s.font) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return m_hDC ? Wrap<CBitmap>(m_hDC, m_hDC->s.bitmap) : nullptr;
}

// ---- Attributes ---------------------------------------------------------------------------------

#define DC_ATTRIBUTE(Set, Get, Type, field, valid)                                                 \
    Type CDC::Set(Type value)                                                                      \
    {                                                                                              \
        if (!m_hDC || !(valid))                                                                    \
            return Type(0);                                                                        \
        const Type old = m_hDC->s.field;                                                           \
        m_hDC->s.field = value;                                                                    \
        return old;                                                                                \
    }                                                                                              \
    Type CDC::Get() const                                                                          \
    {                                                                                              \
        return m_hDC ? m_hDC->s.field : Type(0);                                                   \
    }

DC_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, value == OPAQUE || value == TRANSPARENT)
DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, value >= R2_BLACK && value <= R2_WHITE)
DC_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, polyFill,
             value == ALTERNATE || value == WINDING)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode,
             value >= BLACKONWHITE && value <= HALFTONE)
DC_ATTRIBUTE(SetArcDirection, GetArcDirection, int, arcDirection,
             value == AD_COUNTERCLOCKWISE || value == AD_CLOCKWISE)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, true)
DC_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, true)
#undef DC_ATTRIBUTE

COLORREF CDC::SetBkColor(COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const COLORREF old = m_hDC->s.bkColor;
    m_hDC->s.bkColor = color & 0x00FFFFFF;
    return old;
}

COLORREF CDC::GetBkColor() const
{
    return m_hDC ? m_hDC->s.bkColor : CLR_INVALID;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const COLORREF old = m_hDC->s.textColor;
    m_hDC->s.textColor = color & 0x00FFFFFF;
    return old;
}

COLORREF CDC::GetTextColor() const
{
    return m_hDC ? m_hDC->s.textColor : CLR_INVALID;
}

POINT CDC::SetBrushOrg(int x, int y)
{
    if (!m_hDC)
        return POINT{};
    const POINT old = m_hDC->s.brushOrg;
    m_hDC->s.brushOrg = POINT{x, y};
    return old;
}

POINT CDC::GetBrushOrg() const
{
    return m_hDC ? m_hDC->s.brushOrg : POINT{};
}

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
    m_hDC->s.current = POINT{x, y};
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
        if (m_hDC->path.elementCount() == 0)
            m_hDC->path.moveTo(ToDevice(m_hDC->s, from.x, from.y));
        m_hDC->path.lineTo(ToDevice(m_hDC->s, x, y));
        return TRUE;
    }
    Figure f;
    f.points = {QPointF(ToDevice(m_hDC->s, from.x, from.y)), QPointF(ToDevice(m_hDC->s, x, y))};
    DrawFigures(m_hDC, {f}, false, true);
    return TRUE;
}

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
    f.points.push_back(QPointF(ToDevice(m_hDC->s, m_hDC->s.current.x, m_hDC->s.current.y)));
    const std::vector<QPointF> rest = DevicePoints(m_hDC->s, points, count);
    f.points.insert(f.points.end(), rest.begin(), rest.end());
    m_hDC->s.current = points[count - 1];
    if (m_hDC->pathOpen) {
        if (m_hDC->path.elementCount() == 0)
            m_hDC->path.moveTo(f.points[0]);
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
    QPainterPath path(start);
    for (int i = 0; i + 2 < count; i += 3) {
        path.cubicTo(QPointF(ToDevice(d->s, points[i].x, points[i].y)),
                     QPointF(ToDevice(d->s, points[i + 1].x, points[i + 1].y)),
                     QPointF(ToDevice(d->s, points[i + 2].x, points[i + 2].y)));
    }
    if (d->pathOpen) {
        if (d->path.elementCount() == 0 || d->path.currentPosition() != start)
            d->path.moveTo(start);
        d->path.connectPath(path);
        return false;
    }
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons)
        f->points.insert(f->points.end(), polygon.begin(), polygon.end());
    return true;
}

} // namespace

BOOL CDC::PolyBezier(const POINT* points, int count)
{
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
    const double l = RoundHalfAway(std::min(a.x(), b.x()));
    const double r = RoundHalfAway(std::max(a.x(), b.x()));
    const double t = RoundHalfAway(std::min(a.y(), b.y()));
    const double bt = RoundHalfAway(std::max(a.y(), b.y()));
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
        const double h = (pen.width - 1) / 2;
        if (box.width() > 2 * h && box.height() > 2 * h)
            box.adjust(h, h, -h, -h);
    }
    return box;
}

bool WorldRotates(const DcState& s)
{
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
    if (WorldRotates(s)) {
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
        if (rx <= 0 || ry <= 0)
            return false;
        const double a0 = std::atan2(-(y3 - cy), x3 - cx);
        double a1 = std::atan2(-(y4 - cy), x4 - cx);
        double sweep = a1 - a0;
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
    const double a0 = std::atan2(-(p3.y() - cy), p3.x() - cx);
    const double a1 = std::atan2(-(p4.y() - cy), p4.x() - cx);
    double sweep = a1 - a0;
    while (sweep <= 1e-12)
        sweep += 2 * M_PI;
    if (s.arcDirection == AD_CLOCKWISE)
        sweep -= 2 * M_PI;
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
    const double rx = std::min(std::abs(width) * ScaleX(m_hDC->s), box.width()) / 2;
    const double ry = std::min(std::abs(height) * ScaleY(m_hDC->s), box.height()) / 2;
    Figure f;
    f.closed = true;
    if (rx < 0.5 || ry < 0.5) {
        f.points = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    } else {
        auto corner = [&](double cx, double cy, double a0) {
            const std::vector<QPointF> arc = ArcPoints(cx, cy, rx, ry, a0, M_PI / 2);
            f.points.insert(f.points.end(), arc.begin(), arc.end());
        };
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
    const int cx = int((std::int64_t(left) + right) / 2);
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
    f.points.insert(f.points.begin(),
                    QPointF(ToDevice(m_hDC->s, m_hDC->s.current.x, m_hDC->s.current.y)));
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
    FillDeviceRegion(m_hDC, QRegion(r), MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (!m_hDC || !rect)
        return;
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

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!m_hDC || !rect || !brush || !brush->Data())
        return;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // A frame wider than the rectangle fills it; the limit keeps the inner rectangle in range.
    const int tx = std::max(1, ClampToInt(RoundHalfAway(ScaleX(m_hDC->s))));
    const int ty = std::max(1, ClampToInt(RoundHalfAway(ScaleY(m_hDC->s))));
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
    FillDeviceRegion(m_hDC, QRegion(r), SolidBrush(0xFF000000u), R2_NOT);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!m_hDC)
        return CLR_INVALID;
    const QPoint p = ToDevice(m_hDC->s, x, y);
    if (!m_hDC->Visible().contains(p))
        return CLR_INVALID;
    const QRgb c = m_hDC->Color(color);
    if (m_hDC->kind == Target::Printer) {
        QPainter* painter = m_hDC->Printer();
        if (painter)
            painter->fillRect(QRect(p, QSize(1, 1)), QColor::fromRgb(c));
        return ToColorRef(c);
    }
    QImage* image = m_hDC->TargetImage();
    if (!image)
        return CLR_INVALID;
    image->setPixel(p, c);
    m_hDC->Touch(QRect(p, QSize(1, 1)));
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
    if (!image || !m_hDC->Visible().contains(p))
        return CLR_INVALID;
    return ToColorRef(image->pixel(p));
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (!m_hDC || !region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    FillDeviceRegion(m_hDC, region->Region(), MakeBrush(m_hDC, brush->Data().get()), R2_COPYPEN);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    if (!m_hDC || !region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    const int w =
        std::clamp(ClampToInt(RoundHalfAway(std::abs(width) * ScaleX(m_hDC->s))), 1, 4096);
    const int h =
        std::clamp(ClampToInt(RoundHalfAway(std::abs(height) * ScaleY(m_hDC->s))), 1, 4096);
    const QRegion r = region->Region();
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
    FillDeviceRegion(m_hDC, region->Region(), MakeBrush(m_hDC, m_hDC->s.brush.get()),
                     m_hDC->s.rop2);
    return TRUE;
}

// ---- Paths ----------------------------------------------------------------------------------------

BOOL CDC::BeginPath()
{
    if (!m_hDC)
        return FALSE;
    m_hDC->pathOpen = true;
    m_hDC->pathDone = false;
    m_hDC->path = QPainterPath();
    return TRUE;
}

BOOL CDC::EndPath()
{
    if (!m_hDC || !m_hDC->pathOpen)
        return FALSE;
    m_hDC->pathOpen = false;
    m_hDC->pathDone = true;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    if (!m_hDC)
        return FALSE;
    m_hDC->pathOpen = false;
    m_hDC->pathDone = false;
    m_hDC->path = QPainterPath();
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    if (!m_hDC || !m_hDC->pathOpen || m_hDC->path.elementCount() == 0)
        return FALSE;
    m_hDC->path.closeSubpath();
    return TRUE;
}

namespace {

// The figures of the finished path (curves flattened).
std::vector<Figure> PathFigures(const QPainterPath& path)
{
    std::vector<Figure> figures;
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons) {
        Figure f;
        f.points.assign(polygon.begin(), polygon.end());
        if (f.points.size() > 2 && f.points.front() == f.points.back()) {
            f.closed = true;
            f.points.pop_back();
        }
        figures.push_back(std::move(f));
    }
    return figures;
}

bool TakePath(DcData* d, QPainterPath* path)
{
    if (!d || !d->pathDone)
        return false;
    *path = d->path;
    d->path = QPainterPath();
    d->pathDone = false;
    path->setFillRule(d->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return true;
}

// Combines a device region with the clip region.
int CombineClip(DcData* d, const QRegion* region, int mode)
{
    DcState& s = d->s;
    if (mode == RGN_COPY) {
        if (!region) {
            s.hasClip = false;
            s.clip = QRegion();
            return SIMPLEREGION;
        }
        s.clip = *region;
        s.hasClip = true;
        return CRgn::RegionType(s.clip.intersected(d->Surface()));
    }
    if (!region)
        return RGN_ERROR;
    const QRegion current = s.hasClip ? s.clip : QRegion(d->Surface());
    switch (mode) {
    case RGN_AND: s.clip = current.intersected(*region); break;
    case RGN_OR: s.clip = current.united(*region); break;
    case RGN_XOR: s.clip = current.xored(*region); break;
    case RGN_DIFF: s.clip = current.subtracted(*region); break;
    default: return RGN_ERROR;
    }
    s.hasClip = true;
    return CRgn::RegionType(s.clip.intersected(d->Surface()));
}

} // namespace

BOOL CDC::FillPath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    std::vector<Figure> figures = PathFigures(path);
    for (Figure& f : figures)
        f.closed = true;
    // Fill only: no outline.
    auto pen = m_hDC->s.pen;
    m_hDC->s.pen = CGdiObject::GetStockObject(NULL_PEN)->Data();
    DrawFigures(m_hDC, figures, true);
    m_hDC->s.pen = pen;
    return TRUE;
}

BOOL CDC::StrokePath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    DrawFigures(m_hDC, PathFigures(path), false);
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return FALSE;
    std::vector<Figure> figures = PathFigures(path);
    for (Figure& f : figures)
        f.closed = true;
    DrawFigures(m_hDC, figures, true);
    return TRUE;
}

BOOL CDC::FlattenPath()
{
    if (!m_hDC || !m_hDC->pathDone)
        return FALSE;
    QPainterPath flat;
    for (const Figure& f : PathFigures(m_hDC->path)) {
        if (f.points.empty())
            continue;
        flat.moveTo(f.points[0]);
        for (std::size_t i = 1; i < f.points.size(); ++i)
            flat.lineTo(f.points[i]);
        if (f.closed)
            flat.closeSubpath();
    }
    m_hDC->path = flat;
    return TRUE;
}

bool CDC::PathToRegion(QRegion* region)
{
    QPainterPath path;
    if (!TakePath(m_hDC, &path))
        return false;
    const QRect limit = m_hDC->Surface().adjusted(-kGuard, -kGuard, kGuard, kGuard);
    QPainterPath closed;
    closed.setFillRule(path.fillRule());
    for (const Figure& f : PathFigures(path)) {
        const std::vector<QPointF> clipped = ClipPolygon(f.points, QRectF(limit));
        if (clipped.size() < 3)
            continue;
        closed.addPolygon(QPolygonF(QList<QPointF>(clipped.begin(), clipped.end())));
        closed.closeSubpath();
    }
    *region = Coverage(closed, limit);
    return true;
}

BOOL CDC::SelectClipPath(int mode)
{
    if (!m_hDC || mode < RGN_AND || mode > RGN_COPY)
        return FALSE;
    QRegion region;
    if (!PathToRegion(&region))
        return FALSE;
    return CombineClip(m_hDC, &region, mode) != RGN_ERROR;
}

// ---- Clipping ---------------------------------------------------------------------------------------

int CDC::SelectClipRgn(CRgn* region)
{
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    if (!m_hDC)
        return RGN_ERROR;
    if (region && !region->Data())
        return RGN_ERROR;
    const QRegion r = region ? region->Region() : QRegion();
    return CombineClip(m_hDC, region ? &r : nullptr, mode);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return RGN_ERROR;
    const QRect r = DeviceRect(m_hDC->s, left, top, right, bottom);
    const QRegion region = r.isEmpty() ? QRegion() : QRegion(r);
    return CombineClip(m_hDC, &region, RGN_AND);
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_hDC)
        return RGN_ERROR;
    const QRect r = DeviceRect(m_hDC->s, left, top, right, bottom);
    const QRegion region = r.isEmpty() ? QRegion() : QRegion(r);
    return CombineClip(m_hDC, &region, RGN_DIFF);
}

int CDC::ExcludeClipRect(const RECT* rect)
{
    return rect ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : RGN_ERROR;
}

int CDC::OffsetClipRgn(int dx, int dy)
{
    if (!m_hDC)
        return RGN_ERROR;
    DcState& s = m_hDC->s;
    if (!s.hasClip)
        return SIMPLEREGION;
    SIZE size{dx, dy};
    LPtoDP(&size);
    s.clip.translate(std::clamp(size.cx, -(1 << 28), 1 << 28),
                     std::clamp(size.cy, -(1 << 28), 1 << 28));
    return CRgn::RegionType(s.clip.intersected(m_hDC->Surface()));
}

int CDC::GetClipBox(RECT* rect) const
{
    if (!m_hDC || !rect)
        return RGN_ERROR;
    const QRegion visible = m_hDC->Visible();
    const QRect box = visible.boundingRect();
    if (box.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    RECT r{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    DPtoLP(&r);
    *rect = r;
    return CRgn::RegionType(visible);
}

int CDC::GetClipRgn(CRgn* region) const
{
    if (!m_hDC || !region)
        return -1;
    if (!m_hDC->s.hasClip)
        return 0;
    region->SetRegion(m_hDC->s.clip);
    return 1;
}

BOOL CDC::PtVisible(int x, int y) const
{
    if (!m_hDC)
        return FALSE;
    return m_hDC->Visible().contains(ToDevice(m_hDC->s, x, y));
}

BOOL CDC::RectVisible(const RECT* rect) const
{
    if (!m_hDC || !rect)
        return FALSE;
    const QRect r = DeviceRect(m_hDC->s, rect->left, rect->top, rect->right, rect->bottom);
    return !r.isEmpty() && m_hDC->Visible().intersects(r);
}

// ---- State --------------------------------------------------------------------------------------------

int CDC::SaveDC()
{
    if (!m_hDC || m_hDC->saved.size() >= 100000)
        return 0;
    m_hDC->saved.push_back(m_hDC->s);
    return int(m_hDC->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    if (!m_hDC || savedDC == 0)
        return FALSE;
    const int count = int(m_hDC->saved.size());
    const int level = savedDC > 0 ? savedDC : count + 1 + savedDC;
    if (level < 1 || level > count)
        return FALSE;
    m_hDC->s = m_hDC->saved[std::size_t(level - 1)];
    m_hDC->saved.resize(std::size_t(level - 1));
    return TRUE;
}

// ---- Bitmaps ----------------------------------------------------------------------------------------

namespace {

struct BlitSource {
    const QImage* image = nullptr;
    bool mono = false;    // a monochrome bitmap: black takes the text colour, white the bk colour
    bool fromDib = false; // a DIB: onto a monochrome target by brightness
    QRgb back = 0xFFFFFFFFu; // background colour of the source DC (colour to monochrome)
    QRect rect;              // source pixels; negative width or height mirror
};

// Device rectangle between two device corners: [min, max) on each axis, and whether the corners
// run backwards.
QRect SpanRect(const QPoint& a, const QPoint& b, bool* flipX, bool* flipY)
{
    *flipX = b.x() < a.x();
    *flipY = b.y() < a.y();
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

bool BlitPrinter(DcData* d, const QRect& dest, bool flipX, bool flipY, const BlitSource& src,
                 DWORD rop)
{
    QPainter* p = d->Printer();
    if (!p)
        return false;
    const unsigned code = (rop >> 16) & 0xFF;
    p->save();
    ApplyClip(*p, d);
    bool ok = true;
    if (code == 0xCC || code == 0x33) {
        QImage piece = src.image->copy(src.rect).convertToFormat(QImage::Format_RGB32);
        if (src.mono) {
            const QRgb fore = ToRgb(d->s.textColor), back = ToRgb(d->s.bkColor);
            for (int y = 0; y < piece.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
                for (int x = 0; x < piece.width(); ++x)
                    row[x] = qGray(row[x]) >= 128 ? back : fore;
            }
        }
        if (code == 0x33)
            piece.invertPixels();
        piece = piece.mirrored(flipX, flipY);
        p->setRenderHint(QPainter::SmoothPixmapTransform, d->s.stretchMode == HALFTONE);
        p->drawImage(QRectF(dest), piece);
    } else if (code == 0xF0 || code == 0x00 || code == 0xFF) {
        BrushInfo brush = code == 0xF0 ? MakeBrush(d, d->s.brush.get())
                                       : SolidBrush(code ? 0xFFFFFFFFu : 0xFF000000u);
        if (brush.kind != BrushInfo::None)
            p->fillRect(dest, brush.ToQBrush());
    } else {
        ok = false;
    }
    p->restore();
    return ok;
}

// Stretches the source over the device rectangle with a ternary raster operation.
bool Blit(DcData* d, const QRect& dest, bool flipX, bool flipY, const BlitSource& src, DWORD rop)
{
    const bool usesSource = RopUsesSource(rop);
    if (dest.isEmpty())
        return true;
    if (usesSource &&
        (!src.image || src.image->isNull() || src.rect.width() == 0 || src.rect.height() == 0))
        return false;
    if (d->kind == Target::Printer)
        return BlitPrinter(d, dest, flipX, flipY, src, rop);
    QImage* image = d->TargetImage();
    if (!image || image->isNull())
        return false;
    const QRegion visible = d->Visible().intersected(dest);
    if (visible.isEmpty())
        return true;
    const QRect box = visible.boundingRect();

    // Source sampling (nearest pixel); a smooth copy first for HALFTONE stretching.
    QImage smooth;
    const QImage* source = src.image;
    int sl = 0, st = 0, sw = 1, sh = 1;
    bool mirrorX = flipX, mirrorY = flipY;
    if (usesSource) {
        sl = std::min(src.rect.left(), src.rect.left() + src.rect.width());
        st = std::min(src.rect.top(), src.rect.top() + src.rect.height());
        sw = std::abs(src.rect.width());
        sh = std::abs(src.rect.height());
        mirrorX = flipX != (src.rect.width() < 0);
        mirrorY = flipY != (src.rect.height() < 0);
        if (d->s.stretchMode == HALFTONE && (sw != dest.width() || sh != dest.height()) &&
            std::int64_t(dest.width()) * dest.height() <= (std::int64_t(1) << 26)) {
            smooth = src.image->copy(QRect(sl, st, sw, sh))
                         .scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
            source = &smooth;
            sl = st = 0;
            sw = dest.width();
            sh = dest.height();
        }
    }
    std::vector<int> cols(std::size_t(box.width()));
    for (int x = box.left(); x <= box.right(); ++x) {
        std::int64_t i =
            (std::int64_t(x - dest.left()) * 2 + 1) * sw / (std::int64_t(dest.width()) * 2);
        if (mirrorX)
            i = sw - 1 - i;
        cols[std::size_t(x - box.left())] = int(sl + i);
    }
    const BrushInfo brush = RopUsesPattern(rop) ? MakeBrush(d, d->s.brush.get()) : BrushInfo();
    const bool mono = d->Mono();
    const QRgb fore = d->Color(d->s.textColor), back = d->Color(d->s.bkColor);
    const int srcW = source ? source->width() : 0, srcH = source ? source->height() : 0;
    const bool plainCopy = ((rop >> 16) & 0xFF) == 0xCC && !src.mono && !mono;
    QImage selfCopy;
    if (usesSource && source == image) {
        selfCopy = image->copy();
        source = &selfCopy;
    }
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int sy = 0;
            if (usesSource) {
                std::int64_t j =
                    (std::int64_t(y - dest.top()) * 2 + 1) * sh / (std::int64_t(dest.height()) * 2);
                if (mirrorY)
                    j = sh - 1 - j;
                sy = int(st + j);
                if (sy < 0 || sy >= srcH)
                    continue;
            }
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            const auto* srow =
                usesSource ? reinterpret_cast<const QRgb*>(source->constScanLine(sy)) : nullptr;
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb s = 0;
                if (usesSource) {
                    const int sx = cols[std::size_t(x - box.left())];
                    if (sx < 0 || sx >= srcW)
                        continue;
                    s = srow[sx];
                    if (plainCopy) {
                        row[x] = s | 0xFF000000u;
                        continue;
                    }
                    if (src.mono && !mono)
                        s = qGray(s) >= 128 ? back : fore;
                    else if (mono && !src.mono)
                        s = src.fromDib
                            ? (qGray(s) >= 128 ? 0xFFFFFFFFu : 0xFF000000u)
                            : (((s ^ src.back) & 0xFFFFFFu) == 0 ? 0xFFFFFFFFu : 0xFF000000u);
                }
                QRgb p = 0;
                if (brush.kind != BrushInfo::None && !brush.Pixel(x, y, &p))
                    p = back;
                row[x] = Rop3(rop, p, s, row[x]);
            }
        }
    }
    d->Touch(box);
    return true;
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop)
{
    if (!m_hDC)
        return FALSE;
    if (!RopUsesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!srcDC || !srcDC->m_hDC)
        return FALSE;
    // The source size is the destination size converted to the source's logical units.
    SIZE size{width, height};
    LPtoDP(&size);
    srcDC->DPtoLP(&size);
    return StretchBlt(x, y, width, height, srcDC, xSrc, ySrc, size.cx, size.cy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop)
{
    if (!m_hDC)
        return FALSE;
    if (!RopUsesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!srcDC || !srcDC->m_hDC)
        return FALSE;
    DcData* s = srcDC->m_hDC;
    BlitSource src;
    src.image = s->TargetImage();
    if (!src.image)
        return FALSE;
    src.mono = s->Mono();
    src.back = ToRgb(s->s.bkColor);
    bool sfx, sfy;
    const QRect sr =
        SpanRect(ToDevice(s->s, xSrc, ySrc),
                 ToDevice(s->s, double(xSrc) + srcWidth, double(ySrc) + srcHeight), &sfx, &sfy);
    src.rect = QRect(sfx ? sr.right() + 1 : sr.left(), sfy ? sr.bottom() + 1 : sr.top(),
                     sfx ? -sr.width() : sr.width(), sfy ? -sr.height() : sr.height());
    bool fx, fy;
    const QRect dest =
        SpanRect(ToDevice(m_hDC->s, x, y),
                 ToDevice(m_hDC->s, double(x) + width, double(y) + height), &fx, &fy);
    return Blit(m_hDC, dest, fx, fy, src, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (!m_hDC || RopUsesSource(rop))
        return FALSE;
    bool fx, fy;
    const QRect dest =
        SpanRect(ToDevice(m_hDC->s, x, y),
                 ToDevice(m_hDC->s, double(x) + width, double(y) + height), &fx, &fy);
    return Blit(m_hDC, dest, fx, fy, BlitSource(), rop);
}

namespace {

// SRCCOPY of an uncompressed 24- or 32-bit DIB onto a colour raster target, sampled straight
// from the rows (no decoded copy of the picture). False when the case does not apply.
bool CopyTrueColorDib(DcData* d, const QRect& dest, bool flipX, bool flipY, const BITMAPINFO* info,
                      const void* bits, int xSrc, int ySrc, int srcWidth, int srcHeight)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (d->kind == Target::Printer || d->Mono() || d->s.stretchMode == HALFTONE ||
        h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biSize < 40 ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min())
        return false;
    QImage* image = d->TargetImage();
    if (!image || image->isNull() || dest.isEmpty() || srcWidth == 0 || srcHeight == 0)
        return true;
    const QRegion visible = d->Visible().intersected(dest);
    if (visible.isEmpty())
        return true;
    const QRect box = visible.boundingRect();
    const std::int64_t width = h.biWidth, height = std::llabs(std::int64_t(h.biHeight));
    const bool bottomUp = h.biHeight > 0;
    const int bytes = h.biBitCount / 8;
    const std::int64_t stride = dib::Stride(width, h.biBitCount);
    // Source rectangle in top-down rows.
    const std::int64_t top = bottomUp ? height - ySrc - srcHeight : ySrc;
    const std::int64_t sl = std::min<std::int64_t>(xSrc, std::int64_t(xSrc) + srcWidth);
    const std::int64_t st = std::min<std::int64_t>(top, top + srcHeight);
    const std::int64_t sw = std::llabs(std::int64_t(srcWidth)),
                       sh = std::llabs(std::int64_t(srcHeight));
    const bool mirrorX = flipX != (srcWidth < 0), mirrorY = flipY != (srcHeight < 0);
    std::vector<std::int64_t> cols(std::size_t(box.width()));
    for (int x = box.left(); x <= box.right(); ++x) {
        std::int64_t i =
            (std::int64_t(x - dest.left()) * 2 + 1) * sw / (std::int64_t(dest.width()) * 2);
        if (mirrorX)
            i = sw - 1 - i;
        cols[std::size_t(x - box.left())] = sl + i;
    }
    const auto* base = static_cast<const BYTE*>(bits);
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::int64_t j =
                (std::int64_t(y - dest.top()) * 2 + 1) * sh / (std::int64_t(dest.height()) * 2);
            if (mirrorY)
                j = sh - 1 - j;
            const std::int64_t sy = st + j;
            if (sy < 0 || sy >= height)
                continue;
            const BYTE* srow = base + stride * (bottomUp ? height - 1 - sy : sy);
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const std::int64_t sx = cols[std::size_t(x - box.left())];
                if (sx < 0 || sx >= width)
                    continue;
                const BYTE* p = srow + sx * bytes;
                row[x] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
            }
        }
    }
    d->Touch(box);
    return true;
}

} // namespace

int CDC::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                       int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                       UINT usage, DWORD rop)
{
    if (!m_hDC || !info || !bits)
        return 0;
    if (((rop >> 16) & 0xFF) == 0xCC && usage == DIB_RGB_COLORS) {
        bool fx, fy;
        const QRect dest = SpanRect(
            ToDevice(m_hDC->s, xDest, yDest),
            ToDevice(m_hDC->s, double(xDest) + destWidth, double(yDest) + destHeight), &fx, &fy);
        if (CopyTrueColorDib(m_hDC, dest, fx, fy, info, bits, xSrc, ySrc, srcWidth, srcHeight))
            return std::abs(srcHeight);
    }
    const QImage image = dib::ToImage(info, bits, usage);
    if (image.isNull())
        return 0;
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    BlitSource src;
    src.image = &image;
    src.fromDib = true;
    const int top = bottomUp
        ? int(std::clamp<std::int64_t>(std::int64_t(image.height()) - ySrc - srcHeight,
                                       -kCoordLimit, kCoordLimit))
        : ySrc;
    src.rect = QRect(xSrc, top, srcWidth, srcHeight);
    bool fx, fy;
    const QRect dest = SpanRect(
        ToDevice(m_hDC->s, xDest, yDest),
        ToDevice(m_hDC->s, double(xDest) + destWidth, double(yDest) + destHeight), &fx, &fy);
    if (!Blit(m_hDC, dest, fx, fy, src, rop))
        return 0;
    return std::abs(srcHeight);
}

int CDC::SetDIBitsToDevice(int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                           UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                           UINT usage)
{
    if (!m_hDC || !info || !bits || lines == 0 || width == 0 || height == 0 || width > (1u << 28) ||
        height > (1u << 28) || lines > (1u << 28) || startScan > (1u << 28))
        return 0;
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    const std::int64_t fullHeight = std::llabs(std::int64_t(info->bmiHeader.biHeight));
    const std::int64_t band =
        std::min<std::int64_t>(lines, std::max<std::int64_t>(0, fullHeight - startScan));
    if (band <= 0)
        return 0;
    // The bits hold only the band: read it as a DIB of that height.
    std::vector<BYTE> header(dib::BitsOffset(info->bmiHeader));
    std::memcpy(header.data(), info, header.size());
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    h->biHeight = LONG(bottomUp ? band : -band);
    const QImage image =
        dib::ToImage(reinterpret_cast<const BITMAPINFO*>(header.data()), bits, usage);
    if (image.isNull())
        return 0;
    BlitSource src;
    src.image = &image;
    src.fromDib = true;
    const std::int64_t top = bottomUp ? std::int64_t(startScan) + band - ySrc - std::int64_t(height)
                                      : std::int64_t(ySrc) - startScan;
    src.rect = QRect(xSrc, int(std::clamp<std::int64_t>(top, -kCoordLimit, kCoordLimit)),
                     int(width), int(height));
    const QPoint origin = ToDevice(m_hDC->s, xDest, yDest);
    const QRect dest(origin, QSize(int(width), int(height)));
    if (!Blit(m_hDC, dest, false, false, src, SRCCOPY))
        return 0;
    return int(band);
}

int CDC::GetDIBits(CBitmap* bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info,
                   UINT usage)
{
    if (!m_hDC || !bitmap || !bitmap->Image() || !info)
        return 0;
    const QImage& image = *bitmap->Image();
    BITMAP bm;
    bitmap->GetBitmap(&bm);
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40)
        return 0;
    if (h.biBitCount == 0) {
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = bm.bmBitsPixel == 1 ? 1 : 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(dib::Stride(image.width(), h.biBitCount) * image.height());
        h.biClrUsed = 0;
        return image.height();
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    h.biWidth = image.width();
    if (h.biHeight == 0)
        h.biHeight = image.height();
    const bool topDown = h.biHeight < 0;
    h.biHeight = topDown ? -image.height() : image.height();
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    const std::int64_t stride = dib::Stride(image.width(), bpp);
    h.biSizeImage = DWORD(stride * image.height());
    const std::vector<BYTE> packed = dib::FromImage(image, bpp);
    if (packed.empty())
        return 0;
    const BITMAPINFOHEADER* made = reinterpret_cast<const BITMAPINFOHEADER*>(packed.data());
    const int colors = bpp <= 8 ? int(made->biClrUsed) : 0;
    if (usage == DIB_RGB_COLORS && colors > 0)
        std::memcpy(info->bmiColors, packed.data() + 40, std::size_t(colors) * 4);
    h.biClrUsed = bpp <= 8 ? DWORD(colors) : 0;
    if (!bits)
        return image.height();
    if (startScan >= UINT(image.height()))
        return 0;
    const UINT count = std::min<UINT>(lines, UINT(image.height()) - startScan);
    const BYTE* pixels = packed.data() + 40 + std::size_t(colors) * 4;
    auto* out = static_cast<BYTE*>(bits);
    for (UINT i = 0; i < count; ++i) {
        // Scan line k counts from the bottom (from the top for a top-down request).
        const UINT k = startScan + i;
        const std::size_t bottomUpRow = topDown ? std::size_t(image.height() - 1 - int(k)) : k;
        std::memcpy(out + std::size_t(stride) * i, pixels + std::size_t(stride) * bottomUpRow,
                    std::size_t(stride));
    }
    return int(count);
}

// ---- Text ------------------------------------------------------------------------------------------

namespace {

const DcData::FontCache& PrepareFont(DcData* d)
{
    auto& c = d->fontCache;
    const auto* data = static_cast<const FontData*>(d->s.font.get());
    const double sx = ScaleX(d->s), sy = ScaleY(d->s);
    if (c.data && c.data == data && c.sx == sx && c.sy == sy)
        return c;
    LOGFONT lf = data ? data->log : LOGFONT();
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    QFont font(MapFaceName(face));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY || d->Mono()
                              ? QFont::NoAntialias
                              : QFont::PreferAntialias);
    font.setWeight(lf.lfWeight > 0 ? QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000))
                                   : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    double em;
    if (lf.lfHeight < 0) {
        em = -double(lf.lfHeight) * sy;
    } else {
        const double cell = lf.lfHeight > 0 ? lf.lfHeight * sy : 16.0 * d->dpiY / 96.0;
        QFont reference = font;
        reference.setPixelSize(1000);
        const QFontMetricsF m(reference);
        em = m.ascent() + m.descent() > 0 ? cell * 1000.0 / (m.ascent() + m.descent()) : cell;
    }
    const int pixels = int(std::clamp(RoundHalfAway(em), 1.0, 16384.0));
    font.setPixelSize(pixels);
    if (lf.lfWidth != 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        const double wanted = std::abs(double(lf.lfWidth)) * sx;
        if (natural > 0)
            font.setStretch(int(std::clamp(RoundHalfAway(100.0 * wanted / natural), 1.0, 4000.0)));
    }
    const QFontMetricsF m(font);
    c.ref = d->s.font;
    c.data = data;
    c.sx = sx;
    c.sy = sy;
    c.font = font;
    c.ascent = m.ascent();
    c.descent = m.descent();
    c.leading = m.leading();
    c.em = pixels;
    c.vertical = IsVerticalFace(face);
    return c;
}

// Characters of a vertical face that keep the turn of the line (they have vertical forms).
bool TurnsWithLine(char16_t ch)
{
    static const char16_t turning[] =
        u"ー－～〜‐―…‥＝→←↑↓「」『』（）［］｛｝〈〉《》【】〔〕＜＞｜：；";
    for (const char16_t* p = turning; *p; ++p)
        if (*p == ch)
            return true;
    return false;
}

// Full-width characters stand upright in vertical text; half-width ones lie along the line.
bool Upright(char16_t ch)
{
    if (ch < 0x1100 || (ch >= 0xFF61 && ch <= 0xFF9F))
        return false;
    return !TurnsWithLine(ch);
}

struct TextRun {
    QString text;
    std::vector<double> advances; // device pixels per character
    double width = 0;
};

TextRun MeasureRun(DcData* d, const QString& text, const std::vector<int>* dx)
{
    const auto& fc = PrepareFont(d);
    TextRun run;
    run.text = text;
    const QFontMetricsF m(fc.font);
    const double sx = ScaleX(d->s);
    const double extra = d->s.charExtra * sx;
    run.advances.resize(std::size_t(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        double a;
        if (dx && std::size_t(i) < dx->size())
            a = (*dx)[std::size_t(i)] * sx;
        else if (fc.vertical) // vertical faces: advance along the column (VerticalText.h)
            a = verticaltext::AdvanceFor(fc.font, text[i]) + extra;
        else
            a = m.horizontalAdvance(text[i]) + extra;
        run.advances[std::size_t(i)] = a;
        run.width += a;
    }
    return run;
}

// Per-character logical advances of CP932 text from per-byte ones (a pair adds both).
std::vector<int> CharAdvances(const char* text, int count, const int* dx)
{
    std::vector<int> out;
    const std::string_view s(text, std::size_t(count));
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = cp932::CharLength(s, i);
        int a = 0;
        for (std::size_t k = 0; k < n; ++k)
            a += dx[i + k];
        out.push_back(a);
        i += n;
    }
    return out;
}

bool DrawRun(DcData* d, int x, int y, UINT options, const RECT* rect, const TextRun& run)
{
    const auto& fc = PrepareFont(d);
    DcState& s = d->s;
    const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
    const POINT ref = updateCp ? s.current : POINT{x, y};
    const QPointF origin(ToDevice(s, ref.x, ref.y));
    const auto* fontData = static_cast<const FontData*>(s.font.get());
    const double angle = fontData ? fontData->log.lfEscapement / 10.0 : 0.0;
    const UINT horizontal = s.textAlign & (TA_CENTER | TA_RIGHT | TA_LEFT);
    double ox = 0;
    if (horizontal == TA_CENTER)
        ox = -run.width / 2;
    else if (horizontal == TA_RIGHT)
        ox = -run.width;
    double oy;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (s.textAlign & TA_BOTTOM)
        oy = -fc.descent;
    else
        oy = fc.ascent;
    const double radians = angle * M_PI / 180.0;
    if (updateCp) {
        double move = 0;
        if (horizontal == TA_LEFT)
            move = run.width;
        else if (horizontal == TA_RIGHT)
            move = -run.width;
        const QPointF end = origin + QPointF(std::cos(radians) * move, -std::sin(radians) * move);
        const QPointF logical = ToLogicalF(s, end.x(), end.y());
        s.current =
            POINT{ClampToInt(RoundHalfAway(logical.x())), ClampToInt(RoundHalfAway(logical.y()))};
    }
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    frame.rotate(-angle);

    // Glyph outlines into an open path.
    if (d->pathOpen) {
        if (fc.vertical) { // vertical faces: upright and turned characters (VerticalText.h)
            d->path.addPath(frame.map(verticaltext::RunOutlineFor(fc.font, run.text, run.advances,
                                                                  ox, oy, fc.ascent, fc.descent)));
            return true;
        }
        QPainterPath glyphs;
        double pos = ox;
        for (int i = 0; i < run.text.size(); ++i) {
            glyphs.addText(QPointF(pos, oy), fc.font, QString(run.text[i]));
            pos += run.advances[std::size_t(i)];
        }
        d->path.addPath(frame.map(glyphs));
        return true;
    }

    QRect opaqueRect;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        opaqueRect = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
    QRegion visible = d->Visible();
    if ((options & ETO_CLIPPED) && rect)
        visible = visible.intersected(opaqueRect);

    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    if (d->kind == Target::Printer) {
        painter = d->Printer();
        if (!painter)
            return false;
        painter->save();
    } else {
        QImage* image = d->TargetImage();
        if (!image || image->isNull())
            return false;
        own = std::make_unique<QPainter>(image);
        painter = own.get();
    }
    if (d->kind != Target::Printer || s.hasClip || (options & ETO_CLIPPED))
        painter->setClipRegion(visible);
    painter->setRenderHint(QPainter::TextAntialiasing, !d->Mono());
    const QColor back = QColor::fromRgb(d->Color(s.bkColor));
    if ((options & ETO_OPAQUE) && rect && !opaqueRect.isEmpty())
        painter->fillRect(opaqueRect, back);
    painter->setTransform(frame);
    const QRectF cell(ox, oy - fc.ascent, run.width, fc.ascent + fc.descent);
    if (s.bkMode == OPAQUE && run.width > 0)
        painter->fillRect(cell, back);
    painter->setFont(fc.font);
    painter->setPen(QColor::fromRgb(d->Color(s.textColor)));
    double pos = ox;
    const QFontMetricsF m(fc.font);
    if (fc.vertical) { // vertical faces: upright and turned characters (VerticalText.h)
        painter->setRenderHint(QPainter::Antialiasing, !d->Mono());
        painter->fillPath(verticaltext::RunOutlineFor(fc.font, run.text, run.advances, ox, oy,
                                                      fc.ascent, fc.descent),
                          QColor::fromRgb(d->Color(s.textColor)));
    }
    for (int i = 0; !fc.vertical && i < run.text.size(); ++i) {
        const QChar ch = run.text[i];
        const double adv = run.advances[std::size_t(i)];
        if (fc.vertical && Upright(ch.unicode())) {
            painter->save();
            painter->translate(pos + adv / 2, oy + (fc.descent - fc.ascent) / 2);
            painter->rotate(-90);
            painter->drawText(QPointF(-m.horizontalAdvance(ch) / 2, (fc.ascent - fc.descent) / 2),
                              QString(ch));
            painter->restore();
        } else if (!ch.isSpace()) {
            painter->drawText(QPointF(pos, oy), QString(ch));
        }
        pos += adv;
    }
    if (d->kind == Target::Printer)
        painter->restore();
    own.reset();
    QRect touched = GrownPixelBounds(frame.mapRect(cell), 2);
    if (!opaqueRect.isEmpty())
        touched |= opaqueRect;
    d->Touch(touched);
    return true;
}

QString FromCp932(const char* text, int count)
{
    if (!text || count <= 0)
        return QString();
    return cp932::ToQString(std::string_view(text, std::size_t(count)));
}

} // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return ExtTextOut(x, y, 0, nullptr, text, count, nullptr);
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    return TextOut(x, y, text.data(), int(text.size()));
}

BOOL CDC::TextOutW(int x, int y, const QString& text)
{
    return ExtTextOutW(x, y, 0, nullptr, text, nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count,
                     const int* dx)
{
    if (!m_hDC || count < 0 || (count > 0 && !text))
        return FALSE;
    const QString s = FromCp932(text, count);
    if (dx && count > 0) {
        const std::vector<int> advances = CharAdvances(text, count, dx);
        return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, s, &advances));
    }
    return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, s, nullptr));
}

BOOL CDC::ExtTextOutW(int x, int y, UINT options, const RECT* rect, const QString& text,
                      const int* dx)
{
    if (!m_hDC)
        return FALSE;
    if (dx) {
        const std::vector<int> advances(dx, dx + text.size());
        return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, text, &advances));
    }
    return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, text, nullptr));
}

SIZE CDC::GetTextExtentW(const QString& text) const
{
    if (!m_hDC)
        return SIZE{};
    const TextRun run = MeasureRun(m_hDC, text, nullptr);
    const auto& fc = PrepareFont(m_hDC);
    const double sx = ScaleX(m_hDC->s), sy = ScaleY(m_hDC->s);
    const QFontMetrics m(fc.font);
    return SIZE{ClampToInt(RoundHalfAway(run.width / sx)),
                ClampToInt(RoundHalfAway((m.ascent() + m.descent()) / sy))};
}

SIZE CDC::GetTextExtent(const char* text, int count) const
{
    return GetTextExtentW(FromCp932(text, count));
}

SIZE CDC::GetTextExtent(const std::string& text) const
{
    return GetTextExtent(text.data(), int(text.size()));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!m_hDC || !metrics)
        return FALSE;
    const auto& fc = PrepareFont(m_hDC);
    const QFontMetrics m(fc.font);
    const double sx = ScaleX(m_hDC->s), sy = ScaleY(m_hDC->s);
    auto ly = [&](double v) { return LONG(ClampToInt(RoundHalfAway(v / sy))); };
    auto lx = [&](double v) { return LONG(ClampToInt(RoundHalfAway(v / sx))); };
    const auto* data = static_cast<const FontData*>(m_hDC->s.font.get());
    const LOGFONT lf = data ? data->log : LOGFONT();
    TEXTMETRIC tm;
    const int height = m.ascent() + m.descent();
    tm.tmAscent = ly(m.ascent());
    tm.tmDescent = ly(m.descent());
    tm.tmHeight = ly(height);
    tm.tmInternalLeading = ly(std::max(0.0, height - fc.em));
    tm.tmExternalLeading = ly(std::max(0, m.leading()));
    tm.tmAveCharWidth = lx(m.averageCharWidth());
    tm.tmMaxCharWidth = lx(m.maxWidth());
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = m_hDC->dpiX;
    tm.tmDigitizedAspectY = m_hDC->dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFC;
    tm.tmDefaultChar = 0x81;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    const bool fixed = QFontInfo(fc.font).fixedPitch();
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : lf.lfCharSet;
    *metrics = tm;
    return TRUE;
}

int CDC::GetTextFace(int count, char* faceName) const
{
    if (!m_hDC)
        return 0;
    const auto* data = static_cast<const FontData*>(m_hDC->s.font.get());
    const std::string face = data
        ? std::string(data->log.lfFaceName, strnlen(data->log.lfFaceName, LF_FACESIZE))
        : std::string();
    if (!faceName || count <= 0)
        return int(face.size()) + 1;
    const std::size_t n = std::min(face.size(), std::size_t(count - 1));
    std::memcpy(faceName, face.data(), n);
    faceName[n] = 0;
    return int(n);
}

QFont CDC::GetQFont() const
{
    return m_hDC ? PrepareFont(m_hDC).font : QFont();
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    return DrawText(text.data(), int(text.size()), rect, format);
}

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!m_hDC || !rect || count < -1)
        return 0;
    if (count == -1)
        count = text ? int(std::strlen(text)) : 0;
    QString all = FromCp932(text, count);
    if (!(format & DT_NOPREFIX)) {
        QString stripped;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i] == QLatin1Char('&') && i + 1 < all.size())
                ++i;
            stripped += all[i];
        }
        all = stripped;
    }
    if (format & DT_EXPANDTABS)
        all.replace(QLatin1Char('\t'), QStringLiteral("        "));
    TEXTMETRIC tm;
    GetTextMetrics(&tm);
    const int lineHeight = std::max<LONG>(1, tm.tmHeight);
    const int width = rect->right - rect->left;
    // Lines: explicit breaks, then wrapping at the width.
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = all;
        one.remove(QLatin1Char('\r'));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << one;
    } else {
        all.remove(QLatin1Char('\r'));
        for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
            if (!(format & DT_WORDBREAK)) {
                lines << paragraph;
                continue;
            }
            QString line;
            for (const QChar ch : paragraph) {
                const QString next = line + ch;
                if (!line.isEmpty() && GetTextExtentW(next).cx > width) {
                    // Break after the last space when there is one, else before this character.
                    const int space = line.lastIndexOf(QLatin1Char(' '));
                    if (ch.unicode() < 0x80 && ch != QLatin1Char(' ') && space > 0) {
                        lines << line.left(space);
                        line = line.mid(space + 1) + ch;
                    } else {
                        lines << line;
                        line = ch == QLatin1Char(' ') ? QString() : QString(ch);
                    }
                } else {
                    line = next;
                }
            }
            lines << line;
        }
    }
    const int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max<int>(widest, GetTextExtentW(line).cx);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    const int saved = SaveDC();
    if (!(format & DT_NOCLIP))
        IntersectClipRect(rect);
    SetTextAlign(TA_LEFT | TA_TOP);
    for (const QString& line : lines) {
        const int w = GetTextExtentW(line).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        TextOutW(x, top, line);
        top += lineHeight;
    }
    RestoreDC(saved);
    return total;
}

// ---- Device ---------------------------------------------------------------------------------------

int CDC::GetDeviceCaps(int index) const
{
    if (!m_hDC)
        return 0;
    const DcData* d = m_hDC;
    const bool printer = d->kind == Target::Printer;
    QSize size = d->refSize;
    QRect paper, page;
    if (printer && d->printer) {
        paper = d->printer->paperRect(QPrinter::DevicePixel).toRect();
        page = d->printer->pageRect(QPrinter::DevicePixel).toRect();
        size = page.size();
    } else if (d->kind != Target::Memory) {
        size = d->Surface().size();
    }
    const int bits = d->kind == Target::Memory ? (d->Mono() ? 1 : d->refBits) : (printer ? 24 : 32);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER
                       : (d->kind == Target::Memory ? d->refTechnology : DT_RASDISPLAY);
    case HORZSIZE: return int(RoundHalfAway(size.width() * 25.4 / d->dpiX));
    case VERTSIZE: return int(RoundHalfAway(size.height() * 25.4 / d->dpiY));
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    case BITSPIXEL: return bits;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return bits <= 8 ? (1 << bits) : -1;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7800;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
            RC_STRETCHBLT | RC_STRETCHDIB | (printer ? RC_BANDING | RC_SCALING : RC_FLOODFILL);
    case ASPECTX: return printer ? d->dpiY : 36;
    case ASPECTY: return printer ? d->dpiX : 36;
    case ASPECTXY: return printer ? int(RoundHalfAway(std::hypot(d->dpiX, d->dpiY))) : 51;
    case LOGPIXELSX: return d->dpiX;
    case LOGPIXELSY: return d->dpiY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? paper.width() : 0;
    case PHYSICALHEIGHT: return printer ? paper.height() : 0;
    case PHYSICALOFFSETX: return printer ? page.left() - paper.left() : 0;
    case PHYSICALOFFSETY: return printer ? page.top() - paper.top() : 0;
    case SCALINGFACTORX: return 0;
    case SCALINGFACTORY: return 0;
    default: return 0;
    }
}
