/*
 * Hosts the design sheet in the side panel and passes initialisation and selection changes on to
 * it.
 */
#include "CDesignPanel.h"

// Delegates so that the sheet exists before the base class, which needs both it and its design
// page.
CDesignPanel::CDesignPanel(const PhotoTarget& target, QWidget* parent)
    : CDesignPanel(new CDesignSheet(target), parent)
{ }

CDesignPanel::CDesignPanel(CDesignSheet* sheet, QWidget* parent)
    : CViewDesign(sheet->DesignPage(), sheet, parent), m_pSheet(sheet)
{ }

void CDesignPanel::OnInitialUpdate()
{
    CViewDesign::OnInitialUpdate();
    m_pSheet->OnInitDialog();
}

int CDesignPanel::OnSelectionChanged(CTxParts* part)
{
    m_pSheet->OnSelectionChanged(part);
    return 1;
}
