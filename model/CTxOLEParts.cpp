#include "CTxOLEParts.h"

#include "CTxCntrItem.h"
#include "CTxPage.h"
#include "CTxPageDocument.h"

#include "graphics/CArchive.h"
#include "graphics/CMemoryException.h"
#include "platform/CDC.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <new>

QUORVI_IMPLEMENT_SERIAL(CTxOLEParts, CTxRectParts, CTxParts::kSchema)

CTxOLEParts::CTxOLEParts() : m_anchor(std::make_shared<CTxOLEParts*>(this))
{ }

CTxOLEParts::CTxOLEParts(const DRect& rect)
    : CTxRectParts(rect), m_anchor(std::make_shared<CTxOLEParts*>(this))
{ }

CTxOLEParts::CTxOLEParts(const CTxOLEParts& other)
    : CTxRectParts(other), m_anchor(std::make_shared<CTxOLEParts*>(this))
{ }

CTxOLEParts::~CTxOLEParts()
{
    ReleaseItem();
    *m_anchor = nullptr;
}

void CTxOLEParts::ReleaseItem()
{
    CTxCntrItem* item = m_pItem;
    if (!item)
        return;
    m_pItem = nullptr;
    if (item->GetShareCount() >= 2) {
        item->SetShareCount(item->GetShareCount() - 1);
        item->RemoveHolder(this);
        return;
    }
    item->SetOwner(nullptr);
    item->RemoveHolder(this);
    item->Delete(TRUE);
}

void CTxOLEParts::GetItemRect(DRect& out) const
{
    // Unturned, the box itself: the scaling for a turn is not exact at 0, and the item
    // rectangle is truncated to whole units (a box of whole units must not lose one each time).
    if (m_dAngle == 0.0) {
        out = GetRect();
        return;
    }
    ScaleRectForRotation(out, PartDegreesToRadians(m_dAngle), GetRect());
}

void CTxOLEParts::SetRectPoints(const DRect& r)
{
    m_points = {DPoint{r.left, r.top}, DPoint{r.right, r.bottom}};
    UpdateDisplayPoints();
}

// ---- Stored form ---------------------------------------------------------------------------

void CTxOLEParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int(m_extent.cx) << int(m_extent.cy);
        // An item without its object's bytes could not be read again: the part is stored
        // without one.
        const bool keep = m_pItem && !m_pItem->GetStorageBytes().empty();
        ar.WriteObject(keep ? m_pItem : nullptr);
        return;
    }
    ReleaseItem();
    int cx = 0, cy = 0;
    ar >> cx >> cy;
    m_extent = SIZE{cx, cy};
    auto* item = static_cast<CTxCntrItem*>(ar.ReadObject(RUNTIME_CLASS(CTxCntrItem)));
    if (!item)
        return;
    m_pItem = item;
    if (!item->GetDocument())
        item->SetDocument(dynamic_cast<CTxPageDocument*>(ar.m_pDocument));
    // An item met for the second time in the same stream is shared.
    if (item->GetShareCount() >= 1 && item->GetOwner()) {
        item->AddRef();
        item->AddHolder(this);
    } else {
        item->SetOwner(this);
        item->SetShareCount(1);
    }
}

// ---- In-place editing ----------------------------------------------------------------------
// Embedded objects cannot be activated here: starting an edit answers that it was handled and
// leaves the part as it is, as for a locked part.

int CTxOLEParts::BeginInPlaceEdit(CTxPage*, CTxEditSite*)
{
    return 1;
}

void CTxOLEParts::SetInPlaceFocus()
{ }

void CTxOLEParts::EndInPlaceEdit(CTxPage* page)
{
    if (!page || !page->GetInPlaceParts())
        return;
    if (m_pItem) {
        SIZE size{};
        if (m_pItem->GetExtent(&size))
            m_extent = size;
    }
    page->SetInPlaceParts(nullptr);
}

void CTxOLEParts::CancelInPlaceEdit(CTxPage* page)
{
    if (page && page->GetInPlaceParts())
        page->SetInPlaceParts(nullptr);
}

void CTxOLEParts::MoveInPlaceEditor()
{ }

int CTxOLEParts::CanRestoreAspectRatio()
{
    return 0;
}

// ---- Drawing and copies --------------------------------------------------------------------

void CTxOLEParts::Draw(CDC* dc, CTxEditSite*)
{
    if (!dc || !m_pItem)
        return;
    DRect r;
    GetItemRect(r);
    POINT p[2] = {{LONG(r.left), LONG(r.top)}, {LONG(r.right), LONG(r.bottom)}};
    dc->LPtoDP(p, 2);
    RECT device{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                std::max(p[0].y, p[1].y)};
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetViewportOrg(0, 0);
    dc->SetWindowOrg(0, 0);
    m_pItem->Draw(dc, device);
    dc->RestoreDC(saved);
}

CTxParts* CTxOLEParts::Clone(int shallow)
{
    CWaitCursor wait;
    CTxPage* page = GetPage();
    CTxPageDocument* document = page ? page->GetDocument() : nullptr;
    auto* copy = new CTxOLEParts(*this);
    copy->m_extent = m_extent;
    if (!m_pItem)
        return copy;
    if (document && !shallow) {
        CTxCntrItem* item = nullptr;
        try {
            item = new CTxCntrItem(document, copy);
        } catch (const std::bad_alloc&) {
            delete copy;
            throw CMemoryException();
        }
        // The clone of the object is made while the old item shows the new part.
        CTxOLEParts* before = m_pItem->GetOwner();
        m_pItem->SetOwner(copy);
        const BOOL ok = item->CloneItemFrom(*m_pItem);
        m_pItem->RemoveHolder(copy);
        m_pItem->SetOwner(before);
        if (!ok) {
            delete copy; // deletes the new item with it
            throw CMemoryException();
        }
        item->SetShareCount(1);
        return copy;
    }
    copy->m_pItem = m_pItem;
    m_pItem->AddRef();
    m_pItem->AddHolder(copy);
    return copy;
}
