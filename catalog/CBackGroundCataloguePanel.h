// The background side panel: the background catalogue and the user's folders (each chosen
// picture becomes the card's background at once), and under it the background sheet with the
// colour, gradient and style pages.
#pragma once

#include "CCatalogueBrowser.h"

#include "sheets/CViewBackGround.h"

class CBackGroundSheet;

class CBackGroundCataloguePanel : public CViewBackGround {
    Q_OBJECT
public:
    explicit CBackGroundCataloguePanel(const CatalogueTarget& target, QWidget* parent = nullptr);
    void OnPanelMessage(UINT message) override;
    void OnInitialUpdate() override;
    int OnSelectionChanged(CTxParts* part) override;
    int IsEditFocused() const override;
    CCatalogueBrowser* Browser() const { return m_pBrowser; }
    CBackGroundSheet* BackGroundSheet() const { return m_pSheet; }

private:
    CCatalogueBrowser* m_pBrowser;
    CBackGroundSheet* m_pSheet;
};
