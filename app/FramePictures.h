// The pictures of the main frame's toolbars, drawn in code: the panel toolbar's 47 x 42
// buttons in their normal, on-state and disabled forms, and the editing toolbar's 24 x 24
// buttons.
#pragma once

#include "platform/WinTypes.h"

#include <QPixmap>

namespace framepictures {

constexpr int kPanelButtonWidth = 47;
constexpr int kPanelButtonHeight = 42;
constexpr int kEditButtonSize = 24;

// Forms of a panel button picture.
enum class EState { Normal, On, Disabled };

// The picture of a panel toolbar command (ID_PANEL_DESIGN ... ID_DESIGN_REGISTER). photo: the
// photo-card form of the design button; sheetState: 1 or 2 selects the on-state form of the
// sheet button.
QPixmap PanelButton(UINT id, EState state, bool photo = false, int sheetState = 1);

// The picture of an editing toolbar command (ID_SIDE_SWITCH gives the side-switch picture).
QPixmap EditButton(UINT id);

} // namespace framepictures
