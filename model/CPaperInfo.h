// A paper definition: one kind of label stock with its names, sheet size and unit, the printer
// media types that suit it, and where the labels lie on the front and the back of the sheet.
// The document keeps one for the paper it prints on; the paper dialogs keep lists read from the
// paper definition files (text .VLI, binary .VLB twins: see CPaperDefFile).
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;
class CBrush;
class CDC;

// Shape kinds of labels and decorations.
enum PaperShapeKind : int {
    kPaperShapeRect = 0,
    kPaperShapeEllipse = 1,
    kPaperShapeLine = 2,        // from (x1, y1) to (x2, y2)
    kPaperShapeCD = 3,          // an ellipse whose CD calibre gives the centre hole
    kPaperShapeTrimmedRect = 4, // the rectangle trimmed by the circle over its larger side
};

// Layout kinds of a record.
enum PaperLayoutKind : int {
    kPaperLayoutNone = 0,  // the whole sheet is one label; the layouts hold decorations
    kPaperLayoutFixed = 1, // grids of equal labels
    kPaperLayoutFree = 2,  // labels placed one by one
};

// Media codes of a printer maker. Stored as the archive count and the int32 values.
class CIntList : public std::vector<int> {
public:
    using std::vector<int>::vector;
    void Serialize(CArchive& ar);
};

// Column or row positions. Stored as the archive count and the doubles.
class CDoubleList : public std::vector<double> {
public:
    using std::vector<double>::vector;
    void Serialize(CArchive& ar);
    double& NewNode() { return emplace_back(0.0); } // a new position at the tail, 0
};

// A decoration drawn on a label (label coordinates), or an element of a layout without labels
// of its own (sheet coordinates).
struct PaperDeco {
    int kind = 0; // a PaperShapeKind
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const PaperDeco&, const PaperDeco&) = default;
};

// Decorations. Each is stored in 40 bytes: int32 kind, 4 zero bytes, x1, y1, x2, y2.
class CPaperDecoList : public std::vector<PaperDeco> {
public:
    using std::vector<PaperDeco>::vector;
    void Serialize(CArchive& ar);
    PaperDeco& NewNode() { return emplace_back(); } // a new decoration at the tail, all 0
};

// A grid of equal labels: every pair (row, column).
struct CPaperFixedBlock {
    int m_nShape = kPaperShapeRect;
    double m_dWidth = 0, m_dHeight = 0; // of one label
    int m_nReserved = 999;
    double m_dCDCaliber = 0; // diameter of a CD label's centre hole, 0 none
    CDoubleList m_HorzPos;   // x of the left edge of each column (sheet coordinates)
    CDoubleList m_VertPos;   // y of the top edge of each row
    CPaperDecoList m_Decos;  // in label coordinates
    int LabelCount() const { return int(m_HorzPos.size() * m_VertPos.size()); }
    void CopyFrom(const CPaperFixedBlock& src) { *this = src; }
};

// One label placed freely.
struct CPaperFreeLabel {
    int m_nShape = kPaperShapeRect;
    double m_dWidth = 0, m_dHeight = 0;
    int m_nReserved = 999;
    double m_dCDCaliber = 0;
    double m_dX = 0, m_dY = 0; // top-left corner (sheet coordinates)
    CPaperDecoList m_Decos;    // in label coordinates
    void CopyFrom(const CPaperFreeLabel& src) { *this = src; }
};

// The elements of one face. Only the list that the record's layout kind names is used:
// blocks for fixed layouts, labels for free layouts, decorations for the others.
struct CPaperLayout {
    std::vector<CPaperFixedBlock> m_Blocks;
    std::vector<CPaperFreeLabel> m_Labels;
    CPaperDecoList m_Decos;
    // Number of elements of the given layout kind.
    int Count(int layoutKind) const;
    void Clear();
};

class CPaperInfo;
using CPaperInfoList = std::vector<std::unique_ptr<CPaperInfo>>;

class CPaperInfo {
public:
    CPaperInfo();

    WORD m_wVersion = 0x502;
    std::string m_strGroupName; // CP932; new records "定型"
    std::string m_strCompanyName;
    std::string m_strProductName; // new records "A4"
    std::string m_strSheetUse;
    std::string m_strSheetSurfaces;
    std::string m_strWizardName;
    int m_nUnit = 2; // 0 mm, 1 inch, 2 tenths of a millimetre
    int m_nLayoutKind = kPaperLayoutNone;
    int m_nSizeCode =
        2; // 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 葉書, 7 往復葉書, 8 A2, 9 letter, 10 legal, else free
    int m_nLandscape = 0; // nonzero: used turned a quarter by default
    int m_nFifthValue = 999;
    double m_dWidth = 2100, m_dHeight = 2970;    // in the record's unit
    CIntList m_EpsonMedia, m_CanonMedia;         // front
    CIntList m_EpsonMediaBack, m_CanonMediaBack; // back
    CPaperLayout m_Front, m_Back;

