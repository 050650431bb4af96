// A click of the left button as the user makes it: a press and a release at a point of a shown
// widget (its centre by default), delivered through the application's event handling.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void UserClick(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    if (!widget)
        return;
    if (at.x() < 0)
        at = widget->rect().center();
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}
