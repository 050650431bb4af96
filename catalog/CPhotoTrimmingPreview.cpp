/*
 * Draws a photo with a trimming frame over it and lets the mouse move or resize that frame. The
 * owner supplies the picture and both rectangles; a press records the starting frame and pointer,
 * moves derive a new frame from that start, and the release ends the drag. m_drag holds the state:
 * a handle number, kMove or kNoDrag. The frame handler hears of each changed step and of the
 * release, and the geometry helpers serve both drawing and hit testing, so what is seen is what
 * can be gripped.
 */
#include "CPhotoTrimmingPreview.h"

#include "graphics/CDIB.h"
#include "platform/CDC.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Rounds halves upwards, also below zero: 2.5 gives 3 and -2.5 gives -2. A plain cast would cut
// towards zero.
int Nearest(double v)
{
    return int(std::floor(v + 0.5));
}

// Centre of handle i of frame.
void HandleCentre(const RECT& f, int i, int& x, int& y)
{
    const int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
    // Read the two tables as pairs by handle number, clockwise from the top left: handle 3 has 2
    // and 1, the right edge at middle height.
    static constexpr int kX[8] = {0, 1, 2, 2, 2, 1, 0, 0}; // 0 left, 1 middle, 2 right
    static constexpr int kY[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    x = kX[i] == 0 ? f.left : kX[i] == 1 ? mx : f.right;
    y = kY[i] == 0 ? f.top : kY[i] == 1 ? my : f.bottom;
}

// The square reaches beyond the frame: with size 6 and a centre at x 10 it covers pixels 7 to 12.
QRect HandleRect(const RECT& f, int i)
{
    int x = 0, y = 0;
    HandleCentre(f, i, x, y);
    const int h = CPhotoTrimmingPreview::kHandleSize;
    return QRect(x - h / 2, y - h / 2, h, h);
}

// RECT excludes its right and bottom edges, while QRect built from two points includes the second,
// hence the - 1: {2, 2, 10, 10} becomes pixels 2 to 9.
QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

CPhotoTrimmingPreview::CPhotoTrimmingPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trimmingPreview"));
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not
    // change over the handles.
    setMouseTracking(true);
}

RECT CPhotoTrimmingPreview::Area() const
{
    return RECT{2, 2, LONG(width() - 2), LONG(height() - 2)};
}

void CPhotoTrimmingPreview::SetPicture(CDIB* dib, int rotation, bool applies)
{
    m_dib = dib;
    m_rotation = rotation;
    // m_applies is never true without a picture, which lets paintEvent use m_dib unchecked. The
    // pointer is kept, so the picture must outlive its use here.
    m_applies = applies && dib;
    if (!m_applies)
        m_drag = kNoDrag;
    update();
}

void CPhotoTrimmingPreview::SetFrames(const RECT& picture, const RECT& frame)
{
    m_picture = picture;
    m_frame = frame;
    update();
}

// On a small frame the squares may overlap; the lowest handle number then wins.
int CPhotoTrimmingPreview::HandleAt(const RECT& frame, int x, int y)
{
    for (int i = 0; i < 8; ++i)
        if (HandleRect(frame, i).contains(x, y))
            return i;
    return -1;
}

RECT CPhotoTrimmingPreview::DragHandle(const RECT& s, int handle, int x, int y)
{
    RECT f = s;
    const double w = s.right - s.left, h = s.bottom - s.top;
    // Both sizes are divisors below, so an empty frame is returned as it is.
    if (w <= 0 || h <= 0)
        return s;
    switch (handle) {
    case 0:
    case 2:
    case 4:
    case 6: {
        // The opposite corner stays; the side that the pointer moves less (in proportion)
        // follows it and the other keeps the aspect ratio.
        const bool left = handle == 0 || handle == 6;
        const bool top = handle == 0 || handle == 2;
        // Each ratio is new size over old, and the smaller one sets the scale. For a frame {0, 0,
        // 100, 50} with handle 4 dragged to (150, 60), rw is 1.5 and rh 1.2, so x becomes 120 and
        // the frame 120 by 60.
        const double rw = left ? (s.right - x) / w : (x - s.left) / w;
        const double rh = top ? (s.bottom - y) / h : (y - s.top) / h;
        int nx = x, ny = y;
        if (rw < rh)
            ny = top ? s.bottom - Nearest(rw * h) : s.top + Nearest(rw * h);
        else if (rw > rh)
            nx = left ? s.right - Nearest(rh * w) : s.left + Nearest(rh * w);
        (left ? f.left : f.right) = nx;
        (top ? f.top : f.bottom) = ny;
        break;
    }
    case 1:
    case 5:
        (handle == 1 ? f.top : f.bottom) = y;
        // The left edge stays and the width follows the height: a 100 by 50 frame pulled to height
        // 75 becomes 150 wide. Handles 3 and 7 likewise keep the top and adjust the bottom.
        f.right = s.left + Nearest(w * (f.bottom - f.top) / h);
        break;
    case 3:
    case 7:
        (handle == 7 ? f.left : f.right) = x;
        f.bottom = s.top + Nearest(h * (f.right - f.left) / w);
        break;
    default: break;
    }
    // A frame turned inside out or shrunk to nothing is not taken.
    if (f.right - f.left < 1 || f.bottom - f.top < 1)
        return s;
    return f;
}

