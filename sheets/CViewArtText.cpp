/*
 * Builds the art-text panel and turns the sheet's working values into a new part, which the canvas
 * accepts or refuses; an accepted one becomes the part the sheet edits.
 */
#include "CViewArtText.h"

#include "CArtSheet.h"
#include "CBitmapButtonEx.h"

#include "text/CTxArtTextParts.h"

#include <memory>

CViewArtText::CViewArtText(QWidget* parent)
    : CSidePanelView(QStringLiteral("アートテキスト"), parent)
{
    m_sheet = new CArtSheet(this);
    SetSheet(m_sheet);
    CBitmapButtonEx* insert = AddButton(QStringLiteral("挿入"), 1, QStringLiteral("insertButton"));
    connect(insert, &QAbstractButton::clicked, this, [this] { OnInsert(); });
}

int CViewArtText::OnInsert()
{
    if (m_sheet->Settings().textBytes == 0 || !Site())
        return 0;
    auto art = std::make_unique<CTxArtTextParts>();
    art->SetRect({0, 0, 10, 10});
    art->SetLayoutScale(CArtSheet::kLayoutScale);
    m_sheet->StoreToParts(art.get());
    if (!Site()->InsertArtTextParts(art.get()))
        return 0;
    // The canvas took the part, so the unique_ptr gives it up; on a refusal it is still held here
    // and gets deleted.
    CTxArtTextParts* inserted = art.release();
    m_sheet->OnSelectionChanged(inserted);
    return 1;
}

void CViewArtText::DeleteSelection(int)
{
    if (Site())
        Site()->DeleteSelection();
}
