/*
 * Fills a new stamp from the sheet and offers it to the site, keeping ownership until the insert
 * succeeds.
 */
#include "CViewStamp.h"

#include "CBitmapButtonEx.h"
#include "CStampDialog.h"
#include "CStampSheet.h"

#include "res/StringTable.h"
#include "text/CTxStampParts.h"

CViewStamp::CViewStamp(QWidget* parent) : CSidePanelView(QStringLiteral("印鑑"), parent)
{
    m_sheet = new CStampSheet;
    SetSheet(m_sheet);
    CBitmapButtonEx* insert = AddButton(ResString(42111), 1, QStringLiteral("insertButton"));
    connect(insert, &QAbstractButton::clicked, this, [this] { OnInsert(); });
}

int CViewStamp::OnInsert()
{
    auto* stamp = new CTxStampParts;
    m_sheet->StoreToParts(stamp);
    // Tested on the filled stamp, so it judges the text that would really be inserted.
    if (stamp->GetRecord().length == 0) {
        AfxMessageBox(42164u, MB_OK);
        delete stamp;
        return 0;
    }
    // A new stamp is fitted to the preview's box when it is inserted.
    if (!m_sheet->StampPage()->IsExisting())
        stamp->SetTextBoxSize(DPoint{CStampSheet::kNewBoxSize, CStampSheet::kNewBoxSize});
    // Without a site, or when the insert is refused, the stamp is still owned here.
    if (!Site() || !Site()->InsertStampParts(stamp)) {
        delete stamp;
        return 0;
    }
    return 1;
}
