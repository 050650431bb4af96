#include "CViewerThumbPage.h"
#include "platform/DialogHelp.h"

CViewerThumbPage::CViewerThumbPage(QWidget* parent) : CViewerPage(kAlbumMode, parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("CViewerThumbPage"));
    m_nPageBase = 0;
    m_strKeySuffix = QStringLiteral("T");
    m_bWatches = false; // it never lists drives
}

void CViewerThumbPage::StartBrowsing()
{
    if (!m_bInitialised)
        InitPage();
    LocateIndex(); // without an index the album tree stays empty
    SetBrowseMode(kAlbumMode, true);
    UpdateButtons();
}
