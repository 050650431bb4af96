// The program started as a user starts it, on a screen of 1024 x 700 pixels, and a watch on the
// windows it opens: each dialog or popup is checked (LayoutCheck.h) when it shows, given the
// steps a case wants done in it (which may open further windows), and closed.
#pragma once

#include "AppTestSupport.h"
#include "LayoutCheck.h"
#include "TestPictures.h"
#include "WindowInput.h"

#include "app/CMainFrame.h"
#include "app/CStartChooserDialog.h"
#include "platform/Profile.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>

// On a real display, a moment for the window manager to frame and place what was shown and for
// the window to paint (offscreen it is at once).
inline void SettleOnDisplay()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// When pictures are to be kept (tests/TestPictures.h), a picture of the whole screen is kept each
// time a window is checked (run the sweep on a real display to look at what it checks).
inline void SweepShot(QWidget* window, const QString& where)
{
    static int count = 0;
    if (FolderToLookAt().isEmpty() || !window->screen())
        return;
    QString name = where;
    name.replace(QRegularExpression(QStringLiteral("[/ :]+")), QStringLiteral("_"));
    // (A test of a table has a "/" in its name.)
    const QString test =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .replace(QLatin1Char('/'), QLatin1Char('_'));
    KeepPictureToLookAt(
        window->screen()->grabWindow(0).toImage(),
        QStringLiteral("%1-%2-%3.png").arg(test).arg(++count, 3, 10, QLatin1Char('0')).arg(name));
}

class WindowWatch : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    // Steps for the next windows of a class, one each, in the order they show.
    void Then(const char* className, Step step) { m_steps[className].push_back(std::move(step)); }

    // Checks a window again (after a step changed what it shows).
    void Check(QWidget* window, const QString& where)
    {
        SettleOnDisplay();
        SweepShot(window, where);
        faults << layoutcheck::LayoutFaults(window, where);
    }

    QStringList seen;   // class names of the windows shown, in order
    QStringList faults; // of every window checked

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) {
            // A window on the stack may be followed by another at the same address.
            m_handled.remove(o);
            return false;
        }
        if (e->type() != QEvent::Show)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow() || m_handled.contains(w) || qobject_cast<QMainWindow*>(w) ||
            qobject_cast<QMenu*>(w) || w->windowType() == Qt::ToolTip)
            return false;
        const QString name = QString::fromLatin1(w->metaObject()->className());
        if (!qobject_cast<QDialog*>(w) && name != QLatin1String("CFigPartsPopup"))
            return false;
        m_handled.insert(w);
        QPointer<QWidget> p(w);
        QTimer::singleShot(0, w, [this, p] {
            if (p)
                Handle(p);
        });
        return false;
    }

private:
    void Handle(QWidget* w)
    {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        seen << (name == QLatin1String("QDialog") ? name + QLatin1Char(' ') + w->windowTitle()
                                                  : name);
        Check(w, name);
        auto it = m_steps.find(name.toStdString());
        if (it != m_steps.end() && !it->second.empty()) {
            Step step = std::move(it->second.front());
            it->second.pop_front();
            QPointer<QWidget> p(w);
            step(w);
            if (!p)
                return;
        }
        if (name == QLatin1String("CWaitDialog") || !w->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            // Answered as the user answers: its escape button, else its only one.
            QAbstractButton* answer = box->escapeButton();
            if (!answer && box->buttons().size() == 1)
                answer = box->buttons().front();
            if (answer) {
                QPointer<QWidget> p(w);
                windowinput::Click(answer);
                if (!p || !p->isVisible())
                    return;
                faults << QStringLiteral("%1: its answer %2 does not close it")
                              .arg(name, layoutcheck::Name(answer));
            }
        }
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
    }

    std::map<std::string, std::deque<Step>> m_steps;
    QSet<QObject*> m_handled;
};

// A click at the centre of a shown control, through its window (the window finds the widget
// under the point, so a covered control is not reached).
inline void ClickControl(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    windowinput::Click(w);
    QApplication::processEvents();
}

// A click on the tab of a tab control titled title.
inline void ClickTab(QTabWidget* tabs, const QString& title)
{
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) {
            QTabBar* bar = tabs->tabBar();
            QWidget* window = bar->window();
            windowinput::ClickInWindow(window, bar->mapTo(window, bar->tabRect(i).center()));
            QApplication::processEvents();
            ASSERT_EQ(tabs->currentIndex(), i) << title.toStdString();
            return;
        }
    FAIL() << "no tab " << title.toStdString();
}

// The first button below root whose text (without "&") is text.
template <class T = QAbstractButton>
T* FindButton(QWidget* root, const QString& text)
{
    for (T* b : root->findChildren<T*>()) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (t == text || t.startsWith(text + QLatin1Char('(')))
            return b;
    }
    return nullptr;
}

// A file picked in a file chooser as the user picks one: its path typed into the name box and
// Enter pressed.
inline void ChooseFile(QWidget* chooser, const QString& path)
{
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();
    for (const QChar c : path)
        windowinput::Key(name, Qt::Key_unknown, QString(c));
    windowinput::Key(name, Qt::Key_Return);
    QApplication::processEvents();
}
