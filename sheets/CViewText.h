// Side panel of text parts.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewText : public CSidePanelView {
public:
    explicit CViewText(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("テキスト"), parent)
    { }
};
