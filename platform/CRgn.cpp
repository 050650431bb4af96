#include "CRgn.h"

#include "CDC.h"

#include <QPainterPath>
#include <QPolygon>

namespace {

// Guard against coordinates that overflow Qt's region arithmetic.
constexpr int kLimit = 1 << 28;

int Clamp(int v)
{
    return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

QRect NormalRect(int left, int top, int right, int bottom)
{
    left = Clamp(left);
    top = Clamp(top);
    right = Clamp(right);
    bottom = Clamp(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QPolygon ToPolygon(const POINT* points, int count)
{
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPoint(Clamp(points[i].x), Clamp(points[i].y));
    return polygon;
}

} // namespace

int CRgn::RegionType(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRegion CRgn::Region() const
{
    return Rgn() ? Rgn()->region : QRegion();
}

void CRgn::SetRegion(const QRegion& region)
{
    if (!Rgn())
        Adopt(std::make_shared<RgnData>());
    Rgn()->region = region;
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    auto data = std::make_shared<RgnData>();
    const QRect r = NormalRect(left, top, right, bottom);
    if (r.isValid())
        data->region = QRegion(r);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return FALSE;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    auto data = std::make_shared<RgnData>();
    const QRect r = NormalRect(left, top, right, bottom);
    if (r.isValid())
        data->region = QRegion(r, QRegion::Ellipse);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect)
        return FALSE;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    auto data = std::make_shared<RgnData>();
    if (points && count >= 3)
        data->region = QRegion(ToPolygon(points, count),
                               fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode)
{
    auto data = std::make_shared<RgnData>();
    if (points && counts && polygons > 0) {
        // One polygon that returns to its first point after each part: the joining edges are
        // walked once each way and cancel under both fill rules.
        QPolygon all;
        const POINT* p = points;
        QPoint first;
        bool haveFirst = false;
        for (int i = 0; i < polygons; ++i) {
            const int n = counts[i];
            if (n < 0 || n > (1 << 24))
                break;
            if (n >= 3) {
                QPolygon part = ToPolygon(p, n);
                if (!haveFirst) {
                    first = part[0];
                    haveFirst = true;
                }
                all += part;
                all << part[0] << first;
            }
            p += n;
        }
        if (all.size() >= 3)
            data->region = QRegion(all, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    auto data = std::make_shared<RgnData>();
    const QRect r = NormalRect(left, top, right, bottom);
    if (r.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), std::abs(width) / 2.0,
                            std::abs(height) / 2.0);
        data->region = QRegion(path.toFillPolygon().toPolygon());
    }
    Adopt(std::move(data));
    return TRUE;
}

BOOL CRgn::CreateFromPath(CDC* dc)
{
    if (!dc)
        return FALSE;
    QRegion region;
    if (!dc->PathToRegion(&region))
        return FALSE;
    SetRegion(region);
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* src1, const CRgn* src2, int mode)
{
    if (!src1 || !src1->Rgn())
        return RGN_ERROR;
    const QRegion a = src1->Region();
    QRegion result;
    if (mode == RGN_COPY) {
        result = a;
    } else {
        if (!src2 || !src2->Rgn())
            return RGN_ERROR;
        const QRegion b = src2->Region();
        switch (mode) {
        case RGN_AND: result = a.intersected(b); break;
        case RGN_OR: result = a.united(b); break;
        case RGN_XOR: result = a.xored(b); break;
        case RGN_DIFF: result = a.subtracted(b); break;
        default: return RGN_ERROR;
        }
    }
    SetRegion(result);
    return RegionType(result);
}

int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    const QRect r = NormalRect(left, top, right, bottom);
    SetRegion(r.isValid() ? QRegion(r) : QRegion());
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    if (!other || !Rgn() || !other->Rgn())
        return FALSE;
    return Region() == other->Region();
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!Rgn())
        return RGN_ERROR;
    Rgn()->region.translate(Clamp(dx), Clamp(dy));
    return RegionType(Rgn()->region);
}

int CRgn::GetRgnBox(RECT* rect) const
{
    if (!Rgn() || !rect)
        return RGN_ERROR;
    const QRect box = Rgn()->region.boundingRect();
    if (box.isEmpty())
        *rect = RECT{};
    else
        *rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionType(Rgn()->region);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return Rgn() && Rgn()->region.contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT* rect) const
{
    if (!Rgn() || !rect)
        return FALSE;
    const QRect r = NormalRect(rect->left, rect->top, rect->right, rect->bottom);
    return r.isValid() && Rgn()->region.intersects(r);
}
