// What a test sees of the box of a wait of the window's thread (CWindowWait) while the program
// waits for another process: the text the box showed, and how often the window's event loop
// turned while it was shown (a timer of the window ticking); and the user's click on its
// キャンセル once it shows.
#pragma once

#include "WindowInput.h"
#include "platform/CWaitDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

class WaitBoxWatch {
public:
    WaitBoxWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CWaitDialog*>(w);
                if (box && box->isVisible()) {
                    m_text = box->ShownText();
                    ++m_turns;
                    auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancel"));
                    if (m_bCancel && cancel) {
                        m_bCancel = false;
                        windowinput::Click(cancel);
                    }
                }
            }
        });
        m_timer.start(20);
    }

    // キャンセル is clicked as soon as the box shows.
    void CancelWhenShown() { m_bCancel = true; }

    QString Text() const { return m_text; }
    int Turns() const { return m_turns; }

private:
    QTimer m_timer;
    QString m_text;
    int m_turns = 0;
    bool m_bCancel = false;
};