    // Empties layouts, media lists and names; unit, kind, size code and landscape 0, fifth value
    // 999, size 0. The version stays.
    void Reset();
    // Deletes every front and back element and empties the media lists.
    void ClearLists();
    // Changes the layout kind; the layouts are emptied first when it differs.
    void SetLayoutKind(int kind);
    // Copies src (not its version); a source without a back layout gets a back mirrored left-right.
    void Copy(const CPaperInfo& src);
    // Appends to the back layout a mirrored copy of every front element (left-right when the
    // flag is nonzero, else top-bottom). Layouts without labels of their own get no back.
    void MakeMirroredBack(int leftRight);
    // 1 when company and product names are byte-equal.
    int IsSameProduct(const CPaperInfo& other) const;
    // The first media code of the front (front nonzero) or back list as "%3d"; an empty back list
    // falls back to the front; an empty list gives "".
    std::string GetEpsonMediaType(int front) const;
    std::string GetCanonMediaType(int front) const;
    // A record kept in millimetres or inches becomes one in tenths of a millimetre.
    void ConvertToTenthMm();

    // The stored form of documents and .VLB files. Reading resets the record first and leaves
    // version 0x502; writing always writes the newest form.
    void Serialize(CArchive& ar);
    void SerializeFixedBlock(CArchive& ar, CPaperFixedBlock& block, WORD version);
    void SerializeFreeLabel(CArchive& ar, CPaperFreeLabel& label, WORD version);
    static void SerializeDeco(CArchive& ar, PaperDeco& deco);

    // Geometry. Labels are numbered block by block, row by row, column by column (fixed
    // layouts) or in list order (free layouts).
    // The number of labels of the front, at least 1 (a sheet without labels counts one label
    // that has no rectangle); when pColumns is given: the total of columns and the largest row
    // count (fixed), 0 and the number of labels (free), 1 and 1 (no labels of their own).
    int GetLabelCount(int* pColumns = nullptr, int* pRows = nullptr) const;
    // 1 and the label's rectangle (sheet coordinates) and shape kind; 0 when there is no such
    // label (outputs untouched).
    int GetLabelRect(int index, DRect& rect, int* pShape = nullptr, int front = 1) const;
    // Turns the whole definition a quarter turn (direction nonzero or 0, see the .cpp).
    void Rotate90(int direction);
    static void SwapSizeSides(double& a, double& b);
    // New top-left corner of a w x h rectangle at (x, y) inside a container of W x H.
    static void RotatePoint90(double& x, double& y, double w, double h, double W, double H,
                              int direction);
    static void RotateDeco90(PaperDeco& deco, double a, double b, int direction);

    // Previews (into a caller's DC). See CPaperInfoPreview.cpp.
    void SetupPreviewDC(CDC* pDC, const RECT& device, const DPoint* pOffset, int upright) const;
    void OffsetOriginToCorner(CDC* pDC) const;
    void DrawSheetPreview(CDC* pDC, const RECT& device, int direct, int direction,
                          const int* pSelected, int front, const std::vector<int>* pHatch,
                          int whiteFill) const;
    void DrawLabel(CDC* pDC, const RECT& device, int direct, int direction, int index) const;
    static void DrawLabelShape(CDC* pDC, const DRect& box, int shape, CBrush* pBrush);

    // Text form (.VLI). ParseDefinition reads one record from lines[pos] on, advancing pos and
    // *pLineCount by every line it consumes; it answers 0 when "END" was met or no line
    // remained, else 1. *pKeep tells whether the record is complete and may be kept.
    int ParseDefinition(const std::vector<std::string>& lines, std::size_t& pos, int* pLineCount,
                        int* pKeep);
    static int ParseMediaTypes(const std::string& value, CIntList& list);
    int ParseFixedLine(const std::string& line);
    int ParseFreeLine(const std::string& line);
    int ParseDecoLine(const std::string& line);
    // Appends the record's text lines (CP932) and answers their number.
    int WriteDefinition(std::vector<std::string>& lines) const;

private:
    const CPaperLayout& Layout(int front) const { return front ? m_Front : m_Back; }
};

// The index of the first record with the same group and product names and, unless the group is
// "定型" or "定形", the same company name; -1 when there is none.
int FindStandardPaper(const CPaperInfo& paper, const CPaperInfoList& list);
