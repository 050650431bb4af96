// The back buffer of a window: a persistent image the widget paints in its paint event. A DC on
// the buffer (CDC::AttachScreen) draws into the image and asks the widget to repaint what
// changed, so that drawing done outside a paint (XOR feedback) shows at once, and drawing it a
// second time restores the pixels.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QPainter;

class CScreenBuffer {
public:
    explicit CScreenBuffer(QWidget* widget = nullptr, int dpi = 96);

    void SetWidget(QWidget* widget) { m_widget = widget; }
    QWidget* Widget() const { return m_widget; }
    // Resizes the image (contents kept where they overlap, new area white).
    void Resize(const QSize& size);
    QSize Size() const { return m_image.size(); }
    int Dpi() const { return m_dpi; }
    void SetDpi(int dpi) { m_dpi = dpi > 0 ? dpi : 96; }

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    // Asks the widget to repaint the rectangle (device pixels); nothing without a widget.
    void Invalidate(const QRect& rect);
    // Paints the buffer's part of rect into a painter (for paintEvent).
    void Paint(QPainter& painter, const QRect& rect) const;

private:
    QImage m_image;
    QPointer<QWidget> m_widget;
    int m_dpi;
};
