/*
 * Holds one colour, or no value at all, and paints it as a swatch; a click runs a modal popup and
 * takes over the colour it returns. SetColor and SetNoValue only change state and repaint, so
 * colorChosen is emitted from ChooseColor alone, after the new colour is stored.
 */
#include "CColorButton.h"

#include "CBitmapButtonEx.h"
#include "CColorPopup.h"

#include <QPainter>

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { ChooseColor(); });
}

void CColorButton::SetColor(COLORREF color)
{
    m_color = color;
    m_hasValue = true;
    update();
}

void CColorButton::SetNoValue()
{
    m_hasValue = false;
    update();
}

bool CColorButton::ChooseColor()
{
    if (!window()->isVisible())
        return false;
    CColorPopup popup(this, window());
    // With no value, kNone goes in: its high byte is set, so it equals no 24-bit palette entry and
    // no cell gets marked.
    popup.SetColor(m_hasValue ? m_color : kNone);
    if (popup.exec() != QDialog::Accepted)
        return false;
    SetColor(popup.Color());
    emit colorChosen(m_color);
    return true;
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect face = CBitmapButtonEx::DrawFace(p, rect(), isDown(), hasFocus(), palette());
    if (ShowsSwatch()) {
        p.fillRect(face.adjusted(2, 2, -2, -2),
                   QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)));
    } else if (!m_hasValue && isEnabled()) {
        const QPoint c = face.center();
        p.fillRect(QRect(c.x() - 4, c.y(), 9, 1), palette().color(QPalette::Dark));
    }
}
