// Side panel of photo cards (photos and decorative frames).
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewPhoto : public CSidePanelView {
public:
    explicit CViewPhoto(QWidget* parent = nullptr) : CSidePanelView(QStringLiteral("写真"), parent)
    { }
};
