// A wait of the window's thread for something outside the program: the window keeps turning but
// takes no command, a box with the cause and キャンセル shows after a moment (Esc and the title
// bar's close cancel as the button does, and never hide it), and the wait ends when what it
// waits for comes, when the user cancels, or at its bound.
#include "WindowInput.h"
#include "platform/CWaitDialog.h"
#include "platform/CWindowWait.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// A window with a button and a shortcut, counting what reaches them.
struct CWaitingWindow {
    QMainWindow window;
    QPushButton* button = new QPushButton(QStringLiteral("command"), &window);
    QAction* action = new QAction(&window);
    int commands = 0;
    int closes = 0;

    CWaitingWindow()
    {
        window.setCentralWidget(button);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        window.addAction(action);
        QObject::connect(button, &QPushButton::clicked, [this] { ++commands; });
        QObject::connect(action, &QAction::triggered, [this] { ++commands; });
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// The box's cancel button.
QPushButton* CancelButton(CWaitDialog* box)
{
    return box ? box->findChild<QPushButton*>(QStringLiteral("cancel")) : nullptr;
}

} // namespace

TEST(WindowWait, WhatComesEndsTheWaitWithoutABox)
{
    CWaitingWindow w;
    {
        int asked = 0;
        CWindowWait wait(&w.window, QStringLiteral("waiting"), 60000);
        EXPECT_EQ(wait.Run([&] { return ++asked == 3; }, 10), CWindowWait::Result::Done);
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(w.window.findChild<CWaitDialog*>(), nullptr);
    }
    {
        // From a thread of its own, as a reader ends it.
        CWindowWait wait(&w.window, QStringLiteral("waiting"), 60000);
        std::thread reader([&wait] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            wait.SetProgress(QStringLiteral("all of it"));
            wait.Finish();
        });
        EXPECT_EQ(wait.Run(), CWindowWait::Result::Done);
        reader.join();
    }
}

TEST(WindowWait, TheWindowTurnsButTakesNoCommandAndTheBoxSaysWhatIsAwaited)
{
    CWaitingWindow w;
    CWindowWait wait(&w.window, QStringLiteral("ほかのウィンドウが保存しています"), 1500);
    wait.SetShowAfter(300);
    wait.SetProgress(QStringLiteral("10 バイト"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    // Before the box and after it: clicks, shortcuts and the system's close of the window.
    bool windowClosed = false;
    const auto command = [&] {
        windowinput::Click(w.button);
        QTest::keyClick(&w.window, Qt::Key_P, Qt::ControlModifier);
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(&w.window, &close);
        windowClosed = windowClosed || !w.window.isVisible();
    };
    bool boxBefore = true;
    QTimer::singleShot(100, [&] {
        boxBefore = wait.Box() != nullptr;
        command();
    });
    QString shown;
    bool boxVisible = false;
    QTimer::singleShot(700, [&] {
        command();
        if (CWaitDialog* box = wait.Box()) {
            boxVisible = box->isVisible();
            shown = box->ShownText();
        }
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait.Run(), CWindowWait::Result::TimedOut);
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_GT(ticks, 10) << "the window's timers go on";
    EXPECT_EQ(w.commands, 0);
    EXPECT_FALSE(windowClosed);
    EXPECT_FALSE(boxBefore);
    EXPECT_TRUE(boxVisible);
    EXPECT_EQ(shown, QStringLiteral("ほかのウィンドウが保存しています\n10 バイト"));
    EXPECT_EQ(w.window.findChild<CWaitDialog*>(), nullptr) << "the box goes with the wait";

    // After the wait the window takes commands again.
    windowinput::Click(w.button);
    EXPECT_EQ(w.commands, 1);
}

TEST(WindowWait, CancelEscAndTheCloseButtonCancelWithoutHidingTheBox)
{
    const std::vector<std::pair<const char*, std::function<void(CWaitDialog*)>>> ways = {
        {"キャンセル", [](CWaitDialog* box) { windowinput::Click(CancelButton(box)); }},
        {"Esc", [](CWaitDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close",
         [](CWaitDialog* box) {
             QCloseEvent close;
             QSpontaneKeyEvent::setSpontaneous(&close);
             QApplication::instance()->notify(box, &close);
         }},
    };
    CWaitingWindow w;
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        CWindowWait wait(&w.window, QStringLiteral("waiting"), 60000);
        wait.SetShowAfter(50);
        bool stillShown = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CWaitDialog* box = wait.Box();
            if (!box || !box->isVisible() || !CancelButton(box))
                return;
            timer.stop();
            cancel(box);
            stillShown = box->isVisible();
        });
        timer.start(20);
        EXPECT_EQ(wait.Run(), CWindowWait::Result::Cancelled);
        EXPECT_TRUE(stillShown);
    }
}
