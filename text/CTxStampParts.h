// The seal stamp: a Japanese name seal, one to several short lines of text set character by
// character into cells inside a round or square frame, in one colour, written vertically or
// horizontally, optionally with a thick frame, inverted colours or a transparent background.
//
// Everything that describes the seal is in the StampRecord, stored raw together with the text
// box size (the seal's width and height). The layout fills the record's cells; drawing draws the
// stored cells as they are, so a stamp read from a file draws without a relayout. Characters are
// drawn as glyph outlines scaled into their cells.
#pragma once

#include "StampRecord.h"

#include "model/CTxRectParts.h"

#include <vector>

class CDC;
class CFont;

class CTxStampParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxStampParts)

public:
    // A stamp with a zero record, a zero text box size and its box at the origin (creators fill
    // the record and call Relayout).
    CTxStampParts();
    CTxStampParts(const CTxStampParts& other);
    ~CTxStampParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                         const DPoint& start) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // Font changes of a panel: 1 face (const char*), 2 size (WORD), 3 bold and italic (value and
    // mask: two int32 each), 4 colour (COLORREF). Ids 1..3 lay the seal out at its natural size.
    // 1 for ids 1..4, else 0.
    int ApplyAttribute(CDC* dc, int id, const void* value, const void* mask);

    // ---- Layout -------------------------------------------------------------------------------
    // After the record changed: the text made full-width and the face one with Japanese
    // characters; with newSize the text box size and the box become it; with autoSize the font
    // size fitted to the text box size; then the text is laid out into the box.
    void Relayout(CDC* dc, const DPoint* newSize, int autoSize);
    // After a resize: the font size follows the vertical factor (unless it is 1), the text is
    // laid out into the box and the text box size becomes the box's size.
    void ApplyScale(CDC* dc, double sy);

    // The seal's font turned by angle (radians; callers pass 0). 0 when none can be made.
    int CreateStampFont(CDC* dc, CFont& font, double angle) const;
    // The font's maximum character width and height; each character's cell becomes its own
    // extent (0, 0, cx, cy).
    SIZE MeasureCells(CDC* dc);
    // The number of characters of each line.
    std::vector<WORD> SplitLines() const;
    // The frame's thickness for a seal of W x H.
    double GetFrameThickness(double w, double h) const;
    // The cells for a box of W x H from the characters' extents in the cells; with setBox the
    // box grows by the frame on every side and becomes the text box size.
    void LayoutCells(const std::vector<WORD>& lines, double w, double h, int setBox);
    // Fits a cell holding a character's extent into its slot (x1, y1, x2, y2).
    static void FitCellToSlot(double* cell, const double* slot, bool vertical);
    // Cells for the part's current box.
    void LayoutToBox(CDC* dc);
    // A square box from the text's natural size at the current font size, then the cells; the
    // part's box follows the text box size.
    void LayoutNatural(CDC* dc);
    // The font size (10..9990) at which the characters fill a W x H seal; the record is not
    // changed. An empty text answers the current size.
    WORD GetAutoSize(CDC* dc, double w, double h) const;
    // The inner box of a seal of W x H in which the characters lie (round seals pulled a quarter
    // of the way to the centre).
    DRect GetInnerBox(double w, double h) const;

    // ---- Drawing ------------------------------------------------------------------------------
    // Frame and characters, no effects.
    void DrawStamp(CDC* dc, CTxEditSite* site);
    void DrawCharacters(CDC* dc, const DPoint& centre, double angle, int flags);
    void DrawCharGlyph(CDC* dc, UINT code, int index, const DPoint& centre, double angle,
                       int flags);

    // ---- Fields -------------------------------------------------------------------------------
    const StampRecord& GetRecord() const { return m_record; }
    StampRecord& Record() { return m_record; }
    DPoint GetTextBoxSize() const { return m_textBoxSize; }
    void SetTextBoxSize(const DPoint& size) { m_textBoxSize = size; }
    int GetDragKeyFlags() const { return m_nDragKeys; }

private:
    // Layout of the text as the layout operations do after a change: the font shrinks when it
    // no longer fits the box (so that drawing never has to change the part).
    void ShrinkToFit(CDC* dc);

    DPoint m_textBoxSize;
    StampRecord m_record;
    int m_nDragKeys = 0;
};
