// The site of a save made for a window: its questions and messages are message boxes, and its
// waits for another copy's turn keep the window turning, with the box of CWindowWait over it.
#pragma once

#include "ISaveSite.h"

#include <QPointer>

class QWidget;

class CWindowSaveSite : public ISaveSite {
public:
    // window: the window the save is made for (the wait's box is centred on it); none where the
    // program has no window yet.
    explicit CWindowSaveSite(QWidget* window = nullptr);

    bool Ask(const QString& text) override;
    void Tell(const QString& text) override;
    Wait WaitFor(const QString& cause, int boundMs, const std::function<bool()>& ready) override;

private:
    QPointer<QWidget> m_window;
};
