#include "CQuorviCntrItem.h"

#include "CTxContainerDocument.h"
#include "CTxPageDocument.h"

QUORVI_IMPLEMENT_SERIAL(CQuorviCntrItem, COleClientItem, VERSIONABLE_SCHEMA | 0u)

CQuorviCntrItem::CQuorviCntrItem(CTxPageDocument* document) : COleClientItem(document)
{ }

CQuorviCntrItem::~CQuorviCntrItem() = default;

void CQuorviCntrItem::Serialize(CArchive& ar)
{
    COleClientItem::Serialize(ar);
}

void CQuorviCntrItem::OnChange(int notification, DWORD param)
{
    COleClientItem::OnChange(notification, param);
    if (auto* container = dynamic_cast<CTxContainerDocument*>(m_pDocument))
        container->UpdateAllViewsForParts(0, nullptr);
}

void CQuorviCntrItem::OnGetItemPosition(RECT& rect) const
{
    rect = RECT{10, 10, 210, 210};
}
