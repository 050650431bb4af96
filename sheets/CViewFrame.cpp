/*
 * Hands the flow-in frame sheet to the side panel base.
 */
#include "CViewFrame.h"

#include "CFrameSheet.h"

CViewFrame::CViewFrame(QWidget* parent) : CSidePanelView(QStringLiteral("流し込み枠"), parent)
{
    m_sheet = new CFrameSheet;
    SetSheet(m_sheet);
}
