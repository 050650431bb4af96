// A second client-item class of the document with the default behaviour of a client item; no
// part creates it. Its position is the fixed rectangle (10, 10, 210, 210).
#pragma once

#include "COleClientItem.h"

class CQuorviCntrItem : public COleClientItem {
    QUORVI_DECLARE_SERIAL(CQuorviCntrItem)

public:
    explicit CQuorviCntrItem(CTxPageDocument* document = nullptr);
    ~CQuorviCntrItem() override;

    void Serialize(CArchive& ar) override;
    void OnChange(int notification, DWORD param) override;
    // The item's position in device units.
    void OnGetItemPosition(RECT& rect) const;
};
