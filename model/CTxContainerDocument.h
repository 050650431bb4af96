// What the client items of embedded objects need of the document that holds them: redrawing
// the views (hint 2 with the part of one item, 0 for everything) and the modified flag. The
// document implements it beside CTxPageDocument; a page whose document does not is treated as
// having no views.
#pragma once

class CTxParts;

class CTxContainerDocument {
public:
    virtual ~CTxContainerDocument() = default;
    virtual void UpdateAllViewsForParts(int hint, CTxParts* part) = 0;
    virtual void SetModifiedFlag() = 0;
};
