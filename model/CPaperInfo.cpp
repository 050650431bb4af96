// The paper definition record: copying, units, label geometry and the stored form.
#include "CPaperInfo.h"

#include "PaperLimits.h"

#include "graphics/CArchive.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cstdio>

namespace {

// Converts, turns, mirrors, copies and stores the description of one sheet of labels. The layout
// kind picks which of three element lists is in use on a face, and counting, geometry, turning and
// storing all branch on it. Sheet, labels and decorations share one unit, so conversion changes
// them together on both faces. Loading resets the record, reads names, unit and kind, then grows
// the element lists one entry at a time and rejects unusable results last. Copying fills a missing
// back by mirroring the front.
const std::string& GroupTeikei()
{
    static const std::string s = cp932::FromUtf8("定型");
    return s;
}
const std::string& GroupTeikei2()
{
    static const std::string s = cp932::FromUtf8("定形");
    return s;
}

std::string FormatMedia(const CIntList& front, const CIntList& back, int useFront)
{
    // With no back codes the front list serves both faces. The next test covers a record without
    // any codes, where front() would be undefined.
    const CIntList& list = (useFront || back.empty()) ? front : back;
    if (list.empty())
        return std::string();
    char buf[16];
    // Pads to three characters, so code 7 becomes two blanks and a 7; longer codes are not cut.
    // The buffer has room for any 32-bit int with its sign and terminator.
    std::snprintf(buf, sizeof buf, "%3d", list.front());
    return buf;
}

void ScaleDecos(CPaperDecoList& decos, double f)
{
    for (PaperDeco& d : decos) {
        d.x1 *= f;
        d.y1 *= f;
        d.x2 *= f;
        d.y2 *= f;
    }
}

} // namespace

int CPaperLayout::Count(int layoutKind) const
{
    // Any kind other than fixed or free counts decorations. SerializeElement, GrowLayout and
    // ShrinkLayout fall back the same way, and the stored element counts depend on all four
    // agreeing.
    switch (layoutKind) {
    case kPaperLayoutFixed: return int(m_Blocks.size());
    case kPaperLayoutFree: return int(m_Labels.size());
    default: return int(m_Decos.size());
    }
}

void CPaperLayout::Clear()
{
    m_Blocks.clear();
    m_Labels.clear();
    m_Decos.clear();
}

// The group name has the same CP932 bytes that FindStandardPaper compares with, so a new record is
// looked up there without regard to its company name.
CPaperInfo::CPaperInfo() : m_strGroupName(GroupTeikei()), m_strProductName("A4")
{ }

// Gives a blank record, not a newly constructed one: unit 0 means millimetres, whereas the
// constructor leaves tenths of a millimetre and an A4 size.
void CPaperInfo::Reset()
{
    ClearLists();
    m_strGroupName.clear();
    m_strCompanyName.clear();
    m_strProductName.clear();
    m_strSheetUse.clear();
    m_strSheetSurfaces.clear();
    m_strWizardName.clear();
    m_nUnit = 0;
    m_nLayoutKind = 0;
    m_nSizeCode = 0;
    m_nLandscape = 0;
    m_nFifthValue = 999;
    m_dWidth = 0;
    m_dHeight = 0;
}

void CPaperInfo::ClearLists()
{
    m_Front.Clear();
    m_Back.Clear();
    m_EpsonMedia.clear();
    m_CanonMedia.clear();
    m_EpsonMediaBack.clear();
    m_CanonMediaBack.clear();
}

void CPaperInfo::SetLayoutKind(int kind)
{
    // Setting the current kind again must not lose the layouts, hence the early return. On a real
    // change both faces are emptied, since the new kind reads a different list; the media lists
    // stay.
    if (kind == m_nLayoutKind)
        return;
    m_Front.Clear();
    m_Back.Clear();
    m_nLayoutKind = kind;
}

