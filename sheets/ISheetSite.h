// What the property sheets need of the document and its canvas view. The application implements
// it over the canvas view; tests give a fake.
#pragma once

#include <vector>

class CPersonDataList;
class CTxParts;
class ISheetCopySite;
struct ArrowStyle;
struct BlockEffectStyle;
struct FigureShape;
struct LineStyle;
struct PaintStyle;

class ISheetSite {
public:
    virtual ~ISheetSite() = default;

    // Undo snapshot of the current page, taken before a sheet changes a part.
    virtual void SaveUndo() = 0;
    // After a sheet stored its values into the part: re-layout by mode, repaint, mark modified.
    virtual int UpdateParts(CTxParts* part, int mode) = 0;
    // The single selected part, else null.
    virtual CTxParts* GetSelectedParts() = 0;
    // Every selected part, in selection order.
    virtual std::vector<CTxParts*> GetSelection() = 0;
    // 1: the typing accelerators (an edit box has the focus), 0: the normal ones.
    virtual void SelectAccelTable(int /*typing*/) { }
    // The label copies of sheet mode, null where the site has none.
    virtual ISheetCopySite* CopySite() { return nullptr; }

    // The panels' inserts: the document takes the part and answers 1, or refuses with 0 (the
    // caller then deletes it). A site without a document refuses.
    virtual int InsertFrameParts(CTxParts*) { return 0; }
    virtual int InsertStampParts(CTxParts*) { return 0; }
    // The application's card records (null when there are none to offer).
    virtual CPersonDataList* GetPersonDataList() { return nullptr; }
    // The records new figures take (the figure sheet with nothing of its kind selected).
    virtual void SetDrawingDefaults(const LineStyle&, const ArrowStyle&, const PaintStyle&,
                                    const FigureShape&, const BlockEffectStyle&)
    { }
    // The document's drawing defaults, when it has any (false: the sheet's own defaults hold).
    virtual bool GetDrawingDefaults(LineStyle&, ArrowStyle&, PaintStyle&, FigureShape&,
                                    BlockEffectStyle&)
    {
        return false;
    }
    // Inserts a new part on the card (centred, selected); 0 when refused (the caller keeps it).
    virtual int InsertParts(CTxParts*) { return 0; }
    // Inserts a new art text (measured, laid out, fitted to its text, centred); 0 when refused.
    virtual int InsertArtTextParts(CTxParts*) { return 0; }
    // The canvas deletes the selected parts.
    virtual void DeleteSelection() { }
};
