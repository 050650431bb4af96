#include "CScreenBuffer.h"

#include <QPainter>

CScreenBuffer::CScreenBuffer(QWidget* widget, int dpi) : m_widget(widget), m_dpi(dpi > 0 ? dpi : 96)
{ }

void CScreenBuffer::Resize(const QSize& size)
{
    const QSize wanted(std::max(size.width(), 1), std::max(size.height(), 1));
    if (wanted == m_image.size())
        return;
    QImage image(wanted, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!m_image.isNull()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }
    m_image = image;
}

void CScreenBuffer::Invalidate(const QRect& rect)
{
    if (m_widget && !rect.isEmpty())
        m_widget->update(rect);
}

void CScreenBuffer::Paint(QPainter& painter, const QRect& rect) const
{
    if (m_image.isNull())
        return;
    const QRect r = rect.intersected(m_image.rect());
    if (!r.isEmpty())
        painter.drawImage(r.topLeft(), m_image, r);
}