void CPaperInfo::Copy(const CPaperInfo& src)
{
    // Reset below would wipe the source if the record were copied onto itself.
    if (&src == this)
        return;
    Reset();
    m_strGroupName = src.m_strGroupName;
    m_strCompanyName = src.m_strCompanyName;
    m_strProductName = src.m_strProductName;
    m_strSheetUse = src.m_strSheetUse;
    m_strSheetSurfaces = src.m_strSheetSurfaces;
    m_strWizardName = src.m_strWizardName;
    m_nUnit = src.m_nUnit;
    m_nLayoutKind = src.m_nLayoutKind;
    m_nSizeCode = src.m_nSizeCode;
    m_nLandscape = src.m_nLandscape;
    m_nFifthValue = src.m_nFifthValue;
    m_dWidth = src.m_dWidth;
    m_dHeight = src.m_dHeight;
    m_EpsonMedia = src.m_EpsonMedia;
    m_CanonMedia = src.m_CanonMedia;
    m_EpsonMediaBack = src.m_EpsonMediaBack;
    m_CanonMediaBack = src.m_CanonMediaBack;
    m_Front = src.m_Front;
    // Only the list named by the source's kind decides whether it has a back. MakeMirroredBack
    // reads this record's kind, sheet size and front, so those must be assigned by now; it
    // appends, which fits because Reset left the back empty.
    if (src.m_Back.Count(src.m_nLayoutKind) > 0)
        m_Back = src.m_Back;
    else
        MakeMirroredBack(1);
}

// Front order is kept, so when the back starts empty, label i of the back lies behind label i of
// the front. A second call would append a second set.
void CPaperInfo::MakeMirroredBack(int leftRight)
{
    const double W = m_dWidth, H = m_dHeight;
    if (m_nLayoutKind == kPaperLayoutFixed) {
        for (const CPaperFixedBlock& src : m_Front.m_Blocks) {
            CPaperFixedBlock b = src;
            const double w = b.m_dWidth, h = b.m_dHeight;
            if (leftRight) {
                // The distance from the right sheet edge becomes the distance from the left one:
                // on a sheet 2100 wide, a column at 100 with labels 600 wide moves to 2100 - 100 -
                // 600 = 1400. The positions thus run in descending order if they ascended before.
                for (double& x : b.m_HorzPos)
                    x = W - x - w;
                // Decorations mirror within the label, not the sheet. In a label 600 wide, x from
                // 50 to 200 becomes 550 to 400, so x1 may end up greater than x2; for a line this
                // keeps each end attached to its own y.
                for (PaperDeco& d : b.m_Decos) {
                    d.x1 = w - d.x1;
                    d.x2 = w - d.x2;
                }
            } else {
                for (double& y : b.m_VertPos)
                    y = H - y - h;
                for (PaperDeco& d : b.m_Decos) {
                    d.y1 = h - d.y1;
                    d.y2 = h - d.y2;
                }
            }
            m_Back.m_Blocks.push_back(std::move(b));
        }
    } else if (m_nLayoutKind == kPaperLayoutFree) {
        for (const CPaperFreeLabel& src : m_Front.m_Labels) {
            CPaperFreeLabel l = src;
            const double w = l.m_dWidth, h = l.m_dHeight;
            if (leftRight) {
                // The subtraction of w is needed because m_dX is the left edge, and the mirrored
                // right edge becomes the new left one.
                l.m_dX = W - l.m_dX - w;
                for (PaperDeco& d : l.m_Decos) {
                    d.x1 = w - d.x1;
                    d.x2 = w - d.x2;
                }
            } else {
                l.m_dY = H - l.m_dY - h;
                for (PaperDeco& d : l.m_Decos) {
                    d.y1 = h - d.y1;
                    d.y2 = h - d.y2;
                }
            }
            m_Back.m_Labels.push_back(std::move(l));
        }
    }
}

int CPaperInfo::IsSameProduct(const CPaperInfo& other) const
{
    return m_strCompanyName == other.m_strCompanyName && m_strProductName == other.m_strProductName;
}

std::string CPaperInfo::GetEpsonMediaType(int front) const
{
    return FormatMedia(m_EpsonMedia, m_EpsonMediaBack, front);
}

std::string CPaperInfo::GetCanonMediaType(int front) const
{
    return FormatMedia(m_CanonMedia, m_CanonMediaBack, front);
}

