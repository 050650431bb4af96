// Property sheet of lines and figures: line, figure, polygon and curve parts, or, with none of
// them selected, the drawing defaults that new figures take. Pages in tab order: line, figure
// parts (library), fill, shape.
//
// The sheet holds the working records the pages are loaded from and gathered into; a page
// loads and gathers only once it has been shown (its controls exist).
#pragma once

#include "CTxPropertySheet.h"

#include "graphics/DrawStyles.h"
#include "model/BlockEffectStyle.h"
#include "model/FigureShape.h"

class CFigLinePage;
class CFigPaintPage;
class CFigPartsPage;
class CFigShapePage;

class CFigureSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    // Figure types, one bit each.
    enum {
        kTypeNone = 0,
        kTypeLine = 1,
        kTypeRect = 2,
        kTypeRoundRect = 4,
        kTypePolygon = 8,
        kTypeEllipse = 16,
        kTypePie = 32,
        kTypeChord = 64,
        kTypeArc = 128,
        kTypePoly = 512,
        kTypeBezier = 1024
    };

    struct Records {
        LineStyle line;
        ArrowStyle arrow;
        PaintStyle paint;
        FigureShape shape;
        int closed = 0;
        int fanVariant = 0; // 0 fan, 1 bow, 2 arc
        int figureType = kTypeLine;
        BlockEffectStyle effect;
    };

    explicit CFigureSheet(QWidget* parent = nullptr);

    CFigLinePage* LinePage() const { return m_line; }
    CFigPartsPage* PartsPage() const { return m_parts; }
    CFigPaintPage* PaintPage() const { return m_paint; }
    CFigShapePage* ShapePage() const { return m_shape; }

    // The built-in defaults.
    static Records Defaults();
    // Figure kind of a type and back (other values: 0).
    static int TypeToKind(int type);
    static int KindToType(int kind);
    // The outline of a line or figure part, null for other parts.
    static LineStyle* LineStyleOf(CTxParts* part);

    Records& Working() { return m_rec; }
    const Records& Working() const { return m_rec; }
    CTxParts* EditedPart() const { return m_part; }
    // While the pages are being loaded their change handlers do nothing.
    bool IsLoading() const { return m_loading; }

    // ---- Sheet protocol ----
    // The pages show the drawing defaults (the document's, else the built-in ones) before any
    // tool can draw; then a selected figure is loaded.
    void OnInitDialog() override;
    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;
    int IsEditFocused() override;

    // Every shown page into the working records.
    void GatherPages();
    // Every shown page from the working records.
    void LoadPages();
    // Before a drawing tool starts: the line, fill and shape pages become the drawing defaults
    // (fan points cleared).
    void PrepareTool(int tool);
    // Stores the sheet into a new part (closed) and inserts it; 0 when the document refused it.
    int InsertNewPart(CTxParts* part);

protected:
    bool Accepts(CTxParts* part) const override { return LineStyleOf(part) != nullptr; }

private:
    void SetDefaultsAndLoad();
    void PassDrawingDefaults(const FigureShape& shape);

    CFigLinePage* m_line = nullptr;
    CFigPartsPage* m_parts = nullptr;
    CFigPaintPage* m_paint = nullptr;
    CFigShapePage* m_shape = nullptr;
    Records m_rec;
    CTxParts* m_part = nullptr;
    bool m_loading = false;
    bool m_inserting = false;
};
