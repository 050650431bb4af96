// Side panel of seal stamps.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewStamp : public CSidePanelView {
public:
    explicit CViewStamp(QWidget* parent = nullptr) : CSidePanelView(QStringLiteral("印鑑"), parent)
    { }
};
