/*
 * Hosts the copy panel and, at the initial update, gives it the copy site, or null without a site,
 * before initialising it.
 */
#include "CViewSheet.h"

#include "CSheetCopyPanel.h"
#include "ISheetSite.h"

CViewSheet::CViewSheet(QWidget* parent) : CSidePanelView(QStringLiteral("シート表示"), parent)
{
    m_panel = new CSheetCopyPanel;
    HostWidget(m_panel);
}

void CViewSheet::OnInitialUpdate()
{
    CSidePanelView::OnInitialUpdate();
    m_panel->SetSite(Site() ? Site()->CopySite() : nullptr);
    m_panel->OnInitDialog();
    m_panel->adjustSize();
    Form()->setFixedSize(ScrollSize());
}
