// The mouse wheel and value controls: a spin box, combo box or slider takes the wheel only while
// it has the keyboard focus. Otherwise the wheel goes on to what holds it (a scrolled panel
// scrolls), so that scrolling past a field never changes its value. Turning the wheel over such
// a control does not give it the focus either. Installed once on the application; it holds for
// every window the program opens.
#pragma once

class QWidget;

// Installs the rule on the running application (once; later calls do nothing).
void InstallWheelFocusRule();
// Whether w is a control whose value the wheel changes (scroll bars are not: they scroll).
bool TakesWheelAsValue(const QWidget* w);
