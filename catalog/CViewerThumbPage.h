// The page of the supplied catalogue (album mode); it browses when StartBrowsing is called,
// after its panel is on screen.
#pragma once

#include "CViewerPage.h"

class CViewerThumbPage : public CViewerPage {
    Q_OBJECT
public:
    static constexpr int IDD = 539; // dialog id (its help page)
    explicit CViewerThumbPage(QWidget* parent = nullptr);
    void StartBrowsing();
};
