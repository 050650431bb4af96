// Passes wheel turns over value controls without the focus on to their parents.
#include "WheelFocus.h"

#include "ApplicationFilter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// The value control that a wheel turn over w reaches: w itself or the control it is part of
// (the text field inside a spin box or an editable combo box).
QWidget* ValueControlOf(QObject* watched)
{
    auto* w = qobject_cast<QWidget*>(watched);
    for (; w; w = w->parentWidget()) {
        if (TakesWheelAsValue(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

class CWheelFocusFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Qt's own spin and combo boxes take the focus when the wheel turns over them.
            if (auto* w = qobject_cast<QWidget*>(watched);
                w && TakesWheelAsValue(w) && w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (QWidget* control = ValueControlOf(watched); control && !control->hasFocus()) {
                // Ignored and filtered: the application hands the turn to the parent.
                event->ignore();
                return true;
            }
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

bool TakesWheelAsValue(const QWidget* w)
{
    if (!w)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
        return true;
    return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

void InstallWheelFocusRule()
{
    InstallApplicationFilter<CWheelFocusFilter>();
}
