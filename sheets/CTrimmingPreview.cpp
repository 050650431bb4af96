/*
 * Converts between trimming percentages and a frame in widget pixels, in both directions. Values
 * set from outside go through Layout to LayoutFrames, which yields the picture, the 100 % frame
 * and the trimming frame. A mouse drag changes the trimming frame, and FrameValues turns it back
 * into percentages before a signal is sent. Each drag step is computed from the frame and values
 * saved at the press, so rounding does not add up. Picture and label are fetched through callbacks
 * at layout time, so a change in either needs a new Layout.
 */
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
    // Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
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
    // An odd size puts the extra pixel right or below: width 5 at centre 10 gives 8 to 13, whose
    // halved sum is 10 again. FrameValues relies on getting this centre back.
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
    // Moves must arrive without a pressed button too, for the cursor over the handles.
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
    // Only painting uses the rotation; the frames are laid out without it.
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

CTrimmingPreview::Frames CTrimmingPreview::LayoutFrames(const QRect& area, int width, int height,
                                                        const DRect& label, const Values& values)
{
    Frames t;
    const QRect p = CDibPreview::FitPicture(area, width, height);
    // Without a valid fit all three rectangles stay zero, and the zero width keeps drawing and
    // dragging off.
    if (!p.isValid())
        return t;
    // QRect::right() is the last pixel inside, while RECT's right lies one past it.
    t.picture = RECT{p.left(), p.top(), p.right() + 1, p.bottom() + 1};
    const int pw = Width(t.picture), ph = Height(t.picture);
    const int lw = std::abs(int(label.right) - int(label.left));
    const int lh = std::abs(int(label.bottom) - int(label.top));
    int w = pw, h = ph;
    if (lw > 0 && lh > 0) {
        // The side that reaches the picture first stays full and the other follows. For a 200 x
        // 100 picture and a 50 x 50 label, 0.25 is below 0.5, so the height stays 100 and the
        // width becomes 100.
        if (double(lw) / pw >= double(lh) / ph)
            h = Nearest(double(pw) * lh / lw);
        else
            w = Nearest(double(ph) * lw / lh);
    }
    // Offsets are percentages of the picture, not of the frame: 10 on a 200 pixel width moves the
    // centre 20 pixels. The 100 % frame moves along with the trimming frame.
    const int cx = (t.picture.left + t.picture.right) / 2 + pw * values.offsetX / 100;
    const int cy = (t.picture.top + t.picture.bottom) / 2 + ph * values.offsetY / 100;
    t.whole = Centred(cx, cy, w, h);
    t.frame = Centred(cx, cy, w * values.sizeX / 100, h * values.sizeY / 100);
    return t;
}

void CTrimmingPreview::Layout()
{
    m_p = m_r0 = m_f = RECT{};
    CDIB* dib = m_picture ? m_picture() : nullptr;
    if (!dib)
        return;
    const Frames t = LayoutFrames(Area(), int(dib->GetWidth()), int(dib->GetHeight()),
                                  m_label ? m_label() : DRect{}, m_values);
    m_p = t.picture;
    m_r0 = t.whole;
    m_f = t.frame;
}

CTrimmingPreview::Values CTrimmingPreview::FrameValues(const Frames& t, const RECT& start,
                                                       const Values& before, bool move,
                                                       Percents rule)
{
    const RECT& p = t.picture;
    const RECT& f = t.frame;
    const int pw = Width(p), ph = Height(p), rw = Width(t.whole), rh = Height(t.whole);
    if (pw <= 0 || ph <= 0 || rw <= 0 || rh <= 0)
        return before;
    // The centres are halved just as in LayoutFrames, so an untouched frame gives back its own
    // pixel offset.
    const int dx = (f.left + f.right) / 2 - (p.left + p.right) / 2;
    const int dy = (f.top + f.bottom) / 2 - (p.top + p.bottom) / 2;
    Values v = before;
    // This rule recomputes even unchanged values: 67 pixels of 200 give 33, which lays out as 66.
    if (rule == Percents::kTruncated) {
        v.sizeX = std::max(1, 100 * Width(f) / rw);
        v.sizeY = std::max(1, 100 * Height(f) / rh);
        v.offsetX = 100 * dx / pw;
        v.offsetY = 100 * dy / ph;
        return v;
    }
    auto percent = [](int value, int of) {
        // Rounds halves away from zero on both sides: 1 of 8 gives 13 and -1 of 8 gives -13.
        return value >= 0 ? (200 * value + of) / (2 * of) : -((-200 * value + of) / (2 * of));
    };
    if (!move) {
        // An unchanged width keeps its old percentage, because recomputing could shift it: 33 % of
        // 50 is laid out as 16 pixels, which would read back as 32 %.
        if (Width(f) != Width(start))
            v.sizeX = std::max(1, percent(Width(f), rw));
        if (Height(f) != Height(start))
            v.sizeY = std::max(1, percent(Height(f), rh));
    }
    // The edges are compared whatever the kind of drag, since a resize shifts the centre as well.
    if (f.left != start.left || f.right != start.right)
        v.offsetX = percent(dx, pw);
    if (f.top != start.top || f.bottom != start.bottom)
        v.offsetY = percent(dy, ph);
    return v;
}

