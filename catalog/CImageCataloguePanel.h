// The image side panel: the illustration catalogue and the user's folders with the 挿入 button
// that puts the chosen picture on the card, and under it the image sheet whose pages adjust the
// selected picture part.
#pragma once

#include "CCatalogueBrowser.h"

#include "sheets/CViewImage.h"

class CDibSheet;

class CImageCataloguePanel : public CViewImage {
    Q_OBJECT
public:
    explicit CImageCataloguePanel(const CatalogueTarget& target, QWidget* parent = nullptr);
    void OnPanelMessage(UINT message) override;
    void OnInitialUpdate() override;
    int OnSelectionChanged(CTxParts* part) override;
    int IsEditFocused() const override;
    CCatalogueBrowser* Browser() const { return m_pBrowser; }
    CDibSheet* ImageSheet() const { return m_pSheet; }

private:
    CCatalogueBrowser* m_pBrowser;
    CDibSheet* m_pSheet;
};
