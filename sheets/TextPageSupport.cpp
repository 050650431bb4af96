/*
 * Fills widgets from QVariants and reads them back, an invalid QVariant standing for no value on
 * both ways. The Show functions block the widgets' signals, so filling a page does not look like
 * an edit by the user. A separate event filter follows the focus of typed fields.
 */
#include "TextPageSupport.h"

#include "CBlockEffectPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace {

// Switches the page's accelerators as the watched edit gains and loses the focus.
class AcceleratorSwitch : public QObject {
public:
    // The edit is the filter's parent and deletes it; the page is only pointed to.
    AcceleratorSwitch(CTxPropertyPage* page, QObject* edit) : QObject(edit), m_page(page) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            SwitchAccelerators(m_page, 1);
        else if (event->type() == QEvent::FocusOut)
            SwitchAccelerators(m_page, 0);
        return QObject::eventFilter(watched, event);
    }

private:
    CTxPropertyPage* m_page;
};

} // namespace

namespace textpage {

void SwitchAcceleratorsWithFocus(CTxPropertyPage* page, QWidget* edit)
{
    edit->installEventFilter(new AcceleratorSwitch(page, edit));
}

void SwitchAcceleratorsInFields(CTxPropertyPage* page)
{
    // Finds nested widgets too, but only those existing now, so call it once the page is built.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        auto* combo = qobject_cast<QComboBox*>(w);
        // A line edit inside a spin box or combo box is passed over, as its parent is the field.
        const bool field = qobject_cast<QAbstractSpinBox*>(w) || (combo && combo->isEditable()) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
             !qobject_cast<QComboBox*>(w->parentWidget()));
        if (field)
            SwitchAcceleratorsWithFocus(page, w);
    }
}

void ShowCheck(QCheckBox* box, const QVariant& value)
{
    const QSignalBlocker block(box);
    if (!value.isValid()) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    box->setTristate(false);
    // Any nonzero number checks the box, so 2 is read back as 1.
    box->setCheckState(value.toInt() ? Qt::Checked : Qt::Unchecked);
}

QVariant TakeCheck(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::Unchecked: return 0;
    default: return {};
    }
}

void SettleCheck(QCheckBox* box)
{
    // Signals are not blocked here: leaving the third state is reported as a change.
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    box->setTristate(false);
}

void ShowRadio(QButtonGroup* group, const QVariant& id)
{
    QAbstractButton* button = id.isValid() ? group->button(id.toInt()) : nullptr;
    const QSignalBlocker blockGroup(group);
    const bool exclusive = group->exclusive();
    // An exclusive group refuses to uncheck its checked button, so without this "none" could not
    // be shown.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        const QSignalBlocker block(b);
        b->setChecked(b == button);
    }
    group->setExclusive(exclusive);
}

QVariant TakeRadio(const QButtonGroup* group)
{
    const int id = group->checkedId();
    return id == -1 ? QVariant() : QVariant(id);
}

void ShowSpin(QSpinBox* box, const QVariant& value)
{
    const QSignalBlocker block(box);
    if (value.isValid()) {
        box->setValue(value.toInt());
    } else {
        // clear() empties only the text and value() stays, so the old number is replaced first and
        // TakeSpin tests the text.
        box->setValue(box->minimum());
        box->clear();
    }
}

QVariant TakeSpin(const QSpinBox* box)
{
    return box->cleanText().isEmpty() ? QVariant() : QVariant(box->value());
}

void ShowTenths(QDoubleSpinBox* box, const QVariant& tenths)
{
    const QSignalBlocker block(box);
    if (tenths.isValid()) {
        box->setValue(tenths.toInt() * 0.1);
    } else {
        box->setValue(box->minimum());
        box->clear();
    }
}

QVariant TakeTenths(const QDoubleSpinBox* box)
{
    if (box->cleanText().isEmpty())
        return {};
    // Rounds away binary fraction error: 105 shows as 10.5 and returns as 105. The box needs a
    // decimal; without one, 103 would return as 100.
    return QVariant(int(std::lround(box->value() * 10.0)));
}

} // namespace textpage
