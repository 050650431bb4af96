// An embedded object on a card face: a rectangle part that owns or shares a client item
// (CTxCntrItem) and keeps the object's extent (0.01 mm) as last taken from it. The part's two
// points are its unturned box; the angle only shrinks the rectangle the object is drawn in.
//
// Stored form: the rectangle record, the stored extent (two int32, width first), then the item
// as an object of class CTxCntrItem.
#pragma once

#include "CTxRectParts.h"

#include <memory>

class CTxCntrItem;

class CTxOLEParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxOLEParts)

public:
    CTxOLEParts();
    explicit CTxOLEParts(const DRect& rect);
    // Rectangle data; no item, stored extent (0, 0).
    CTxOLEParts(const CTxOLEParts& other);
    // With a share count of 2 or more only the count drops; else the item is deleted.
    ~CTxOLEParts() override;

    CTxCntrItem* GetItem() const { return m_pItem; }
    // Used by the item: the part's item pointer (no counting).
    void SetItemPointer(CTxCntrItem* item) { m_pItem = item; }
    const SIZE& GetStoredExtent() const { return m_extent; }
    void SetStoredExtent(const SIZE& extent) { m_extent = extent; }

    // The rectangle the object is shown in: the unturned box scaled to fit it when turned.
    void GetItemRect(DRect& out) const;
    // The box becomes the rectangle's corners; display points rebuilt.
    void SetRectPoints(const DRect& rect);

    // The liveness token the item keeps weakly.
    const std::shared_ptr<CTxOLEParts*>& GetAnchor() const { return m_anchor; }

    void Serialize(CArchive& ar) override;
    int BeginInPlaceEdit(CTxPage* page, CTxEditSite* site) override;
    void SetInPlaceFocus() override;
    void EndInPlaceEdit(CTxPage* page) override;
    void CancelInPlaceEdit(CTxPage* page) override;
    void MoveInPlaceEditor() override;
    int CanRestoreAspectRatio() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    CTxParts* Clone(int shallow) override;

private:
    void ReleaseItem();

    CTxCntrItem* m_pItem = nullptr;
    SIZE m_extent{0, 0};
    std::shared_ptr<CTxOLEParts*> m_anchor;
};
