// The frame with eight handles that the picture previews let the user drag (the trimming frame
// of a background picture, the die-cut shape over a picture): hit testing, the handles' sizing
// cursors and the drawing, inverted over whatever lies below so that it shows on any picture.
// Handles are numbered 0 top-left, 1 top middle, 2 top-right, 3 right middle, 4 bottom-right,
// 5 bottom middle, 6 bottom-left, 7 left middle.
#pragma once

#include "platform/WinTypes.h"

#include <QCursor>
#include <QRect>

class QPainter;

class CTrackFrame {
public:
    static constexpr int kHandleSize = 6;
    static constexpr int kHandles = 8;

    // The 6 x 6 square of a handle, centred on its corner or edge midpoint.
    static QRect HandleRect(const RECT& frame, int handle);
    // The handle under a point (-1 none; later handles win where two overlap).
    static int HandleAt(const RECT& frame, const QPoint& pt);
    // Whether a point lies inside the frame.
    static bool Contains(const RECT& frame, const QPoint& pt);
    // The sizing cursor of a handle (the arrow for -1).
    static Qt::CursorShape HandleCursor(int handle);
    // The frame as an inverted 1-pixel outline, with its handles inverted as well, clipped to
    // clip.
    static void Draw(QPainter& painter, const RECT& frame, bool handles, const QRect& clip);
    // Which edges a handle moves: bit 0 left, 1 top, 2 right, 3 bottom.
    static int HandleEdges(int handle);
    static bool SameRect(const RECT& a, const RECT& b);
};