void CTrimmingPreview::StoreFrame()
{
    m_values =
        FrameValues(Frames{m_p, m_r0, m_f}, m_start, m_startValues, m_drag == kMove, m_percents);
}

bool CTrimmingPreview::BeginDrag(const QPoint& pt)
{
    if (!m_active || m_drag != kNone || Width(m_f) <= 0)
        return false;
    const int handle = CTrackFrame::HandleAt(m_f, pt);
    // HandleAt's -1 for no handle equals kMove, so only numbers from 0 up may be stored directly.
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

std::optional<RECT> CTrimmingPreview::DragHandle(const RECT& s, int handle, const QPoint& pt)
{
    const int x = pt.x(), y = pt.y();
    const double w = Width(s), h = Height(s);
    if (w <= 0 || h <= 0)
        return std::nullopt;
    RECT f = s;
    // A corner keeps the opposite corner and the proportions: the smaller ratio wins.
    auto corner = [&](bool left, bool top) {
        // Dragging the bottom-right corner of a 100 x 50 frame at the origin to (80, 30) gives
        // ratios 0.8 and 0.6; the width becomes 60 and the result is 60 x 30.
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
    switch (handle) {
    case 0: corner(true, true); break;
    case 2: corner(false, true); break;
    case 4: corner(false, false); break;
    case 6: corner(true, false); break;
    case 1:
    case 5:
        (handle == 1 ? f.top : f.bottom) = y;
        // The left edge stays and the right one follows: 100 x 50 pulled to height 60 becomes 120
        // wide.
        f.right = s.left + Nearest(w * Height(f) / h);
        break;
    case 3:
    case 7:
        (handle == 7 ? f.left : f.right) = x;
        f.bottom = s.top + Nearest(h * Width(f) / w);
        break;
    default: break;
    }
    // A frame turned inside out or without area is not taken.
    if (Width(f) < 1 || Height(f) < 1)
        return std::nullopt;
    return f;
}

void CTrimmingPreview::DragTo(const QPoint& pt)
{
    if (m_drag == kNone)
        return;
    RECT f;
    if (m_drag == kMove) {
        // The grabbed point stays on the picture, though parts of the frame may leave it.
        const int x = std::clamp<int>(pt.x(), m_p.left, m_p.right - 1);
        const int y = std::clamp<int>(pt.y(), m_p.top, m_p.bottom - 1);
        const int dx = x - m_press.x(), dy = y - m_press.y();
        f = RECT{m_start.left + dx, m_start.top + dy, m_start.right + dx, m_start.bottom + dy};
    } else {
        const QRect area = Area();
        const std::optional<RECT> resized =
            DragHandle(m_start, m_drag,
                       QPoint(std::clamp(pt.x(), area.left(), area.right()),
                              std::clamp(pt.y(), area.top(), area.bottom())));
        // A refused step leaves the last good frame in place.
        if (!resized)
            return;
        f = *resized;
    }
    if (CTrackFrame::SameRect(f, m_f))
        return;
    m_f = f;
    // Values come before the signal so that its receivers can read them.
    StoreFrame();
    update();
    emit frameMoved();
}

void CTrimmingPreview::EndDrag()
{
    if (m_drag == kNone)
        return;
    // Must run before m_drag is reset, because StoreFrame checks it for a move.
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
        // A QImage takes one painter at a time, so this one ends before the CDC draws and begins
        // again after it is deleted.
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
        // The handles are hidden while a drag runs.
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
    // Inside the frame but off the handles this gives the arrow; the move cursor appears only on a
    // press.
    if (m_active)
        setCursor(CTrackFrame::HandleCursor(CTrackFrame::HandleAt(m_f, pt)));
}

void CTrimmingPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}
