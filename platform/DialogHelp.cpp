// Help contexts of windows and the help button and F1 of dialogs.
#include "DialogHelp.h"

#include "HtmlHelp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QVariant>

namespace {

constexpr char kContextProperty[] = "quorviHelpContext";

UINT OwnContext(const QWidget* widget)
{
    return widget->property(kContextProperty).toUInt();
}

} // namespace

void SetHelpContext(QWidget* widget, UINT dialogId)
{
    widget->setProperty(kContextProperty, dialogId);
}

UINT HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const UINT id = OwnContext(w))
            return id;
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
            if (const QWidget* page = tabs->currentWidget())
                if (const UINT id = OwnContext(page))
                    return id;
        if (w->isWindow())
            break;
    }
    return 0;
}

UINT HelpContextWithin(const QWidget* within, const QWidget* focus)
{
    if (focus && (focus == within || within->isAncestorOf(focus)))
        if (const UINT id = HelpContextOf(focus))
            return id;
    if (const UINT id = OwnContext(within))
        return id;
    if (const auto* tabs = within->findChild<QTabWidget*>())
        return HelpContextOf(tabs);
    return 0;
}

void ShowDialogHelp(UINT dialogId)
{
    HtmlHelp(DefaultHelpFilePath(), HELP_CONTEXT, HID_BASE_DIALOG + dialogId);
}

void AttachDialogHelp(QWidget* dialog, QAbstractButton* button, UINT dialogId)
{
    if (dialogId)
        SetHelpContext(dialog, dialogId);
    auto help = [dialog] {
        if (const UINT id = HelpContextWithin(dialog, QApplication::focusWidget()))
            ShowDialogHelp(id);
        else
            HtmlHelp(DefaultHelpFilePath(), HELP_CONTENTS, 0);
    };
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, dialog, help);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, dialog);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, dialog, help);
}
