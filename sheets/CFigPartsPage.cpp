/*
 * Offers the library figures in a popup grid and inserts the selected one into the drawing. The
 * library is read on the first show, and the grid stays hidden if that fails. Insert then takes
 * the popup's selection, has CFigPartsLibrary build a part and offers it to the sheet.
 */
#include "CFigPartsPage.h"

#include "CBitmapButtonEx.h"
#include "CFigPartsPopup.h"
#include "CFigureSheet.h"

#include "model/CTxParts.h"
#include "platform/DialogHelp.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

CFigPartsPage::CFigPartsPage(CFigureSheet* sheet)
    : CTxPropertyPage(QStringLiteral("図形部品")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    setMinimumSize(290, 250);
    m_insert = new CBitmapButtonEx(this);
    m_insert->SetText(ResString(42111), 0);
    m_insert->setObjectName(QStringLiteral("insertFigure"));
    m_insert->setGeometry(6, 6, 72, 20);
    m_popup = new CFigPartsPopup(this);
    m_popup->setObjectName(QStringLiteral("figureParts"));
    m_popup->FitWidth(220);
    m_popup->move(6, 32);
    m_popup->hide();
    connect(m_insert, &QAbstractButton::clicked, this, [this] { Insert(); });
}

void CFigPartsPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_init)
        return;
    // Set before loading, so a failed read shows its message once and is not repeated on later
    // shows.
    m_init = true;
    if (m_popup->LoadLibrary(CProgramFolder::FindFile(CFigPartsLibrary::FileName())))
        m_popup->show();
}

int CFigPartsPage::Insert()
{
    const CFigPartsLibrary::Entry* entry = m_popup->Selected();
    if (!entry) {
        AfxMessageBox(42159, MB_OK);
        return 0;
    }
    CTxParts* part = CFigPartsLibrary::MakePart(*entry);
    int done = 0;
    if (part) {
        // A nonzero result means the sheet has taken the part over; on 0 it still belongs to this
        // method and is deleted.
        done = m_sheet->InsertNewPart(part);
        if (!done)
            delete part;
    }
    // Done after a refused insertion too; entry points into the popup's list and is no longer
    // needed here.
    m_popup->ClearSelection();
    return done;
}
