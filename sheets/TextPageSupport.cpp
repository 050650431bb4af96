#include "TextPageSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace textpage {

void ShowCheck(QCheckBox* box, const QVariant& value)
{
    const QSignalBlocker block(box);
    if (!value.isValid()) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    box->setTristate(false);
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
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    box->setTristate(false);
}

void ShowRadio(QButtonGroup* group, const QVariant& id)
{
    QAbstractButton* button = id.isValid() ? group->button(id.toInt()) : nullptr;
    const QSignalBlocker blockGroup(group);
    const bool exclusive = group->exclusive();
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
    return QVariant(int(std::lround(box->value() * 10.0)));
}

} // namespace textpage
