/*
 * Paints the sample in layers: black mark, white face, then the gradient.
 */
#include "CPaintButton.h"

#include "GradientStyles.h"

#include <QPainter>

CPaintButton::CPaintButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CPaintButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (m_selected) {
        p.fillRect(r, Qt::black);
        p.fillRect(r.adjusted(m_margin, m_margin, -m_margin, -m_margin), Qt::white);
    } else {
        p.fillRect(r, Qt::white);
    }
    if (!m_gradient)
        return;
    // One pixel more than the margin keeps white around the gradient: 48 x 24 with margin 4 leaves
    // 38 x 14.
    const QRect inner = r.adjusted(m_margin + 1, m_margin + 1, -m_margin - 1, -m_margin - 1);
    gradstyles::DrawGradient(p, inner, *m_gradient, inner.height(), true);
}
