// Alt+letter on a label: a label whose text marks a letter with "&" and that names no control of
// its own moves the focus to the control that follows it in the tab order, as dialog labels
// always have. Installed once on the application; every label is given its control when it is
// first polished, before it is shown, so that no label shows the "&" itself.
#pragma once

class QLabel;
class QString;
class QWidget;

// Installs the rule on the running application (once; later calls do nothing).
void InstallLabelMnemonics();
// 1 once InstallLabelMnemonics has run on the current application.
int LabelMnemonicsInstalled();
// The control a label's letter reaches: the label's buddy, else the next widget after it in the
// tab order that takes the focus from the keyboard, not inside the label's own window's other
// windows. Null when there is none.
QWidget* MnemonicTarget(QLabel* label);
// 1 when text marks a letter with a single "&".
int HasMnemonic(const QString& text);
