// Side panel of lines and figures.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewFigure : public CSidePanelView {
public:
    explicit CViewFigure(QWidget* parent = nullptr) : CSidePanelView(QStringLiteral("図形"), parent)
    { }
};
