// The keyboard lock indicators at the right of the status bar: カナ, CAP, NUM and SCRL, each
// showing its text while its lock is on. They follow the keyboard while the window is shown.
// Where the platform does not report the locks they are not added at all.
#pragma once

#include "platform/KeyboardLocks.h"

#include <QObject>
#include <functional>

class QLabel;
class QStatusBar;
class QTimer;

class CKeyboardIndicators : public QObject {
    Q_OBJECT
public:
    // Adds the indicators to bar when the locks can be read (the object belongs to bar).
    static CKeyboardIndicators* AddTo(QStatusBar* bar);

    // Reads the locks again and shows them.
    void Refresh();
    QLabel* Indicator(int i) const { return m_labels[i]; } // 0 kana, 1 caps, 2 num, 3 scroll

    // Tests read their own lock state (null: the keyboard's).
    static void SetReaderForTest(std::function<KeyboardLocks()> reader);

private:
    explicit CKeyboardIndicators(QStatusBar* bar);
    static KeyboardLocks Read();

    QLabel* m_labels[4] = {};
    QTimer* m_timer = nullptr;
};
