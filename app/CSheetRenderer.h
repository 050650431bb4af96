// The sheet renderer: draws a document's label, or its sheet of labels, on any drawing context
// (the view's back buffer, a printer page, an image for thumbnails, previews, benchmarks and
// tests) from the document and a plain options value. No widget takes part: the view fills the
// options from its state and calls it like everyone else.
//
// It lives in app/ because what it draws is CQuorvi3Doc, which is in app/: print/ lies below the
// document in the layering and may not include it.
#pragma once

#include <functional>
#include <memory>

class CDC;
class CPersonDataList;
class CQuorvi3Doc;
class CSheetRecordSite;
class CTxEditSite;
class CTxPage;

// What a drawing of the sheet shows besides the document.
struct CSheetRenderOptions {
    // Side shown: 1 front, 0 back.
    int front = 1;
    // 1 the whole sheet, 0 the current label only (a printing DC always gets the whole sheet).
    int sheet = 0;
    // The label page shown in label mode and marked on the sheet.
    CTxPage* currentPage = nullptr;
    // The marked label where each block has its page; the label marked before a quick repaint.
    int currentLabel = 0;
    int previousLabel = 0;
    // Quick repaint: only the frames of the previous and the current label are drawn anew.
    int quick = 0;
    // The labels' background layer is shown.
    int backgroundLayer = 1;
    // Printed label outline: 0 none, 1 solid, 2 dotted, 3 corner marks.
    int frameLineStyle = 0;
    // Printed pages show the paper's guide decorations.
    int printAuxLines = 0;
    // Printed labels reach 3 mm beyond their edges.
    int bleed = 0;
    // The edit site the parts call back through. Null with records: the renderer's own site
    // gives each label's data-bound parts the fields of the label's record.
    CTxEditSite* site = nullptr;
    // The card records merged into the labels (null: none).
    const CPersonDataList* records = nullptr;
    // The sheet and the page of the job being drawn (card records, header and footer).
    int sheetNumber = 0;
    int pageNumber = 0;
    // The pagination of a print job (the view's). Without it the labels show the records in
    // label order, nothing is counted and the job has one page.
    std::function<int(int sheet, int label)> recordIndexForLabel;
    std::function<void(CDC* dc, int chosen)> countLabel;
    std::function<int()> pageCount;
};

class CSheetRenderer {
public:
    CSheetRenderer(CQuorvi3Doc& doc, CSheetRenderOptions options);

    const CSheetRenderOptions& GetOptions() const { return m_options; }

    // The paper under the drawing: in sheet mode the white sheet with its shadow; in label mode
    // the label's paper (white inside when fill is set), its outline and its decorations.
    void DrawPaper(CDC* dc, int fill);
    // The label's background in label mode, on the screen outside a quick repaint.
    void DrawLabelBackground(CDC* dc);
    // The current label, the sheet, or the printed page, on a DC whose mapping puts design
    // units (1/10 mm) with the origin on the centre of the label or sheet.
    void DrawSheet(CDC* dc);
    // All three in order, for drawings outside the view.
    void Draw(CDC* dc);

private:
    CQuorvi3Doc& m_doc;
    CSheetRenderOptions m_options;
    std::shared_ptr<CSheetRecordSite> m_recordSite;
};
