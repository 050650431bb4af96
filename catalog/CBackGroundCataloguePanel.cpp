#include "CBackGroundCataloguePanel.h"

#include "CataloguePanelBody.h"

CBackGroundCataloguePanel::CBackGroundCataloguePanel(const CatalogueTarget& target, QWidget* parent)
    : CViewBackGround(parent),
      m_pBrowser(new CCatalogueBrowser(CCatalogueBrowser::kBackground, target))
{
    catalogue::PlaceInPanelBody(this, m_pBrowser);
}

void CBackGroundCataloguePanel::OnPanelMessage(UINT message)
{
    CViewBackGround::OnPanelMessage(message);
    m_pBrowser->OnPanelMessage(message);
}
