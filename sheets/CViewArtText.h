// Side panel of art-text parts.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewArtText : public CSidePanelView {
public:
    explicit CViewArtText(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("アートテキスト"), parent)
    { }
};