void CPhotoTrimmingPreview::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    const RECT a = Area();
    const QRect area = ToQRect(a);
    if (m_applies) {
        {
            // The inner block ends this painter before the image goes to dc, as Qt allows one
            // active painter on a device at a time.
            QPainter white(&image);
            white.fillRect(area, Qt::white);
        }
        if (m_picture.right > m_picture.left && m_picture.bottom > m_picture.top) {
            CDC dc;
            dc.AttachImage(&image);
            dc.IntersectClipRect(&a);
            if (m_rotation != 0)
                m_dib->DrawTransformed(&dc, m_picture, nullptr, 0, double(m_rotation), FALSE, FALSE,
                                       FALSE, -1);
            else
                m_dib->Draw(&dc, m_picture);
            dc.DeleteDC();
        }
        QPainter p(&image);
        p.setClipRect(area);
        // White combined by XOR inverts what lies below, so the frame is black on white and white
        // on black.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(ToQRect(m_frame));
        // The handles are hidden during a drag and come back with the update at the release.
        if (m_drag == kNoDrag)
            for (int i = 0; i < 8; ++i)
                p.fillRect(HandleRect(m_frame, i), Qt::white);
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CPhotoTrimmingPreview::UpdateCursor(int x, int y)
{
    if (!m_applies || m_drag != kNoDrag) {
        if (m_drag == kMove)
            setCursor(Qt::SizeAllCursor);
        return;
    }
    // Indexed by handle number; opposite handles share a shape.
    static constexpr Qt::CursorShape kShapes[8] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = HandleAt(m_frame, x, y);
    setCursor(handle >= 0 ? kShapes[handle] : Qt::ArrowCursor);
}

void CPhotoTrimmingPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_applies || m_drag != kNoDrag)
        return;
    const QPoint pt = event->position().toPoint();
    const int handle = HandleAt(m_frame, pt.x(), pt.y());
    // HandleAt returns -1 for a miss, which is also the value of kMove, so the result may be
    // stored only when it is 0 or more. Handles are tested before the inside because their squares
    // overlap it.
    if (handle >= 0) {
        m_drag = handle;
    } else if (ToQRect(m_frame).contains(pt)) {
        m_drag = kMove;
        setCursor(Qt::SizeAllCursor);
    } else {
        return;
    }
    // Moves are worked out from this fixed start and not from the previous step, so rounding does
    // not add up during a drag.
    m_start = m_frame;
    m_pressX = pt.x();
    m_pressY = pt.y();
    // Only a visible widget can grab the mouse in Qt; on a hidden one the drag starts without a
    // grab.
    if (isVisible())
        grabMouse();
    update();
}

void CPhotoTrimmingPreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (m_drag == kNoDrag) {
        UpdateCursor(pt.x(), pt.y());
        return;
    }
    RECT f = m_start;
    if (m_drag == kMove) {
        // The pointer is limited to the picture, not the frame: pressed at x 50 with the picture
        // ending at 200, a pointer at 230 moves the frame by 150.
        const int x = std::clamp(pt.x(), int(m_picture.left), int(m_picture.right));
        const int y = std::clamp(pt.y(), int(m_picture.top), int(m_picture.bottom));
        const int dx = x - m_pressX, dy = y - m_pressY;
        f = RECT{m_start.left + dx, m_start.top + dy, m_start.right + dx, m_start.bottom + dy};
    } else {
        const RECT a = Area();
        f = DragHandle(m_start, m_drag, std::clamp(pt.x(), int(a.left), int(a.right)),
                       std::clamp(pt.y(), int(a.top), int(a.bottom)));
    }
    if (f.left == m_frame.left && f.top == m_frame.top && f.right == m_frame.right &&
        f.bottom == m_frame.bottom)
        return;
    m_frame = f;
    update();
    if (m_onFrame)
        m_onFrame(m_frame, false);
}

void CPhotoTrimmingPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag == kNoDrag)
        return;
    // Cleared before the rest, so that UpdateCursor picks the hover shape and the handler finds
    // Dragging() false. The handler is called even if the frame did not change.
    m_drag = kNoDrag;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    UpdateCursor(event->position().toPoint().x(), event->position().toPoint().y());
    update();
    if (m_onFrame)
        m_onFrame(m_frame, true);
}