void CPaperInfo::ConvertToTenthMm()
{
    // One millimetre is 10 tenths and one inch is 25.4 mm, or 254 tenths. Any other unit returns
    // untouched, so converting a second time does not scale again.
    double f;
    if (m_nUnit == 0)
        f = 10.0;
    else if (m_nUnit == 1)
        f = 254.0;
    else
        return;
    m_dWidth *= f;
    m_dHeight *= f;
    // All three lists of both faces are scaled whatever the layout kind, so no list is left behind
    // in the old unit.
    for (CPaperLayout* layout : {&m_Front, &m_Back}) {
        for (CPaperFixedBlock& b : layout->m_Blocks) {
            b.m_dWidth *= f;
            b.m_dHeight *= f;
            b.m_dCDCaliber *= f;
            for (double& x : b.m_HorzPos)
                x *= f;
            for (double& y : b.m_VertPos)
                y *= f;
            ScaleDecos(b.m_Decos, f);
        }
        for (CPaperFreeLabel& l : layout->m_Labels) {
            l.m_dWidth *= f;
            l.m_dHeight *= f;
            l.m_dCDCaliber *= f;
            l.m_dX *= f;
            l.m_dY *= f;
            ScaleDecos(l.m_Decos, f);
        }
        ScaleDecos(layout->m_Decos, f);
    }
    // Unknown kinds were already handled as decoration layouts, so storing 0 does not change which
    // list is used. Records that were in tenths from the start return earlier and keep their kind.
    if (m_nLayoutKind != kPaperLayoutFixed && m_nLayoutKind != kPaperLayoutFree)
        m_nLayoutKind = 0;
    m_nUnit = 2;
}

// ---- geometry -------------------------------------------------------------------------------

int CPaperInfo::GetLabelCount(int* pColumns, int* pRows) const
{
    // Blocks count as if side by side: a block of 2 columns by 5 rows and one of 3 by 4 give 10 +
    // 12 = 22 labels, 5 columns and 5 rows. Columns times rows is therefore not the label count in
    // general.
    int count = 0, columns = 0, rows = 0;
    if (m_nLayoutKind == kPaperLayoutFixed) {
        for (const CPaperFixedBlock& b : m_Front.m_Blocks) {
            count += b.LabelCount();
            columns += int(b.m_HorzPos.size());
            rows = std::max(rows, int(b.m_VertPos.size()));
        }
    } else if (m_nLayoutKind == kPaperLayoutFree) {
        count = int(m_Front.m_Labels.size());
        rows = count;
    } else {
        count = columns = rows = 1;
    }
    // The row count is delivered only together with the column count; pRows alone is left
    // unwritten.
    if (pColumns) {
        *pColumns = columns;
        if (pRows)
            *pRows = rows;
    }
    // A sheet without labels (a fixed layout without blocks, a free layout without labels)
    // still counts one label: callers size per-label tables by the count, walk sheets by it and
    // divide by it. Such a label has no rectangle (GetLabelRect fails), so nothing is drawn.
    return std::max(count, 1);
}

int CPaperInfo::GetLabelRect(int index, DRect& rect, int* pShape, int front) const
{
    if (index < 0)
        return 0;
    const CPaperLayout& layout = Layout(front);
    if (m_nLayoutKind == kPaperLayoutFixed) {
        for (const CPaperFixedBlock& b : layout.m_Blocks) {
            // The index is reduced by each block passed until it falls inside one. An empty block
            // has n = 0, so it is skipped here and the division by its column count below never
            // sees zero.
            const int n = b.LabelCount();
            if (index >= n) {
                index -= n;
                continue;
            }
            const int columns = int(b.m_HorzPos.size());
            // Row by row numbering: in a block of 3 columns, index 7 is column 7 % 3 = 1 and row 7
            // / 3 = 2.
            const double x = b.m_HorzPos[std::size_t(index % columns)];
            const double y = b.m_VertPos[std::size_t(index / columns)];
            rect = DRect{x, y, x + b.m_dWidth, y + b.m_dHeight};
            if (pShape)
                *pShape = b.m_nShape;
            return 1;
        }
        return 0;
    }
    if (m_nLayoutKind == kPaperLayoutFree) {
        if (index >= int(layout.m_Labels.size()))
            return 0;
        const CPaperFreeLabel& l = layout.m_Labels[std::size_t(index)];
        rect = DRect{l.m_dX, l.m_dY, l.m_dX + l.m_dWidth, l.m_dY + l.m_dHeight};
        if (pShape)
            *pShape = l.m_nShape;
        return 1;
    }
    // Without labels of its own the layout yields no rectangle, although GetLabelCount answers 1;
    // callers have to check the result.
    return 0;
}

void CPaperInfo::SwapSizeSides(double& a, double& b)
{
    std::swap(a, b);
}

