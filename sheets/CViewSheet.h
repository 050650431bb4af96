// Side panel of sheet mode.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewSheet : public CSidePanelView {
public:
    explicit CViewSheet(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("シート表示"), parent)
    { }
};
