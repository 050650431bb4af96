// What a page needs of the document that owns it: the file version while it is read (as every
// stored record sees it through the archive) and the layer switches that decide which parts the
// page's hit tests consider. The document implements it.
#pragma once

#include "graphics/CArchiveDocument.h"

class CTxEditSite;
class CTxParts;

class CTxPageDocument : public CArchiveDocument {
public:
    // 1 when the layer switches of the site's view (or of the main canvas view when site is
    // null) show the part; 1 when there is no view.
    virtual int IsPartsVisible(CTxEditSite* site, CTxParts* part) = 0;
};
