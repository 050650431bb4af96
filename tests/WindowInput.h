// Input as the window system delivers it: mouse clicks and wheel turns sent to the shown window
// at a point (the window finds the widget under it, as for a real click), keys and an input
// method's text sent to a widget, and waiting for a condition while events run.
#pragma once

#include "TestTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

namespace windowinput {

// A left click at pos (window coordinates) of the shown top-level window.
inline void ClickInWindow(QWidget* window, const QPoint& pos)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    const QPointF local(pos);
    const QPointF global(window->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// A turn of the wheel by notches (negative: towards the user, which scrolls down) at pos (window
// coordinates) of the shown top-level window. It reaches the widget under the pointer and, while
// widgets leave it, their parents, as a turn of a real wheel does.
inline void WheelInWindow(QWidget* window, const QPoint& pos, int notches)
{
    QWindow* handle = window->windowHandle();
    if (!handle)
        return;
    QWheelEvent wheel(QPointF(pos), QPointF(window->mapToGlobal(pos)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // Delivered as the window system's own (sendEvent would take that mark away).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(handle, &wheel);
}

// A left click at the centre of w, through its window.
inline void Click(QWidget* w)
{
    QWidget* window = w->window();
    ClickInWindow(window, w->mapTo(window, w->rect().center()));
}

// A key pressed and released on w (text: what the key types).
inline void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Text committed into w as an input method delivers typed text (any characters, those outside
// the keyboard's too).
inline void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(w, &commit);
}

// Runs events until done answers true or ms pass; answers done's last answer. What comes at
// all comes within moments, even on a busy machine; the limit, a minute of the ordinary build
// (tests/TestTime.h), only ends a wait for something that never comes. Between rounds the wait
// sleeps a moment: it takes no processor time from what it waits for (another process, on a
// busy machine).
inline bool WaitFor(const std::function<bool()>& done, int ms = testtime::Ms(60000))
{
    ms = testtime::Left(ms);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace windowinput
