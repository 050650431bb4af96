// The image side panel with its catalogue: the illustration catalogue and the user's folders,
// and the 挿入 button that puts the chosen picture on the card.
#pragma once

#include "CCatalogueBrowser.h"

#include "sheets/CViewImage.h"

class CImageCataloguePanel : public CViewImage {
    Q_OBJECT
public:
    explicit CImageCataloguePanel(const CatalogueTarget& target, QWidget* parent = nullptr);
    void OnPanelMessage(UINT message) override;
    CCatalogueBrowser* Browser() const { return m_pBrowser; }

private:
    CCatalogueBrowser* m_pBrowser;
};
