// Connects a dialog's help button and F1 to the program's help.
#include "DialogHelp.h"

#include "HtmlHelp.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

void AttachDialogHelp(QWidget* dialog, QAbstractButton* button, UINT dialogId)
{
    auto help = [dialogId] {
        HtmlHelp(DefaultHelpFilePath(), HELP_CONTEXT, HID_BASE_DIALOG + dialogId);
    };
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, dialog, help);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, dialog);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, dialog, help);
}
