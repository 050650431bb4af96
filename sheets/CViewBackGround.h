// Side panel of backgrounds.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewBackGround : public CSidePanelView {
public:
    explicit CViewBackGround(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("背景"), parent)
    { }
};