void CPaperInfo::RotatePoint90(double& x, double& y, double w, double h, double W, double H,
                               int direction)
{
    // Both results need the old coordinates, so they are saved before x is overwritten. With y
    // growing downwards, a nonzero direction turns counterclockwise and 0 clockwise. On a 2100 x
    // 2970 sheet a 600 x 400 label at (100, 200) goes to (200, 1400) or (2370, 100).
    const double ox = x, oy = y;
    if (direction) {
        x = oy;
        y = W - (ox + w);
    } else {
        x = H - (oy + h);
        y = ox;
    }
}

void CPaperInfo::RotateDeco90(PaperDeco& d, double a, double b, int direction)
{
    // Here a and b are the width and height of the enclosing label or sheet before the turn. Each
    // end point is mapped separately, so a line keeps its direction, but x1 or y1 may become the
    // larger value of its pair.
    const PaperDeco o = d;
    if (direction) {
        d.x1 = o.y1;
        d.y1 = a - o.x1;
        d.x2 = o.y2;
        d.y2 = a - o.x2;
    } else {
        d.x1 = b - o.y1;
        d.y1 = o.x1;
        d.x2 = b - o.y2;
        d.y2 = o.x2;
    }
}

// Turns the sheet size and both faces, while the size code, the landscape flag and the media lists
// stay as they are.
void CPaperInfo::Rotate90(int direction)
{
    // The formulas below need the sheet size from before the swap.
    const double W = m_dWidth, H = m_dHeight;
    SwapSizeSides(m_dWidth, m_dHeight);
    for (CPaperLayout* layout : {&m_Front, &m_Back}) {
        if (m_nLayoutKind == kPaperLayoutFixed) {
            for (CPaperFixedBlock& b : layout->m_Blocks) {
                const double w = b.m_dWidth, h = b.m_dHeight;
                SwapSizeSides(b.m_dWidth, b.m_dHeight);
                // Old rows become columns and old columns become rows, each list keeping its
                // order, so labels are renumbered: in a grid of 2 columns and 3 rows, index 2 (row
                // 1, column 0) becomes index 1 (row 0, column 1).
                CDoubleList columns, rows;
                if (direction) {
                    columns = b.m_VertPos;
                    for (double x : b.m_HorzPos)
                        rows.push_back(W - (x + w));
                } else {
                    for (double y : b.m_VertPos)
                        columns.push_back(H - (y + h));
                    rows = b.m_HorzPos;
                }
                b.m_HorzPos = std::move(columns);
                b.m_VertPos = std::move(rows);
                for (PaperDeco& d : b.m_Decos)
                    RotateDeco90(d, w, h, direction);
            }
        } else if (m_nLayoutKind == kPaperLayoutFree) {
            for (CPaperFreeLabel& l : layout->m_Labels) {
                const double w = l.m_dWidth, h = l.m_dHeight;
                // The corner is computed from the unturned w and h, which also serve the
                // decorations after the label's own sides are swapped.
                RotatePoint90(l.m_dX, l.m_dY, w, h, W, H, direction);
                SwapSizeSides(l.m_dWidth, l.m_dHeight);
                for (PaperDeco& d : l.m_Decos)
                    RotateDeco90(d, w, h, direction);
            }
        } else {
            // Decorations of a layout without labels lie in sheet coordinates, so they turn within
            // the whole sheet.
            for (PaperDeco& d : layout->m_Decos)
                RotateDeco90(d, W, H, direction);
        }
    }
}

// ---- stored form ----------------------------------------------------------------------------

void CIntList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(size()));
        for (int v : *this)
            ar << LONG(v);
    } else {
        // Loading replaces the contents. Values are appended as they arrive instead of reserving
        // room for a count that may be damaged.
        clear();
        const DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i) {
            LONG v;
            ar >> v;
            push_back(v);
        }
    }
}

void CDoubleList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(size()));
        for (double v : *this)
            ar << v;
    } else {
        clear();
        const DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i) {
            double v;
            ar >> v;
            push_back(v);
        }
    }
}

void CPaperDecoList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(DWORD(size()));
        for (PaperDeco& d : *this)
            CPaperInfo::SerializeDeco(ar, d);
    } else {
        clear();
        const DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i)
            CPaperInfo::SerializeDeco(ar, NewNode());
    }
}

void CPaperInfo::SerializeDeco(CArchive& ar, PaperDeco& d)
{
    if (ar.IsStoring()) {
        // The zero DWORD after the kind is part of the stored layout; loading reads and drops it
        // so that the four doubles stay in step.
        ar << LONG(d.kind) << DWORD(0);
        ar << d.x1 << d.y1 << d.x2 << d.y2;
    } else {
        LONG kind;
        DWORD padding;
        ar >> kind >> padding;
        d.kind = kind;
        ar >> d.x1 >> d.y1 >> d.x2 >> d.y2;
    }
}

