// What the document needs of the canvas view. The canvas view (CQuorvi3View) implements it and
// registers itself with CQuorvi3Doc::SetCanvasView; the document forwards the side panels',
// property sheets' and print panel's requests through it. Tests give a fake.
//
// Results pass through the document unchanged; the document answers 0 (or null) when there is
// no canvas view.
#pragma once

#include "graphics/CDIB.h" // complete, for the unique_ptr of CreateThumbnail
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CTxPage;
class CTxParts;

class ICanvasView {
public:
    virtual ~ICanvasView() = default;

    // ---- Inserting and replacing parts --------------------------------------------------------
    // Each insert takes ownership of the part when it answers nonzero; on 0 the caller deletes
    // the part.
    virtual int InsertFrameParts(CTxParts* frame) = 0;
    // Sets (or with null clears) the current page's background; 0 when there was nothing to do.
    virtual int SetBackGround(CTxParts* background) = 0;
    virtual int InsertParts(CTxParts* part) = 0;
    virtual int InsertImageParts(CTxParts* image) = 0;
    virtual int InsertStampParts(CTxParts* stamp) = 0;
    virtual int InsertArtTextParts(CTxParts* artText) = 0;
    virtual int InsertScannedImage() = 0;
    virtual int InsertFrameImage(CTxParts* image) = 0;
    virtual int DeleteParts(CTxParts* part) = 0;
    virtual int SetFrameImageColor(CTxParts* image, COLORREF color) = 0;
    // Undo snapshot of the current page.
    virtual void SaveUndo() = 0;
    // After a property sheet stored its values into the part: re-layout by mode, repaint, mark
    // modified.
    virtual int UpdateParts(CTxParts* part, int mode) = 0;
    // The single selected part in label mode, else null.
    virtual CTxParts* GetSelectedParts() = 0;
    // The current page's decorative-frame image part, or null.
    virtual CTxParts* GetFrameImageParts() = 0;
    // The current page's background, or null.
    virtual CTxParts* GetBackGround() = 0;
    // Starts drawing a line (0), figure (1..4) or polygon (5) with the document's drawing
    // defaults.
    virtual int BeginDrawFigure(int kind) = 0;

    // ---- Copying and clearing labels ----------------------------------------------------------
    // marks: one entry per label, 1 = chosen.
    virtual int CopyDesignToLabels(const std::vector<int>& marks) = 0;
    virtual int CopyDesignToAllLabels() = 0;
    virtual int CopyDesignToRow() = 0;
    virtual int CopyDesignToColumn() = 0;
    virtual int DeleteCurrentCard() = 0;
    // Null marks: every label.
    virtual int DeleteCards(const std::vector<int>* marks) = 0;

    // ---- Status and repainting ----------------------------------------------------------------
    virtual void UpdatePatternStatus() = 0;
    // Sheet mode: the whole view; label mode: the current page's frames bound to card fields.
    virtual void InvalidateMergeFrames() = 0;
    // The whole canvas.
    virtual void InvalidateCanvas(bool erase = true) = 0;
    // The document changed: hint 0 and 1 redraw all, 2 redraw part, 3 the selection changed.
    virtual void OnDocumentUpdate(int hint, CTxParts* part) = 0;
    // Runs the print command (print without a dialog on the current printer).
    virtual void SendPrintCommand() = 0;

    // ---- View state the document reads ---------------------------------------------------------
    virtual int GetCurrentLabelIndex() = 0;
    // 1 front, 0 back.
    virtual int GetCurrentSide() = 0;
    virtual COLORREF GetDeskColor() = 0;
    // The page the view edits (null while it has none).
    virtual CTxPage* GetCurrentPage() = 0;
    // Whether the view's layer switches show the part.
    virtual int IsLayerShown(CTxParts* part) = 0;
    // The thumbnail stored with a saved document; null when the view makes none.
    virtual std::unique_ptr<CDIB> CreateThumbnail() = 0;

    // ---- Print options held by the view --------------------------------------------------------
    virtual void GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed) = 0;
    virtual void SetPrintFrameOptions(int frameKind, int guideLines, int bleed) = 0;
    virtual void SetPrintCopies(int copiesLeft, int totalCopies) = 0;
    // The paper-size check before printing on (1) or off (0).
    virtual void SetPaperCheck(int check) = 0;

    // ---- Document life cycle -------------------------------------------------------------------
    // Empties the canvas site's undo and redo lists.
    virtual void ClearUndo() = 0;
    // Forgets the current page (it is about to be deleted); the view must not touch it again.
    virtual void DropCurrentPage() = 0;
    // After a document using card data was opened: offer the choice of card records (queued,
    // runs after the open command has finished).
    virtual void PostChoosePersons() = 0;
};
