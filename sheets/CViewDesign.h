// Side panel of design selection (templates and user designs).
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewDesign : public CSidePanelView {
public:
    explicit CViewDesign(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("デザイン選択"), parent)
    { }
};
