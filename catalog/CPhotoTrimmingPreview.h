// The trimming preview of the photo style page: the photo fitted into the preview with the
// trimming frame over it (the part of the photo the label shows). The frame is moved by dragging
// inside it and sized at its eight handles, keeping its aspect ratio.
#pragma once

#include "platform/WinTypes.h"

#include <QWidget>
#include <functional>

class CDIB;

class CPhotoTrimmingPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHandleSize = 6;

    explicit CPhotoTrimmingPreview(QWidget* parent = nullptr);

    // The picture (null: none), its rotation in whole degrees and whether trimming applies
    // (otherwise the preview is an empty face-coloured area and ignores the mouse).
    void SetPicture(CDIB* dib, int rotation, bool applies);
    // The picture rectangle P and the trimming frame F (device pixels).
    void SetFrames(const RECT& picture, const RECT& frame);
    const RECT& Frame() const { return m_frame; }
    bool Dragging() const { return m_drag != kNoDrag; }

    // Called with the frame after every drag step that changed it (finished = false) and at the
    // release of the button (finished = true).
    void SetFrameHandler(std::function<void(const RECT&, bool)> handler)
    {
        m_onFrame = std::move(handler);
    }

    // The drawing area: the client rectangle shrunk by 2 pixels on every side.
    RECT Area() const;
    // Handle 0..7 (top-left, top middle, top-right, right middle, bottom-right, bottom middle,
    // bottom-left, left middle) under pt; -1 when none.
    static int HandleAt(const RECT& frame, int x, int y);
    // The frame start dragged at handle to the pointer (x, y), keeping its aspect ratio.
    static RECT DragHandle(const RECT& start, int handle, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kNoDrag = -2;
    static constexpr int kMove = -1;
    void UpdateCursor(int x, int y);

    CDIB* m_dib = nullptr;
    int m_rotation = 0;
    bool m_applies = false;
    RECT m_picture{0, 0, 0, 0};
    RECT m_frame{0, 0, 0, 0};
    RECT m_start{0, 0, 0, 0};
    int m_pressX = 0, m_pressY = 0;
    int m_drag = kNoDrag;
    std::function<void(const RECT&, bool)> m_onFrame;
};
