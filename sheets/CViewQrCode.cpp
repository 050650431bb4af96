/*
 * Makes a phone-book QR frame from the sheet's values and offers it to the site, with the insert
 * button following what the sheet allows.
 */
#include "CViewQrCode.h"

#include "CBitmapButtonEx.h"
#include "CQrCodeSheet.h"

#include "carddata/CTxFrameParts.h"
#include "res/StringTable.h"

CViewQrCode::CViewQrCode(QWidget* parent) : CSidePanelView(QStringLiteral("QRコード"), parent)
{
    m_sheet = new CQrCodeSheet;
    SetSheet(m_sheet);
    m_insert = AddButton(ResString(42111), 1, QStringLiteral("insertButton"));
    connect(m_insert, &QAbstractButton::clicked, this, [this] { OnInsert(); });
    connect(m_sheet, &CQrCodeSheet::selectionHandled, this, [this] { UpdateInsertButton(); });
}

void CViewQrCode::OnInitialUpdate()
{
    CSidePanelView::OnInitialUpdate();
    m_ready = true;
    UpdateInsertButton();
}

void CViewQrCode::UpdateInsertButton()
{
    // A selection signal before the initial update leaves the button alone; OnInitialUpdate sets
    // it then.
    if (m_ready)
        m_insert->setEnabled(m_sheet->CanInsert());
}

int CViewQrCode::OnInsert()
{
    if (!m_sheet->CanInsert())
        return 0;
    auto* frame = new CTxFrameParts;
    m_sheet->StoreForInsert(frame);
    frame->m_nField = CTxFrameParts::kPhoneBookField;
    frame->m_nKind = CTxFrameParts::kQr;
    frame->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    // The frame is the site's only after a successful insert; otherwise it is still owned here.
    if (!Site() || !Site()->InsertFrameParts(frame)) {
        delete frame;
        return 0;
    }
    return 1;
}
