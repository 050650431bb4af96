// The background side panel with its catalogue: the background catalogue and the user's
// folders; each chosen picture becomes the card's background at once.
#pragma once

#include "CCatalogueBrowser.h"

#include "sheets/CViewBackGround.h"

class CBackGroundCataloguePanel : public CViewBackGround {
    Q_OBJECT
public:
    explicit CBackGroundCataloguePanel(const CatalogueTarget& target, QWidget* parent = nullptr);
    void OnPanelMessage(UINT message) override;
    CCatalogueBrowser* Browser() const { return m_pBrowser; }

private:
    CCatalogueBrowser* m_pBrowser;
};
