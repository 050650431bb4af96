/*
 * Shows the start-up picture from a window on the stack of a static call, which paints it at once
 * and then runs a timed event loop before the window goes away.
 */
#include "CSplashWnd.h"

#include "res/ShellPictures.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

CSplashWnd::CSplashWnd()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("カルセトニア３"));
    m_picture = ShellPicture(IDB_SPLASH);
    // The picture is drawn at 0,0, so the 2 extra pixels show as a black edge at the right and
    // bottom.
    setFixedSize(m_picture.size() + QSize(2, 2));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

CSplashWnd::~CSplashWnd() = default;

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, m_picture);
}

void CSplashWnd::ShowSplash(int ms)
{
    CSplashWnd splash;
    splash.show();
    // Paints now; show alone leaves the painting to a later event.
    splash.repaint();
    WaitMilliseconds(ms);
    splash.hide();
}

void CSplashWnd::WaitMilliseconds(int ms)
{
    // A monotonic clock: it does not wrap, so the wait ends after ms whatever the clock shows.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // Input events stay queued during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
}
