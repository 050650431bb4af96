/*
 * Sets up the folder-mode page: the constructor fixes its page numbers and settings suffix, and
 * the first Initialise restores the layout and fills the tree.
 */
#include "CViewerFilePage.h"
#include "platform/DialogHelp.h"

CViewerFilePage::CViewerFilePage(QWidget* parent) : CViewerPage(kFolderMode, parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("CViewerFilePage"));
    m_nPageBase = 10;
    m_strKeySuffix = QStringLiteral("F");
    m_bWatches = true; // its drive tree follows the disk
}

void CViewerFilePage::Initialise()
{
    if (m_bInitialised)
        return;
    InitPage();
    SetBrowseMode(kFolderMode, true);
    UpdateButtons();
}
