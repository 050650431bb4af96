/*
 * Paints both pointers as vector shapes on transparent 32 x 32 images and wraps them as cursors.
 * The drawings start from the same pixels that the hot-spot functions return, so a shift of one
 * needs a shift of the other.
 */
#include "CProgramCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

QImage CProgramCursors::PickerImage()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A dropper lying from the bottom-left tip up to the bulb at the top right.
    p.translate(2.5, 29.5);
    // The dropper is drawn along the x axis with its tip at the origin, which is the middle of
    // hot-spot pixel (2, 29). Turned by -45 degrees, its far end at x = 35 lands near (27, 5),
    // still inside the image.
    p.rotate(-45.0);
    QPainterPath body;
    body.moveTo(0, 0);
    body.lineTo(4, -2.5);
    body.lineTo(22, -2.5);
    body.lineTo(22, 2.5);
    body.lineTo(4, 2.5);
    body.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(body);
    // The collar and the rubber bulb.
    p.setBrush(Qt::black);
    p.drawRect(QRectF(21, -4.5, 3, 9));
    p.drawRoundedRect(QRectF(24, -4, 11, 8), 4, 4);
    // The liquid in the tube.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x60, 0xC0));
    p.drawRect(QRectF(5, -1.2, 10, 2.4));
    return image;
}

QImage CProgramCursors::MoveImage()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A cross of four arrows around the centre (15.5, 15.5).
    QPolygonF arrow;
    const double c = 15.5;
    auto add = [&](double x, double y) { arrow << QPointF(c + x, c + y); };
    // The outline runs clockwise from the upper left inner corner. Shafts are 3 wide, heads 9, and
    // the tips lie 14 from the centre, from 1.5 to 29.5.
    add(-1.5, -1.5), add(-1.5, -9), add(-4.5, -9), add(0, -14), add(4.5, -9), add(1.5, -9);
    add(1.5, -1.5), add(9, -1.5), add(9, -4.5), add(14, 0), add(9, 4.5), add(9, 1.5);
    add(1.5, 1.5), add(1.5, 9), add(4.5, 9), add(0, 14), add(-4.5, 9), add(-1.5, 9);
    add(-1.5, 1.5), add(-9, 1.5), add(-9, 4.5), add(-14, 0), add(-9, -4.5), add(-9, -1.5);
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    return image;
}

QCursor CProgramCursors::Picker()
{
    return QCursor(QPixmap::fromImage(PickerImage()), PickerHotSpot().x(), PickerHotSpot().y());
}

QCursor CProgramCursors::Move()
{
    return QCursor(QPixmap::fromImage(MoveImage()), MoveHotSpot().x(), MoveHotSpot().y());
}
