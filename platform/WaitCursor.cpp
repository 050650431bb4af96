#include "WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

// The cursor belongs to the GUI thread: drawing on a print worker's thread shows nothing (the
// print job shows its own progress).
bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

} // namespace

CWaitCursor::CWaitCursor()
{
    if (OnGuiThread()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

CWaitCursor::~CWaitCursor()
{
    if (m_shown && OnGuiThread())
        QGuiApplication::restoreOverrideCursor();
}
