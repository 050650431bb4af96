// A wait of the window's thread for something outside the program: another program's answer
// on the clipboard, a lock that another running copy holds. The window's own event loop keeps
// turning meanwhile (it repaints, its timers tick), but the window takes no command: mouse and
// key input for anything but the wait's box is dropped, and the system's close of another
// window is refused. When the wait lasts longer than a moment, a box says what is waited for
// and how far it has got, with キャンセル (Esc and the box's close button cancel too). Every
// wait has a bound, after which it ends on its own.
//
// What is waited for is either asked for by a poll (a lock tried again and again) or ends the
// wait itself through Finish, from any thread (a reader on a thread of its own).
#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

class CWaitDialog;
class QEventLoop;
class QWidget;

class CWindowWait : public QObject {
    Q_OBJECT

public:
    enum class Result { Done, Cancelled, TimedOut };

    // The box shows after kShowAfterMs unless another time is set.
    static constexpr int kShowAfterMs = 1000;

    // parent: the window that waits (the box is centred on it); cause: what the box says is
    // waited for; boundMs: the longest the wait lasts.
    CWindowWait(QWidget* parent, QString cause, int boundMs);
    ~CWindowWait() override;
    CWindowWait(const CWindowWait&) = delete;
    CWindowWait& operator=(const CWindowWait&) = delete;

    void SetShowAfter(int ms) { m_nShowAfterMs = ms; }
    // The line under the cause in the box (how much has arrived); any thread may set it.
    void SetProgress(const QString& text);
    // Ends the wait as done; any thread may call it, before Run as well.
    void Finish();

    // Waits until Finish is called, poll answers true (it is asked at once and then every
    // pollMs), the user cancels or the bound passes.
    Result Run(const std::function<bool()>& poll = {}, int pollMs = 50);

    // The box while it is shown (for those who look at it), else null.
    CWaitDialog* Box() const { return m_box; }

signals:
    // Finish's word to the window's thread, queued there.
    void Finished(QPrivateSignal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowBox();
    void ShowProgress();
    void End(Result result);

    QPointer<QWidget> m_parent;
    QString m_strCause;
    int m_nBoundMs;
    int m_nShowAfterMs = kShowAfterMs;
    std::atomic<bool> m_bFinished{false};
    QMutex m_progressMutex;
    QString m_strProgress;           // under m_progressMutex
    bool m_bProgressChanged = false; // under m_progressMutex
    CWaitDialog* m_box = nullptr;
    QEventLoop* m_pLoop = nullptr;
    Result m_result = Result::TimedOut;
};
