// The preview frame of the user-sheet dialogs: paints what its owner renders for its size and
// hands mouse presses, moves and releases (frame coordinates) back to the owner.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class CPaperPreviewFrame : public QWidget {
public:
    explicit CPaperPreviewFrame(QWidget* parent = nullptr);

    std::function<QImage(QSize)> render;
    std::function<void(QPoint)> pressed, moved, released;
    // The cursor over a point (default: the arrow).
    std::function<Qt::CursorShape(QPoint)> cursorAt;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
