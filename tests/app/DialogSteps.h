// What the user does in each dialog of the program as it shows, for tests that let every dialog
// run as it does for the user (the application's modal hook runs exec): the steps for a dialog
// class are taken in turn; a dialog nobody expected is noted and cancelled, so that a test never
// hangs on it. Message boxes are dialogs too (QMessageBox), where the test shows them
// (CMessageBoxScript::ShowWithoutScreen).
#pragma once

#include "CStartChooserDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <string>

class DialogSteps : public QObject {
public:
    using Step = std::function<void(QDialog*)>;

    DialogSteps() { qApp->installEventFilter(this); }
    ~DialogSteps() override { qApp->removeEventFilter(this); }

    void Then(const char* className, Step step) { m_steps[className].push_back(std::move(step)); }
    bool AllTaken() const
    {
        for (const auto& [name, steps] : m_steps)
            if (!steps.empty())
                return false;
        return true;
    }

    QStringList seen; // class names of the dialogs shown, in order

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show)
            return false;
        auto* d = qobject_cast<QDialog*>(o);
        if (!d || !d->isWindow())
            return false;
        const std::string name = d->metaObject()->className();
        seen << QString::fromStdString(name);
        Step step = [](QDialog* dialog) { dialog->reject(); };
        auto it = m_steps.find(name);
        if (it != m_steps.end() && !it->second.empty()) {
            step = std::move(it->second.front());
            it->second.pop_front();
        }
        QPointer<QDialog> p(d);
        QTimer::singleShot(0, d, [p, step] {
            if (p && p->isVisible())
                step(p);
        });
        return false;
    }

private:
    std::map<std::string, std::deque<Step>> m_steps;
};

// A click on the centre of a pattern of the start-up chooser.
inline void ClickPattern(QDialog* chooser, int spot)
{
    const RECT& r = CStartChooserDialog::kSpots[spot].rect;
    QTest::mouseClick(chooser, Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}
