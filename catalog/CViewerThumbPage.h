// The page of the supplied catalogue (album mode); it browses when StartBrowsing is called,
// after its panel is on screen.
#pragma once

#include "CViewerPage.h"

class CViewerThumbPage : public CViewerPage {
    Q_OBJECT
public:
    explicit CViewerThumbPage(QWidget* parent = nullptr);
    void StartBrowsing();
};
