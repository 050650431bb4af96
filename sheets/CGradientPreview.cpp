/*
 * Paints the gradient inside a white field with a one-pixel frame, or just the empty field while
 * no gradient is set.
 */
#include "CGradientPreview.h"

#include "GradientStyles.h"

#include <QPainter>

void CGradientPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, Qt::white);
    if (m_g)
        gradstyles::DrawGradient(p, inner.adjusted(2, 2, -2, -2), *m_g, kRaster, true);
}
