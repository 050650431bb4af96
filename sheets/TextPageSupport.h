// Small helpers the text sheet's pages share: check boxes and radio groups that can show
// "no value" (the edited frames differ), and a field over one bit of a frame's text style.
#pragma once

#include <QVariant>

class CTxPropertyPage;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;

namespace textpage {

// A check box shows 0/1, or the third state for no value.
void ShowCheck(QCheckBox* box, const QVariant& value);
// 0/1, invalid while the box shows the third state.
QVariant TakeCheck(const QCheckBox* box);
// After a click: the box leaves the third state.
void SettleCheck(QCheckBox* box);
// The radio of the id is checked; none for no value or an id without a radio.
void ShowRadio(QButtonGroup* group, const QVariant& id);
QVariant TakeRadio(const QButtonGroup* group);
// A spin box shows its value, or an empty text for no value (until something is typed).
void ShowSpin(QSpinBox* box, const QVariant& value);
QVariant TakeSpin(const QSpinBox* box);
// The same for a box of tenths shown as decimals (value: tenths).
void ShowTenths(QDoubleSpinBox* box, const QVariant& tenths);
QVariant TakeTenths(const QDoubleSpinBox* box);

// While an edit of the page has the focus the typing accelerators are on (off again when it
// loses the focus).
void SwitchAcceleratorsWithFocus(CTxPropertyPage* page, QWidget* edit);
// The same for every field of the page a user types into (edit boxes, number boxes and
// editable lists).
void SwitchAcceleratorsInFields(CTxPropertyPage* page);

} // namespace textpage
