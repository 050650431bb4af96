// The help of dialogs, property pages and panels: each window that has a page of its own in the
// program's help carries its dialog id as its help context (the page is 0x20000 plus the id). A
// dialog's ヘルプ button and F1 open the page of what has the focus: the property page the focus
// is on (a tab control stands for its current page), else the dialog's own page.
#pragma once

#include "WinTypes.h"

class QAbstractButton;
class QWidget;

// Marks widget (a dialog, a property page, a panel) as shown by the help page of dialogId.
void SetHelpContext(QWidget* widget, UINT dialogId);
// The help context of what widget shows: the nearest of widget and its parents that carries
// one, where a tab control stands for its current page. 0 when none does.
UINT HelpContextOf(const QWidget* widget);
// The help context of what within (a dialog or a panel) shows with the focus on focus: the
// context of focus when focus is within and has one, else within's own, else the current page of
// the first tab control within. 0 when none of them has one.
UINT HelpContextWithin(const QWidget* within, const QWidget* focus);
// Opens the help page of dialogId.
void ShowDialogHelp(UINT dialogId);

// Connects button (may be null) and F1 within dialog to the help: the context of the focused
// widget (its property page) when it has one, else dialogId (0: the context of the dialog's
// first tab control's current page). The dialog carries dialogId as its context.
void AttachDialogHelp(QWidget* dialog, QAbstractButton* button, UINT dialogId);
