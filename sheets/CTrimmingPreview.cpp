#include "CTrimmingPreview.h"

#include "CDibPreview.h"
#include "CProgramCursors.h"
#include "CTrackFrame.h"

#include "graphics/CDIB.h"
#include "platform/CDC.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int Nearest(double v)
{
    return int(std::floor(v + 0.5));
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

RECT Centred(int cx, int cy, int w, int h)
{
    RECT r;
    r.left = cx - w / 2;
    r.top = cy - h / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

} // namespace

CTrimmingPreview::CTrimmingPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trimmingPreview"));
    setMouseTracking(true);
}

void CTrimmingPreview::SetActive(bool active)
{
    m_active = active;
    Layout();
    update();
}

void CTrimmingPreview::SetRotation(int degrees)
{
    m_rotation = degrees;
    update();
}

void CTrimmingPreview::SetValues(const Values& values)
{
    m_values = values;
    m_values.sizeX = std::max(1, m_values.sizeX);
    m_values.sizeY = std::max(1, m_values.sizeY);
    Layout();
    update();
}

QRect CTrimmingPreview::Area() const
{
    return rect().adjusted(2, 2, -2, -2);
}

void CTrimmingPreview::Layout()
{
    m_p = m_r0 = m_f = RECT{};
    CDIB* dib = m_picture ? m_picture() : nullptr;
    if (!dib)
        return;
    const QRect p = CDibPreview::FitPicture(Area(), int(dib->GetWidth()), int(dib->GetHeight()));
    if (!p.isValid())
        return;
    m_p = RECT{p.left(), p.top(), p.right() + 1, p.bottom() + 1};
    const int pw = Width(m_p), ph = Height(m_p);
    int lw = 0, lh = 0;
    if (m_label) {
        const DRect l = m_label();
        lw = std::abs(int(l.right) - int(l.left));
        lh = std::abs(int(l.bottom) - int(l.top));
    }
    int w = pw, h = ph;
    if (lw > 0 && lh > 0) {
        if (double(lw) / pw >= double(lh) / ph)
            h = Nearest(double(pw) * lh / lw);
        else
            w = Nearest(double(ph) * lw / lh);
    }
    const int cx = (m_p.left + m_p.right) / 2 + pw * m_values.offsetX / 100;
    const int cy = (m_p.top + m_p.bottom) / 2 + ph * m_values.offsetY / 100;
    m_r0 = Centred(cx, cy, w, h);
    m_f = Centred(cx, cy, w * m_values.sizeX / 100, h * m_values.sizeY / 100);
}

void CTrimmingPreview::StoreFrame()
{
    const int pw = Width(m_p), ph = Height(m_p);
    if (pw <= 0 || ph <= 0 || Width(m_r0) <= 0 || Height(m_r0) <= 0)
        return;
    // Percentages to the nearest, so that the frame laid out from them again stays where it
    // was dropped; what the drag did not change keeps its values exactly (a move never changes
    // the size).
    auto percent = [](int v, int of) {
        return v >= 0 ? (200 * v + of) / (2 * of) : -((-200 * v + of) / (2 * of));
    };
    Values v = m_startValues;
    if (m_drag != kMove) {
        if (Width(m_f) != Width(m_start))
            v.sizeX = std::max(1, percent(Width(m_f), Width(m_r0)));
        if (Height(m_f) != Height(m_start))
            v.sizeY = std::max(1, percent(Height(m_f), Height(m_r0)));
    }
    if (m_f.left != m_start.left || m_f.right != m_start.right)
        v.offsetX = percent((m_f.left + m_f.right) / 2 - (m_p.left + m_p.right) / 2, pw);
    if (m_f.top != m_start.top || m_f.bottom != m_start.bottom)
        v.offsetY = percent((m_f.top + m_f.bottom) / 2 - (m_p.top + m_p.bottom) / 2, ph);
    m_values = v;
}

