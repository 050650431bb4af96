// The splash window of the start-up: the program's picture in a window without caption, its
// size the picture's plus 2 pixels each way, centred on the desktop.
#pragma once

#include <QImage>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    enum : int { IDD = 510 };

    CSplashWnd();
    ~CSplashWnd() override;

    // Shows the splash window, keeps it for ms milliseconds, then hides and destroys it.
    static void ShowSplash(int ms);
    // Waits ms milliseconds, keeping the windows painted.
    static void WaitMilliseconds(int ms);

    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
