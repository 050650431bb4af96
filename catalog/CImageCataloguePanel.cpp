/*
 * Stacks the catalogue browser above the picture sheet, gives the browser the spare height and
 * moves the view's scanner button into the browser's button row. Panel messages reach the base
 * class and then the browser, while selected parts go to the sheet.
 */
#include "CImageCataloguePanel.h"

#include "sheets/CDibSheet.h"

#include <QVBoxLayout>

CImageCataloguePanel::CImageCataloguePanel(const CatalogueTarget& target, QWidget* parent)
    : CViewImage(parent),
      m_pBrowser(new CCatalogueBrowser(CCatalogueBrowser::kIllustration, target)),
      m_pSheet(new CDibSheet)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBrowser, 1);
    layout->addWidget(m_pSheet, 0, Qt::AlignLeft);
    HostStretched(body);
    // The scanner's button beside 挿入, of its size.
    TwainButton()->setFixedSize(m_pBrowser->InsertButton()->size());
    m_pBrowser->AddToButtonRow(TwainButton());
}

void CImageCataloguePanel::OnPanelMessage(UINT message)
{
    CViewImage::OnPanelMessage(message);
    m_pBrowser->OnPanelMessage(message);
}

void CImageCataloguePanel::OnInitialUpdate()
{
    CViewImage::OnInitialUpdate();
    // The sheet gets its site before OnInitDialog, so its set-up can already use it.
    m_pSheet->SetSite(Site());
    m_pSheet->OnInitDialog();
}

int CImageCataloguePanel::OnSelectionChanged(CTxParts* part)
{
    m_pSheet->OnSelectionChanged(part);
    return 1;
}

int CImageCataloguePanel::IsEditFocused() const
{
    return m_pSheet->isVisible() ? m_pSheet->IsEditFocused() : CViewImage::IsEditFocused();
}
