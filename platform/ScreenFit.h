// Windows that fit the screen: every dialog and popup window, and each viewer window put under
// the rule, as it is shown, lies inside the available area of its screen with its frame. One
// that is larger than that area is made as large as the area, and when its contents cannot
// shrink that far they scroll inside it (the window's layout moves into a scroll area), so that
// no control is out of reach. A window placed before the window system framed it is fitted again
// with its own frame; a message box is only kept on the screen (it sizes itself). Installed once
// on the application; the main window places itself.
#pragma once

class QWidget;

// Installs the rule on the running application (once; later calls do nothing).
void InstallScreenFit();
// Puts a top-level window that is not a dialog (a viewer window of its own) under the rule as
// well.
void FitToScreenWhenShown(QWidget* window);
// 1 once InstallScreenFit has run on the current application.
int ScreenFitInstalled();
// Fits one top-level window to the available area of its screen now (what the rule does when
// the window is shown). Answers 1 when its contents were put in a scroll area.
int FitWindowToScreen(QWidget* window);
