#include "CPaperPreviewFrame.h"

#include <QMouseEvent>
#include <QPainter>

CPaperPreviewFrame::CPaperPreviewFrame(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CPaperPreviewFrame::paintEvent(QPaintEvent*)
{
    if (!render || width() < 12 || height() < 12)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, render(size()));
}

void CPaperPreviewFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed)
        pressed(event->position().toPoint());
}

void CPaperPreviewFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (cursorAt)
        setCursor(cursorAt(p));
    if ((event->buttons() & Qt::LeftButton) && moved)
        moved(p);
}

void CPaperPreviewFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && released)
        released(event->position().toPoint());
}
