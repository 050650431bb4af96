// Side panel of printing.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewPrint : public CSidePanelView {
public:
    explicit CViewPrint(QWidget* parent = nullptr) : CSidePanelView(QStringLiteral("印刷"), parent)
    { }
};
