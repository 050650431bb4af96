// The menus of a main window as a user opens them: a click on a title of the menu bar, a click
// on an item of the menu it opened.
#pragma once

#include "UserClick.h"
#include "WindowInput.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// The menu whose title starts with title, opened by a click on the menu bar; null when there is
// none or it did not open.
inline QMenu* OpenMenu(QMainWindow* window, const QString& title)
{
    QMenuBar* bar = window->menuBar();
    for (QAction* a : bar->actions()) {
        if (!a->menu() || !a->text().startsWith(title))
            continue;
        UserClick(bar, bar->actionGeometry(a).center());
        QMenu* menu = a->menu();
        windowinput::WaitFor([menu] { return menu->isVisible(); });
        return menu->isVisible() ? menu : nullptr;
    }
    return nullptr;
}

// Clicks the item of an open menu whose text is given; false when it has none.
inline bool ClickItem(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text() == text) {
            UserClick(menu, menu->actionGeometry(a).center());
            return true;
        }
    return false;
}

// Opens the menu whose title starts with title and clicks its item text; false when either is
// not there.
inline bool ChooseMenuItem(QMainWindow* window, const QString& title, const QString& text)
{
    QMenu* menu = OpenMenu(window, title);
    return menu && ClickItem(menu, text);
}
