// The text part: a rectangle part holding a styled code page 932 text of several lines, written
// horizontally (lines run left to right and stack downwards) or vertically (columns run top to
// bottom and stack from right to left), stored together with its finished layout.
//
// At rest the text lives in the compact block (counts, text, style indexes, style records, line
// records, advances, positions); an operation on the text expands it into a TextEditBuffer and
// compacts it again at its end.
//
// Stored form after the rectangle record: DWORD reserved, double layout scale, the header, the
// text gradient, the shadow gradient (one old 104-byte gradient in documents up to version
// 0x400), WORD n, s, l and the rest of the block (three zero WORDs without a block), then DWORD
// reserved from schema 2 on. A stored block is checked before it is kept: counts beyond the
// capacities, style indexes beyond the records, line records that do not tile the text and
// split characters make the text empty; a block longer than the stream is an archive error.
//
// The layout engine (line breaking with the Japanese rules, alignment, spacing, fitting) works
// on the expanded text: see CTxTextPartsLayout.cpp.
#pragma once

#include "TextRecords.h"

#include "model/CTxRectParts.h"

#include <memory>
#include <vector>

class CDC;
class CFont;
struct PaintStyle;
class CTextMeasure;
struct TEXTMETRIC;

// What the canvas passes to InitFromDefaults: the label's area and the document's text defaults.
struct TextDefaults {
    const double* area = nullptr; // left, top, right, bottom
    const TextPartsHeader* header = nullptr;
    const TextGradientRecord* textGradient = nullptr;
    const TextStyleRecord* caretStyle = nullptr;
    const TextGradientRecord* shadowGradient = nullptr;
};

class CTxTextParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxTextParts)

