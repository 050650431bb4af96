/*
 * Shows a picture scaled down to fit a widget and turns a left press back into the colour of the
 * pixel under it. The picture, its style and the overlay come from callbacks that are asked again
 * at each paint or press, so an owner that changes something only has to call update(). Painting,
 * the overlay and ColorAt share the rectangle from PictureRect, which keeps what is drawn and what
 * is picked in line.
 */
#include "CDibPreview.h"

#include "graphics/CDIB.h"
#include "platform/CDC.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

CDibPreview::CDibPreview(QWidget* parent) : QWidget(parent)
{ }

// One scale serves both sides, the smaller of the two ratios: 1000 x 500 in an area of 276 x 148
// has 256 x 128 inside the margins, so the scale is 0.256 and the result 256 x 128. A very thin
// picture keeps at least one pixel.
QRect CDibPreview::FitPicture(const QRect& area, int w, int h)
{
    const QRect inner = area.adjusted(10, 10, -10, -10);
    if (w <= 0 || h <= 0 || inner.width() <= 0 || inner.height() <= 0)
        return {};
    double fw = w, fh = h;
    if (fw > inner.width() || fh > inner.height()) {
        const double scale = std::min(inner.width() / fw, inner.height() / fh);
        fw = std::floor(fw * scale + 0.5);
        fh = std::floor(fh * scale + 0.5);
    }
    const int iw = std::max(1, int(fw)), ih = std::max(1, int(fh));
    return QRect(inner.left() + (inner.width() - iw) / 2, inner.top() + (inner.height() - ih) / 2,
                 iw, ih);
}

QRect CDibPreview::PictureRect() const
{
    CDIB* dib = m_picture ? m_picture() : nullptr;
    if (!dib)
        return {};
    // The outermost pixel on each side is left to the grey border.
    return FitPicture(rect().adjusted(1, 1, -1, -1), int(dib->GetWidth()), int(dib->GetHeight()));
}

bool CDibPreview::ColorAt(const QPoint& pt, COLORREF& color) const
{
    CDIB* dib = m_picture ? m_picture() : nullptr;
    const QRect r = PictureRect();
    if (!dib || !r.contains(pt))
        return false;
    // The point is inside r, so the quotient stays below the picture's width: with 1000 pixels
    // shown in 256, the last column gives 255 * 1000 / 256 = 996.
    const int x = (pt.x() - r.left()) * int(dib->GetWidth()) / r.width();
    const int y = (pt.y() - r.top()) * int(dib->GetHeight()) / r.height();
    color = dib->GetPixelColor(x, y);
    return true;
}

void CDibPreview::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (m_bHatched) {
        QPainter hatch(&image);
        hatch.fillRect(image.rect(), QBrush(Qt::black, Qt::DiagCrossPattern));
    }
    CDIB* dib = m_picture ? m_picture() : nullptr;
    const QRect r = PictureRect();
    if (dib && r.isValid()) {
        CDC dc;
        dc.AttachImage(&image);
        // QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it,
        // hence the + 1.
        const RECT rc{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        if (m_style) {
            const PictureStyle style = m_style();
            dib->DrawTransformed(&dc, rc, &style, 0, 0.0, FALSE, FALSE, FALSE, -1);
        } else {
            dib->Draw(&dc, rc);
        }
        dc.DeleteDC();
    }
    QPainter p(this);
    p.drawImage(0, 0, image);
    // The overlay runs even with no picture and then gets an empty rectangle, so it must test r
    // itself.
    if (m_overlay)
        m_overlay(p, r);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CDibPreview::mousePressEvent(QMouseEvent* event)
{
    COLORREF color = 0;
    if (event->button() == Qt::LeftButton && ColorAt(event->position().toPoint(), color))
        emit colorPicked(color);
}
