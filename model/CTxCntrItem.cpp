#include "CTxCntrItem.h"

#include "CTxContainerDocument.h"
#include "CTxOLEParts.h"
#include "CTxPage.h"
#include "CTxPageDocument.h"

#include "graphics/CArchive.h"
#include "platform/WinGdi.h"

#include <algorithm>

// The class record of the original container's item class: schema 0, read versionably.
QUORVI_IMPLEMENT_SERIAL(CTxCntrItem, COleClientItem, VERSIONABLE_SCHEMA | 0u)

CTxCntrItem::CTxCntrItem(CTxPageDocument* document, CTxOLEParts* owner) : COleClientItem(document)
{
    if (owner) {
        owner->SetItemPointer(this);
        SetOwner(owner);
    }
}

CTxCntrItem::~CTxCntrItem()
{
    for (const auto& weak : m_holders) {
        if (auto anchor = weak.lock()) {
            CTxOLEParts* part = *anchor;
            if (part && part->GetItem() == this)
                part->SetItemPointer(nullptr);
        }
    }
}

void CTxCntrItem::Serialize(CArchive& ar)
{
    COleClientItem::Serialize(ar);
}

CTxOLEParts* CTxCntrItem::GetOwner() const
{
    if (auto anchor = m_owner.lock())
        return *anchor;
    // The owner is gone: hand the item to a surviving holder.
    m_holders.erase(std::remove_if(m_holders.begin(), m_holders.end(),
                                   [](const auto& w) { return w.expired(); }),
                    m_holders.end());
    for (const auto& weak : m_holders) {
        if (auto anchor = weak.lock()) {
            const_cast<CTxCntrItem*>(this)->m_owner = weak;
            return *anchor;
        }
    }
    return nullptr;
}

void CTxCntrItem::SetOwner(CTxOLEParts* part)
{
    if (!part) {
        m_owner.reset();
        return;
    }
    m_owner = part->GetAnchor();
    AddHolder(part);
}

void CTxCntrItem::AddHolder(CTxOLEParts* part)
{
    if (!part)
        return;
    for (const auto& weak : m_holders)
        if (auto anchor = weak.lock(); anchor && *anchor == part)
            return;
    m_holders.push_back(part->GetAnchor());
}

void CTxCntrItem::RemoveHolder(CTxOLEParts* part)
{
    m_holders.erase(std::remove_if(m_holders.begin(), m_holders.end(),
                                   [part](const auto& w) {
                                       auto anchor = w.lock();
                                       return !anchor || *anchor == part;
                                   }),
                    m_holders.end());
    if (auto anchor = m_owner.lock(); anchor && *anchor == part)
        m_owner.reset();
}

CTxContainerDocument* CTxCntrItem::GetContainer() const
{
    CTxOLEParts* owner = GetOwner();
    CTxPage* page = owner ? owner->GetPage() : nullptr;
    return page ? dynamic_cast<CTxContainerDocument*>(page->GetDocument()) : nullptr;
}

void CTxCntrItem::InvalidatePart()
{
    if (CTxContainerDocument* doc = GetContainer())
        doc->UpdateAllViewsForParts(2, GetOwner());
}

int CTxCntrItem::UpdateFromExtent()
{
    SIZE size{};
    if (!GetExtent(&size))
        return 1;
    CTxOLEParts* owner = GetOwner();
    if (!owner)
        return 1;
    DRect item;
    owner->GetItemRect(item);
    int left = int(item.left), top = int(item.top), right = int(item.right),
        bottom = int(item.bottom);
    const SIZE stored = owner->GetStoredExtent();
    bool resize = false;
    if (stored.cx != 0 || stored.cy != 0) {
        if (!IsInPlaceActive() && (size.cx != stored.cx || size.cy != stored.cy)) {
            InvalidatePart();
            // A stored extent of zero on one axis cannot be scaled from: that side keeps its
            // size.
            if (stored.cx != 0)
                right = left + MulDiv(right - left, size.cx, stored.cx);
            if (stored.cy != 0)
                bottom = top + MulDiv(bottom - top, size.cy, stored.cy);
            resize = true;
        }
    } else {
        right = left + MulDiv(size.cx, 10, 100);
        bottom = top + MulDiv(size.cy, 10, 100);
        resize = true;
    }
    if (resize)
        owner->SetRectPoints(DRect{double(left), double(top), double(right), double(bottom)});
    owner->SetStoredExtent(size);
    InvalidatePart();
    if (CTxContainerDocument* doc = GetContainer())
        doc->SetModifiedFlag();
    return 1;
}

BOOL CTxCntrItem::IsBlank() const
{
    CTxOLEParts* owner = GetOwner();
    CTxPage* page = owner ? owner->GetPage() : nullptr;
    if (!page)
        return TRUE;
    // A grouped part is on the page through its outermost group.
    CTxParts* listed = owner->GetOutermostGroup() ? owner->GetOutermostGroup() : owner;
    const auto& parts = page->GetPartsList();
    return std::find(parts.begin(), parts.end(), listed) != parts.end() ? FALSE : TRUE;
}

void CTxCntrItem::OnChange(int notification, DWORD param)
{
    COleClientItem::OnChange(notification, param);
    switch (notification) {
    case kChanged:
    case kClosed:
        UpdateFromExtent();
        InvalidatePart();
        break;
    case kChangedState:
    case kChangedAspect: InvalidatePart(); break;
    default: break;
    }
    if (CTxContainerDocument* doc = GetContainer())
        doc->UpdateAllViewsForParts(0, nullptr);
}
