// The help of a dialog: its ヘルプ button and F1 open the dialog's page of the program's help
// (context 0x20000 plus the dialog id).
#pragma once

#include "WinTypes.h"

class QAbstractButton;
class QWidget;

// Connects button (may be null) and F1 within dialog to the dialog's help page.
void AttachDialogHelp(QWidget* dialog, QAbstractButton* button, UINT dialogId);
