#include "CImageCataloguePanel.h"

#include "CataloguePanelBody.h"

CImageCataloguePanel::CImageCataloguePanel(const CatalogueTarget& target, QWidget* parent)
    : CViewImage(parent),
      m_pBrowser(new CCatalogueBrowser(CCatalogueBrowser::kIllustration, target))
{
    catalogue::PlaceInPanelBody(this, m_pBrowser);
}

void CImageCataloguePanel::OnPanelMessage(UINT message)
{
    CViewImage::OnPanelMessage(message);
    m_pBrowser->OnPanelMessage(message);
}
