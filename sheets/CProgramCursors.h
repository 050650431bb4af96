// The program's own mouse cursors, drawn at run time: the colour picker of the transparency
// page (a dropper whose tip is the hot spot) and the move cursor shown while a frame is dragged
// over a picture preview (a four-way arrow, hot spot in its centre).
#pragma once

#include <QCursor>
#include <QImage>

class CProgramCursors {
public:
    static QCursor Picker();
    static QCursor Move();
    // The cursor pictures (32 x 32, transparent outside the drawing) and their hot spots.
    static QImage PickerImage();
    static QImage MoveImage();
    static QPoint PickerHotSpot() { return {2, 29}; }
    static QPoint MoveHotSpot() { return {15, 15}; }
};