void CPaperInfo::SerializeFixedBlock(CArchive& ar, CPaperFixedBlock& b, WORD version)
{
    if (ar.IsStoring()) {
        // Writing ignores the version argument because the caller always stores the newest form,
        // which includes the reserved value and the calibre.
        ar << DWORD(b.m_nShape) << b.m_dWidth << b.m_dHeight;
        ar << DWORD(b.m_nReserved) << b.m_dCDCaliber;
    } else {
        DWORD shape;
        ar >> shape >> b.m_dWidth >> b.m_dHeight;
        b.m_nShape = int(shape);
        // Records up to 0x300 lack these two fields. Reading them anyway would take the position
        // lists for them, so the defaults of a new block are set instead.
        if (version > 0x300) {
            DWORD reserved;
            ar >> reserved >> b.m_dCDCaliber;
            b.m_nReserved = int(reserved);
        } else {
            b.m_nReserved = 999;
            b.m_dCDCaliber = 0;
        }
    }
    b.m_HorzPos.Serialize(ar);
    b.m_VertPos.Serialize(ar);
    b.m_Decos.Serialize(ar);
}

void CPaperInfo::SerializeFreeLabel(CArchive& ar, CPaperFreeLabel& l, WORD version)
{
    if (ar.IsStoring()) {
        ar << DWORD(l.m_nShape) << l.m_dWidth << l.m_dHeight;
        ar << DWORD(l.m_nReserved) << l.m_dCDCaliber;
        ar << l.m_dX << l.m_dY;
    } else {
        DWORD shape;
        ar >> shape >> l.m_dWidth >> l.m_dHeight;
        l.m_nShape = int(shape);
        if (version > 0x300) {
            DWORD reserved;
            ar >> reserved >> l.m_dCDCaliber;
            l.m_nReserved = int(reserved);
        } else {
            l.m_nReserved = 999;
            l.m_dCDCaliber = 0;
        }
        // The position follows the version-dependent fields, for old and new records alike.
        ar >> l.m_dX >> l.m_dY;
    }
    l.m_Decos.Serialize(ar);
}

namespace {

// One element of a layout in the form of the layout kind.
void SerializeElement(CPaperInfo& paper, CArchive& ar, CPaperLayout& layout, std::size_t i,
                      WORD version)
{
    // Element i must already exist, so loading calls GrowLayout first, and the paper's kind must
    // have been read before any element.
    switch (paper.m_nLayoutKind) {
    case kPaperLayoutFixed: paper.SerializeFixedBlock(ar, layout.m_Blocks[i], version); break;
    case kPaperLayoutFree: paper.SerializeFreeLabel(ar, layout.m_Labels[i], version); break;
    default: {
        PaperDeco& d = layout.m_Decos[i];
        if (ar.IsStoring()) {
            // A decoration that is itself a layout element takes 36 bytes, without the padding
            // DWORD that SerializeDeco writes, so the two forms cannot be exchanged.
            ar << DWORD(d.kind) << d.x1 << d.y1 << d.x2 << d.y2;
        } else {
            DWORD kind;
            ar >> kind >> d.x1 >> d.y1 >> d.x2 >> d.y2;
            d.kind = int(kind);
        }
        break;
    }
    }
}

void GrowLayout(CPaperLayout& layout, int kind)
{
    if (kind == kPaperLayoutFixed)
        layout.m_Blocks.emplace_back();
    else if (kind == kPaperLayoutFree)
        layout.m_Labels.emplace_back();
    else
        layout.m_Decos.emplace_back();
}

void ShrinkLayout(CPaperLayout& layout, int kind)
{
    // Undoes one GrowLayout of the same kind; the list must not be empty.
    if (kind == kPaperLayoutFixed)
        layout.m_Blocks.pop_back();
    else if (kind == kPaperLayoutFree)
        layout.m_Labels.pop_back();
    else
        layout.m_Decos.pop_back();
}

} // namespace

void CPaperInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The field order from here on has to match the reading half below, which also knows the
        // older forms.
        const WORD version = 0x502;
        ar << version;
        ar.WriteString(m_strGroupName);
        ar.WriteString(m_strCompanyName);
        ar.WriteString(m_strProductName);
        ar.WriteString(m_strSheetUse);
        ar.WriteString(m_strSheetSurfaces);
        ar.WriteString(m_strWizardName);
        ar << DWORD(m_nUnit) << DWORD(m_nLayoutKind) << DWORD(m_nSizeCode) << DWORD(m_nLandscape)
           << DWORD(m_nFifthValue);
        ar << m_dWidth << m_dHeight;
        m_EpsonMedia.Serialize(ar);
        m_CanonMedia.Serialize(ar);
        m_EpsonMediaBack.Serialize(ar);
        m_CanonMediaBack.Serialize(ar);
        // Only the list of the current kind is stored; entries left in the other lists are not
        // written. These counts are plain DWORDs, unlike the archive counts of the nested lists.
        const int n = m_Front.Count(m_nLayoutKind);
        ar << DWORD(n);
        for (int i = 0; i < n; ++i)
            SerializeElement(*this, ar, m_Front, std::size_t(i), version);
        const int m = m_Back.Count(m_nLayoutKind);
        ar << DWORD(m);
        for (int i = 0; i < m; ++i)
            SerializeElement(*this, ar, m_Back, std::size_t(i), version);
        return;
    }

    // Besides dropping old elements, this supplies the values for fields that older records lack:
    // an empty wizard name, fifth value 999 and empty media lists.
    Reset();
    WORD version;
    ar >> version;
    ar >> m_strGroupName;
    ar >> m_strCompanyName;
    ar >> m_strProductName;
    ar >> m_strSheetUse;
    ar >> m_strSheetSurfaces;
    if (version > 0x300)
        ar >> m_strWizardName;
    DWORD unit, kind, sizeCode, landscape;
    ar >> unit >> kind >> sizeCode >> landscape;
    m_nUnit = int(unit);
    m_nLayoutKind = int(kind);
    m_nSizeCode = int(sizeCode);
    m_nLandscape = int(landscape);
    if (version > 0x300) {
        DWORD fifth;
        ar >> fifth;
        m_nFifthValue = int(fifth);
    }
    ar >> m_dWidth >> m_dHeight;
    // The thresholds differ: a 0x501 record has a back layout but no media lists, and a 0x300
    // record has neither.
    if (version >= 0x502) {
        m_EpsonMedia.Serialize(ar);
        m_CanonMedia.Serialize(ar);
        m_EpsonMediaBack.Serialize(ar);
        m_CanonMediaBack.Serialize(ar);
    }
    // Elements are added one by one as they are read, so that a damaged count ends in an
    // archive error at the end of the data rather than in a huge allocation.
    DWORD n;
    ar >> n;
    for (DWORD i = 0; i < n; ++i) {
        GrowLayout(m_Front, m_nLayoutKind);
        SerializeElement(*this, ar, m_Front, std::size_t(i), version);
    }
    if (version >= 0x501) {
        DWORD m;
        ar >> m;
        for (DWORD i = 0; i < m; ++i) {
            GrowLayout(m_Back, m_nLayoutKind);
            // The index is the last element, not i, because discarded elements leave the list.
            // With 2 front and 4 back elements, the last one has i = 3 but sits at index 2. It is
            // still read in full to keep the archive in step with what follows.
            SerializeElement(*this, ar, m_Back, std::size_t(m_Back.Count(m_nLayoutKind) - 1),
                             version);
            // Back elements beyond the number of front elements are read and discarded.
            if (i >= n)
                ShrinkLayout(m_Back, m_nLayoutKind);
        }
    }
    m_wVersion = 0x502;
    // A sheet of too many labels or of numbers beyond any sheet is a damaged record.
    if (HasTooManyLabels(*this) || !HasUsableNumbers(*this))
        ar.ThrowError(CArchiveException::genericError);
}

int FindStandardPaper(const CPaperInfo& paper, const CPaperInfoList& list)
{
    // For these two groups the company name is ignored. The group names must still be equal, so a
    // record of one spelling does not match one of the other.
    const bool anyMaker =
        paper.m_strGroupName == GroupTeikei() || paper.m_strGroupName == GroupTeikei2();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Entries are dereferenced unchecked, so the list must hold no null pointers.
        const CPaperInfo& p = *list[i];
        if (p.m_strGroupName == paper.m_strGroupName &&
            p.m_strProductName == paper.m_strProductName &&
            (anyMaker || p.m_strCompanyName == paper.m_strCompanyName))
            return int(i);
    }
    return -1;
}
