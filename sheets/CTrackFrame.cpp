/*
 * Geometry and drawing for a rectangle with eight handles; no state is kept, so the caller passes
 * the frame on every call. One function places the handle squares for both hit testing and
 * drawing, so what the user sees is what the pointer hits. The handle number links positions,
 * cursors and edge bits, so their numbering must change together.
 */
#include "CTrackFrame.h"

#include <QPainter>

namespace {

QPoint HandleCentre(const RECT& f, int handle)
{
    const int cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    switch (handle) {
    case 0: return {f.left, f.top};
    case 1: return {cx, f.top};
    case 2: return {f.right, f.top};
    case 3: return {f.right, cy};
    case 4: return {f.right, f.bottom};
    case 5: return {cx, f.bottom};
    case 6: return {f.left, f.bottom};
    default: return {f.left, cy};
    }
}

} // namespace

QRect CTrackFrame::HandleRect(const RECT& frame, int handle)
{
    const QPoint c = HandleCentre(frame, handle);
    // With size 6, a handle centred at x = 100 covers pixels 97 to 102.
    return QRect(c.x() - kHandleSize / 2, c.y() - kHandleSize / 2, kHandleSize, kHandleSize);
}

int CTrackFrame::HandleAt(const RECT& frame, const QPoint& pt)
{
    // The squares reach outside the frame, so a caller should test handles before Contains. The
    // loop runs on after a hit, which lets the highest number win.
    int found = -1;
    for (int i = 0; i < kHandles; ++i)
        if (HandleRect(frame, i).contains(pt))
            found = i;
    return found;
}

bool CTrackFrame::Contains(const RECT& frame, const QPoint& pt)
{
    // A frame from 10 to 20 holds 10 but not 20; an empty one holds no point.
    return pt.x() >= frame.left && pt.x() < frame.right && pt.y() >= frame.top &&
        pt.y() < frame.bottom;
}

Qt::CursorShape CTrackFrame::HandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4: return Qt::SizeFDiagCursor;
    case 1:
    case 5: return Qt::SizeVerCursor;
    case 2:
    case 6: return Qt::SizeBDiagCursor;
    case 3:
    case 7: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

int CTrackFrame::HandleEdges(int handle)
{
    static constexpr int kEdges[kHandles] = {1 | 2, 2, 4 | 2, 4, 4 | 8, 8, 1 | 8, 1};
    return handle >= 0 && handle < kHandles ? kEdges[handle] : 0;
}

bool CTrackFrame::SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void CTrackFrame::Draw(QPainter& painter, const RECT& frame, bool handles, const QRect& clip)
{
    painter.save();
    painter.setClipRect(clip);
    // Inverting the pixels below: white source under exclusive-or.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRect(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1)));
    // Where a handle crosses the outline, pixels are inverted twice and show the picture again.
    if (handles) {
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < kHandles; ++i)
            painter.fillRect(HandleRect(frame, i), Qt::white);
    }
    painter.restore();
}
