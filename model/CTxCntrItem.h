// The client item of an embedded object shown by OLE parts. One item may be shared by several
// parts (a part and its undo copies); the share count says how many hold it, and the last one
// deletes it.
//
// The item's owner is the part that shows it. Parts are destroyed independently of the item
// (an undo copy may outlive the part it was copied from), so the item refers to its holders
// only weakly: a destroyed holder is never reached through the item. When the owner is gone,
// the first holder still alive becomes the owner; with none left the owner is null.
#pragma once

#include "COleClientItem.h"

#include <memory>
#include <vector>

class CTxOLEParts;
class CTxContainerDocument;

class CTxCntrItem : public COleClientItem {
    QUORVI_DECLARE_SERIAL(CTxCntrItem)

public:
    // An item of the document; with an owner, the owner's item becomes this one.
    explicit CTxCntrItem(CTxPageDocument* document = nullptr, CTxOLEParts* owner = nullptr);
    // Clears the item pointer of every part that still holds the item.
    ~CTxCntrItem() override;

    void Serialize(CArchive& ar) override;

    // The part that shows the item; null once no holder is left.
    CTxOLEParts* GetOwner() const;
    // Makes part the owner (and a holder); null clears the owner.
    void SetOwner(CTxOLEParts* part);
    // Holders besides the owner (shallow copies).
    void AddHolder(CTxOLEParts* part);
    void RemoveHolder(CTxOLEParts* part);

    int GetShareCount() const { return m_nShareCount; }
    void SetShareCount(int count) { m_nShareCount = count; }
    int AddRef() { return ++m_nShareCount; }

    // Redraws the owner part (hint 2) when it lies on a page of a document.
    void InvalidatePart();
    // Sizes the owner part from the object's extent; always 1.
    int UpdateFromExtent();

    BOOL IsBlank() const override;
    void OnChange(int notification, DWORD param) override;

    // The document of the owner's page as a container document, or null.
    CTxContainerDocument* GetContainer() const;

private:
    int m_nShareCount = 0;
    std::weak_ptr<CTxOLEParts*> m_owner;
    mutable std::vector<std::weak_ptr<CTxOLEParts*>> m_holders;
};
