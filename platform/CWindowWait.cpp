#include "CWindowWait.h"

#include "CWaitDialog.h"
#include "UserInput.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>
#include <QWidget>
#include <QWindow>

CWindowWait::CWindowWait(QWidget* parent, QString cause, int boundMs)
    : m_parent(parent), m_strCause(std::move(cause)), m_nBoundMs(boundMs)
{
    // Ends the loop at once rather than at the next poll; dropped with this object. The call
    // goes over by a connection made here, on the window's thread, rather than by a call
    // Finish's thread makes up: what crosses the threads is then only Qt's own, handed over
    // under Qt's locks (ThreadSanitizer sees none of them, tools/tsan.supp).
    connect(
        this, &CWindowWait::Finished, this,
        [this] {
            if (m_pLoop)
                End(Result::Done);
        },
        Qt::QueuedConnection);
}

CWindowWait::~CWindowWait()
{
    delete m_box;
}

void CWindowWait::SetProgress(const QString& text)
{
    QMutexLocker lock(&m_progressMutex);
    m_strProgress = text;
    m_bProgressChanged = true;
}

void CWindowWait::Finish()
{
    m_bFinished = true;
    emit Finished(QPrivateSignal());
}

CWindowWait::Result CWindowWait::Run(const std::function<bool()>& poll, int pollMs)
{
    if (m_bFinished || (poll && poll()))
        return Result::Done;

    QEventLoop loop;
    m_pLoop = &loop;
    m_result = Result::TimedOut;
    qApp->installEventFilter(this);

    QTimer show;
    show.setSingleShot(true);
    connect(&show, &QTimer::timeout, this, &CWindowWait::ShowBox);
    show.start(m_nShowAfterMs);
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    connect(&bound, &QTimer::timeout, this, [this] { End(Result::TimedOut); });
    bound.start(m_nBoundMs);
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [this, &poll] {
        if (m_bFinished || (poll && poll()))
            End(Result::Done);
        else if (m_box && m_box->IsCancelled())
            End(Result::Cancelled);
        else
            ShowProgress();
    });
    tick.start(pollMs);

    loop.exec();

    qApp->removeEventFilter(this);
    m_pLoop = nullptr;
    delete m_box;
    m_box = nullptr;
    return m_result;
}

void CWindowWait::End(Result result)
{
    if (!m_pLoop)
        return;
    m_result = result;
    m_pLoop->quit();
    m_pLoop = nullptr;
}

void CWindowWait::ShowBox()
{
    if (m_box || !m_pLoop)
        return;
    m_box = new CWaitDialog(m_parent);
    m_box->EnableCancel();
    {
        QMutexLocker lock(&m_progressMutex);
        m_bProgressChanged = true;
    }
    ShowProgress();
}

void CWindowWait::ShowProgress()
{
    if (!m_box)
        return;
    QString progress;
    {
        QMutexLocker lock(&m_progressMutex);
        if (!m_bProgressChanged)
            return;
        m_bProgressChanged = false;
        progress = m_strProgress;
    }
    m_box->m_strText = progress.isEmpty() ? m_strCause : m_strCause + u'\n' + progress;
    m_box->UpdateData();
}

bool CWindowWait::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool input = IsUserInput(type);
    if (!input && type != QEvent::Close)
        return false;
    // The box, its button and its window take what they are given.
    if (m_box) {
        if (watched == m_box || watched == m_box->windowHandle())
            return false;
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && m_box->isAncestorOf(widget))
            return false;
    }
    if (input)
        return true;
    // The window system's close of another window waits until the wait is over; the program's
    // own closing goes on.
    if (event->spontaneous()) {
        event->ignore();
        return true;
    }
    return false;
}
