/*
 * Forwards the view's start, selection changes and focus query to the photo sheet it hosts; the
 * base view is initialised before the sheet.
 */
#include "CPhotoPanel.h"

CPhotoPanel::CPhotoPanel(const PhotoTarget& target, QWidget* parent)
    : CViewPhoto(parent), m_pSheet(new CPhotoSheet(target))
{
    HostStretched(m_pSheet, Qt::AlignLeft | Qt::AlignTop);
}

void CPhotoPanel::OnInitialUpdate()
{
    CViewPhoto::OnInitialUpdate();
    m_pSheet->OnInitDialog();
}

int CPhotoPanel::OnSelectionChanged(CTxParts* part)
{
    m_pSheet->OnSelectionChanged(part);
    return 1;
}

int CPhotoPanel::IsEditFocused() const
{
    return m_pSheet->IsEditFocused();
}