bool CTrimmingPreview::BeginDrag(const QPoint& pt)
{
    if (!m_active || m_drag != kNone || Width(m_f) <= 0)
        return false;
    const int handle = CTrackFrame::HandleAt(m_f, pt);
    if (handle >= 0)
        m_drag = handle;
    else if (CTrackFrame::Contains(m_f, pt))
        m_drag = kMove;
    else
        return false;
    m_start = m_f;
    m_startValues = m_values;
    m_press = pt;
    if (m_drag == kMove)
        setCursor(CProgramCursors::Move());
    update();
    return true;
}

RECT CTrimmingPreview::ResizedFrame(const QPoint& at) const
{
    const QRect area = Area();
    const int x = std::clamp(at.x(), area.left(), area.right());
    const int y = std::clamp(at.y(), area.top(), area.bottom());
    const RECT s = m_start;
    const double w = Width(s), h = Height(s);
    RECT f = s;
    // A corner keeps the opposite corner and the proportions: the smaller ratio wins.
    auto corner = [&](bool left, bool top) {
        const double rw = (left ? s.right - x : x - s.left) / w;
        const double rh = (top ? s.bottom - y : y - s.top) / h;
        int nx = x, ny = y;
        if (rw < rh)
            ny = top ? s.bottom - Nearest(rw * h) : s.top + Nearest(rw * h);
        else if (rw > rh)
            nx = left ? s.right - Nearest(rh * w) : s.left + Nearest(rh * w);
        (left ? f.left : f.right) = nx;
        (top ? f.top : f.bottom) = ny;
    };
    switch (m_drag) {
    case 0: corner(true, true); break;
    case 2: corner(false, true); break;
    case 4: corner(false, false); break;
    case 6: corner(true, false); break;
    case 1:
    case 5:
        (m_drag == 1 ? f.top : f.bottom) = y;
        f.right = s.left + Nearest(w * Height(f) / h);
        break;
    case 3:
    case 7:
        (m_drag == 7 ? f.left : f.right) = x;
        f.bottom = s.top + Nearest(h * Width(f) / w);
        break;
    default: break;
    }
    return f;
}

void CTrimmingPreview::DragTo(const QPoint& pt)
{
    if (m_drag == kNone)
        return;
    RECT f;
    if (m_drag == kMove) {
        const int x = std::clamp<int>(pt.x(), m_p.left, m_p.right - 1);
        const int y = std::clamp<int>(pt.y(), m_p.top, m_p.bottom - 1);
        const int dx = x - m_press.x(), dy = y - m_press.y();
        f = RECT{m_start.left + dx, m_start.top + dy, m_start.right + dx, m_start.bottom + dy};
    } else {
        f = ResizedFrame(pt);
        // A frame turned inside out or without area is not taken.
        if (Width(f) < 1 || Height(f) < 1)
            return;
    }
    if (CTrackFrame::SameRect(f, m_f))
        return;
    m_f = f;
    StoreFrame();
    update();
}

void CTrimmingPreview::EndDrag()
{
    if (m_drag == kNone)
        return;
    StoreFrame();
    m_drag = kNone;
    unsetCursor();
    Layout(); // the frame as the stored values give it
    update();
    emit frameDropped();
}

void CTrimmingPreview::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CTrimmingPreview::paintEvent(QPaintEvent*)
{
    const QRect area = Area();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().window().color());
    QPainter p(&image);
    p.fillRect(area, m_active ? QColor(Qt::white) : palette().button().color());
    CDIB* dib = m_picture ? m_picture() : nullptr;
    if (m_active && dib && Width(m_p) > 0) {
        p.end();
        CDC dc;
        dc.AttachImage(&image);
        dc.IntersectClipRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        if (m_rotation != 0)
            dib->DrawTransformed(&dc, m_p, nullptr, 0, double(m_rotation), FALSE, FALSE, FALSE, -1);
        else
            dib->Draw(&dc, m_p);
        dc.DeleteDC();
        p.begin(&image);
        CTrackFrame::Draw(p, m_f, m_drag == kNone, area);
    }
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.end();
    QPainter(this).drawImage(0, 0, image);
}

void CTrimmingPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->position().toPoint());
}

void CTrimmingPreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (m_drag != kNone) {
        DragTo(pt);
        return;
    }
    if (m_active)
        setCursor(CTrackFrame::HandleCursor(CTrackFrame::HandleAt(m_f, pt)));
}

void CTrimmingPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}
