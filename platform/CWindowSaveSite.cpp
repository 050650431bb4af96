#include "CWindowSaveSite.h"

#include "CWindowWait.h"
#include "MessageBox.h"

#include <QWidget>

CWindowSaveSite::CWindowSaveSite(QWidget* window) : m_window(window)
{ }

bool CWindowSaveSite::Ask(const QString& text)
{
    return ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CWindowSaveSite::Tell(const QString& text)
{
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

ISaveSite::Wait CWindowSaveSite::WaitFor(const QString& cause, int boundMs,
                                         const std::function<bool()>& ready)
{
    CWindowWait wait(m_window, cause, boundMs);
    switch (wait.Run(ready)) {
    case CWindowWait::Result::Done: return Wait::kDone;
    case CWindowWait::Result::Cancelled: return Wait::kCancelled;
    case CWindowWait::Result::TimedOut: break;
    }
    return Wait::kTimedOut;
}
