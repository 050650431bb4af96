// Side panel of flow-in frames (card-record fields).
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewFrame : public CSidePanelView {
public:
    explicit CViewFrame(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("流し込み枠"), parent)
    { }
};