public:
    CTxTextParts();
    CTxTextParts(const CTxTextParts& other);
    ~CTxTextParts() override;

    // ---- The part interface -------------------------------------------------------------------
    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                         const DPoint& start) override;
    int BeginInPlaceEdit(CTxPage* page, CTxEditSite* site) override;
    int EditAfterCreate() override { return 1; }
    int IsEmpty() override;
    int CanRestoreAspectRatio() override;
    int SelectAfterCreate() override { return 0; }
    void Invalidate(CTxEditSite* site, int erase) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetOutlineBounds(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;
    // The first operation after SetAttribute: the defaults of a new part (null: nothing).
    virtual void InitFromDefaults(int unused, CTxEditSite* site, const TextDefaults* defaults);

    // ---- Text and its records ---------------------------------------------------------------
    // Compact and expanded forms. Expand answers 1 when it made the buffer (the caller then
    // compacts), 0 when one exists already or it could not be made.
    int Expand();
    int Compact();
    // Drops the buffer without compacting (previews).
    void DiscardBuffer() { m_pBuffer.reset(); }
    TextEditBuffer* GetBuffer() { return m_pBuffer.get(); }
    bool HasBlock() const { return m_bHasBlock; }
    const std::vector<BYTE>& GetBlock() const { return m_block; }

    // Replaces the text (expanded or not): bytes, one style index per byte and the styles. The
    // layout is not run; the text becomes one line per paragraph. False when it does not fit
    // the capacities or an index is out of range.
    bool SetText(const std::string& text, const std::vector<BYTE>& styleIndexes,
                 const std::vector<TextStyleRecord>& styles);
    // The text bytes (compact or expanded).
    std::string GetText();

    TextPartsHeader& Header() { return m_header; }
    TextGradientRecord& TextGradient() { return m_textGradient; }
    TextGradientRecord& ShadowGradient() { return m_shadowGradient; }
    TextStyleRecord& CaretStyle() { return m_caretStyle; }
    double GetLayoutScale() const { return m_dScale; }
    void SetLayoutScale(double scale) { m_dScale = scale; }
    DWORD m_dwReserved1 = 0;
    DWORD m_dwReserved2 = 0;

    // ---- Geometry -----------------------------------------------------------------------------
    void PlaceNewBox(const DRect& area);
    // Handle drag on the box: answers the factors |fx|, |fy|.
    void ResizeByHandle(int handle, double dx, double dy, double& fx, double& fy);
    int ToggleMirrorHorizontal();
    int ToggleMirrorVertical();
    // ---- Scaling (CTxTextPartsScale.cpp): the character sizes follow a scaled box ----------------
    // dc measures (null: the screen); the text is expanded by the caller or here.
    void ScaleText(CDC* dc, double fx, double fy);
    void FitLineCount(CDC* dc, double factor);
    void ScaleTextAxes(CDC* dc, double fx, double fy);
    void ScaleStyleSizes(double factor);
    void ScaleStyleWidths(CDC* dc, double factor);
    void ScaleStyleHeights(CDC* dc, double factor);
    // metric 0: along screen x, 1: along screen y.
    int FindSizeForMetric(CDC* dc, TextStyleRecord& style, double target, int metric);
    // The style's font metric along screen x (0) or y (1), 0 when it cannot be measured.
    double StyleMetric(CDC* dc, const TextStyleRecord& style, int metric);

    // ---- Attribute changes of the whole text (CTxTextPartsAttributes.cpp) -------------------
    // kind 1 face (value: const char*), 2 size (value: const int*), 3 flags (value: const int[4]
    // values, extra: const int[4] mask: bold, italic, underline, shadow), 4 fill colour (value:
    // const COLORREF*), 5 line alignment and 6 direction (value: const int*). Answers 1 when the
    // text changed; *outCode 1, or 101 when the style table was full.
    int ChangeTextAttributes(CDC* dc, int kind, const void* value, const void* extra, int* outCode);
    struct StyleChange {
        int id;
        const void* value;
    };
    // Applies the list to one record; answers 1 when it changed, *layout when a layout field did.
    static int ApplyStyleAttributes(TextStyleRecord& style, const StyleChange* list, int count,
                                    bool* layout);
    int ApplyAttributeList(CDC* dc, const StyleChange* list, int count, int* outCode);
    int FindOrAddStyle(const TextStyleRecord& style);
    void CompactStyles();
    int ApplyHeader(CDC* dc, const TextPartsHeader& header);

    // ---- Drawing (CTxTextPartsDraw.cpp) ----------------------------------------------------------
    // Whether a character of the style is drawn as a glyph path.
    static bool NeedsOutlinePath(const TextStyleRecord& style, bool shadow, bool fillAllowed,
                                 int mirror);
    // Moves the point across the line (alignment c of the header) for a line of thickness
    // lineThickness and a character of thickness h.
    static void PlaceCharInLine(bool pathMode, const TextPartsHeader& header, double lineThickness,
                                double h, double& x, double& y, const TEXTMETRIC& metrics);
    static PaintStyle GradientToPaintStyle(const TextGradientRecord& record, bool printer);
    static void AdjustGradientForTransform(TextGradientRecord& record, double angleDegrees,
                                           int mirror);

    // ---- Layout engine (CTxTextPartsLayout.cpp) ------------------------------------------------
    // Fonts and measures. angle in radians.
    static double SizeToUnits(double layoutScale, int unit, double size);
    // Creates the font of a style; false (font left empty) when the face is not installed.
    bool CreateStyleFont(CDC* dc, CFont& font, const TextStyleRecord& style, double angle);
    static bool CreateStyleFont(CDC* dc, CFont& font, const TextStyleRecord& style, double angle,
                                double layoutScale, bool vertical);
    bool MeasureStyle(CDC* dc, const TextStyleRecord& style, TEXTMETRIC* metrics);
    double StyleThickness(const TextStyleRecord& style) const;
    void ComputeAdvances(CTextMeasure& measure);
    void ComputeAdvances(CDC* dc);
    double AvailableLength(int along);
    int BreakLine(int line);
    int CheckKinsoku(int line, UINT previousCode, UINT currentCode, int bytesThrough);
    // Length of the first bytes of a line with every gap squeezed (letter spacing ignored).
    double SqueezedLength(int line, int bytes) const;
    // Bytes a line keeps when it was squeezed through its first keep bytes (the squeezed
    // character starting at squeezedStart): more when closing marks follow and fit squeezed,
    // fewer when they do not (the last character that may begin a line goes down with them).
    int SqueezeKeep(int line, int keep, int squeezedStart);
    void JustifyLine(int line, int bytes, int* count, double* extent, int* next);
    double PositionLine(int line);
    int CountLineChars(int line) const;
    int AlignLine(int line);
    double LineThickness(int line) const;
    int StyleOfPreviousChar(int line, int offset) const;
    int StackLines(int first);
    // 1, or 0 when the line limit was reached (the text is kept: the last line holds the rest).
    int Relayout(int first);
    int FitAcross(int exact);
    void FitAlong();
    int EnsureMinLength();
    int RewrapToBox();
    int RelayoutAfterChange(CTextMeasure& measure);
    int RelayoutAfterChange(CDC* dc);
    void SetBox(const DRect& box);
    DRect GetBox() const { return GetRect(); }

    // Checks an expanded or stored text: counts within the capacities, style indexes below s,
    // lines tiling 0..n with no split character, line feeds only at line ends.
    static bool IsConsistent(const TextEditBuffer& buffer);

private:
    struct DrawContext;
    void DrawLayers(CDC* dc, DrawContext& c);
    void DrawCharsPass(CDC* dc, DrawContext& c, bool fillAllowed, bool shadow);
    void DrawGlyphPath(CDC* dc, DrawContext& c, UINT code, double x, double y,
                       const TextStyleRecord& style, DRect* bounds);
    int DrawGradientPass(CDC* dc, DrawContext& c, bool shadow);
    void DrawUnderlines(CDC* dc, DrawContext& c, int line, double reference);
    void FillUnderlineRun(CDC* dc, DrawContext& c, const DRect& run, COLORREF color);

    bool IsHorizontal() const { return m_header.IsHorizontal(); }
    // Character starting at byte k of the expanded text, not past end: its code and bytes.
    int CharAt(int k, int end, UINT* code) const;
    void ResetEditingState();
    void SerializeBlock(CArchive& ar);

    // Layout units per inch of the canvas, where new parts are laid out.
    static constexpr double kCanvasUnitsPerInch = 254.0;

    double m_dScale = kCanvasUnitsPerInch;
    TextPartsHeader m_header;
    TextGradientRecord m_textGradient;
    TextGradientRecord m_shadowGradient;
    std::vector<BYTE> m_block; // the compact TextBlock when m_bHasBlock
    bool m_bHasBlock = false;
    std::unique_ptr<TextEditBuffer> m_pBuffer;
    TextStyleRecord m_caretStyle;
    int m_nCurrentStyle = -1;
    int m_bEditing = 0;
    int m_bCreatedFromDefaults = 0;
    int m_bSuppress = 0;
    int m_nDragKeys = 0;
    int m_nSavedHandle = -1;
    int m_bPrintInvert = 0;
    bool m_bLineLimitHit = false;
    DPoint m_previewBackup[4];
};
