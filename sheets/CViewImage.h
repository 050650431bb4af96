// Side panel of image parts (clip-art catalogue, files, scanner).
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewImage : public CSidePanelView {
public:
    explicit CViewImage(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("イメージ"), parent)
    { }
};
