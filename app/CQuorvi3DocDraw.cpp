// The document's sheet drawing and label placement: label cells, clip regions, outlines, the
// drawing of one label's page, the walk over the labels of a sheet, the band rendering of labels
// for the printer, and the header and footer of printed sheets.
#include "CQuorvi3Doc.h"

#include "CQuorvi3App.h"
#include "CSheetRenderer.h"

#include "carddata/CQrCodeDrawer.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CodePartGeometry.h"

#include "graphics/CMaskDib.h"
#include "graphics/CUserException.h"
#include "graphics/StoredNumbers.h"
#include "model/CPersonDataList.h"
#include "model/CTxBackGround.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxEditSite.h"
#include "model/CTxGroupParts.h"
#include "model/CTxOwnedList.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/TransparentImage.h"

#include <QImage>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBleed = 30;                           // 3 mm beyond the label edges
constexpr std::int64_t kBandBytes = 5 * 1024 * 1024; // at most per band bitmap

// The margin is 0 on screen even with bleed switched on, and 0 without options or a DC, so callers
// can pass both on unchecked.
int BleedMargin(const CSheetRenderOptions* options, CDC* dc)
{
    return options && options->bleed && dc && dc->IsPrinting() ? kBleed : 0;
}

// The card record a label shows: the job's pagination, or the records in label order.
int RecordIndexForLabel(const CSheetRenderOptions& options, int sheet, int label, int labels)
{
    // A job's own function takes precedence. Without one, records run on from sheet to sheet: on
    // paper with 10 labels, sheet 2 and label 3 (both counted from 0) show record 2 * 10 + 3 = 23.
    // A label count of 0 is taken as 1.
    if (options.recordIndexForLabel)
        return options.recordIndexForLabel(sheet, label);
    return label < 0 ? -1 : sheet * std::max(labels, 1) + label;
}

void CountLabel(const CSheetRenderOptions& options, CDC* dc, int chosen)
{
    if (options.countLabel)
        options.countLabel(dc, chosen);
}

// Throws the user exception that abandons a paint or a printed page without a message.
[[noreturn]] void Abandon()
{
    throw CUserException();
}

// The band bitmaps of the sheet being printed on this thread (or of every sheet of the job, see
// KeptPrintBands), reused from label to label: a bitmap is taken again once the printer holds
// none of its pixels (it keeps the latest band to find a repeat), so that two of them serve the
// bands of every label.
class BandBitmaps {
public:
    // Instances nest on a thread: the new one becomes current and remembers the one before, which
    // the destructor puts back. They therefore have to be destroyed in reverse order, on the
    // thread that made them.
    BandBitmaps() : m_outer(t_current) { t_current = this; }
    ~BandBitmaps() { t_current = m_outer; }
    BandBitmaps(const BandBitmaps&) = delete;
    BandBitmaps& operator=(const BandBitmaps&) = delete;

    static BandBitmaps* Current() { return t_current; }

    // A bitmap of the size compatible with the screen; its pixels are left as they were.
    CBitmap* Take(CDC* screen, int width, int height)
    {
        // A kept bitmap fits only with exactly the asked size and with no other QImage sharing its
        // pixels. The last band of a label is often lower than the others, so a label can need two
        // sizes.
        for (const auto& bitmap : m_bitmaps) {
            QImage* image = bitmap->Image();
            if (image && image->width() == width && image->height() == height &&
                image->isDetached()) {
                // A fresh cache key: the printer must not take the new pixels for a picture it
                // was sent before.
                image->bits();
                return bitmap.get();
            }
        }
        // With three kept and none fitting, the oldest goes. A pointer from an earlier Take may
        // die here, so callers use it for the band at hand alone; a QImage copied from it keeps
        // its pixels through Qt's sharing.
        if (m_bitmaps.size() >= kKept)
            m_bitmaps.erase(m_bitmaps.begin());
        auto made = std::make_unique<CBitmap>();
        if (!made->CreateCompatibleBitmap(screen, width, height))
            return nullptr;
        m_bitmaps.push_back(std::move(made));
        return m_bitmaps.back().get();
    }

private:
    static constexpr std::size_t kKept = 3;
    // One per thread, so that labels printed on several threads do not draw into each other's
    // bitmaps.
    static thread_local BandBitmaps* t_current;
    BandBitmaps* m_outer;
    std::vector<std::unique_ptr<CBitmap>> m_bitmaps;
};

thread_local BandBitmaps* BandBitmaps::t_current = nullptr;

// Restores a DC's saved state on every way out (the exception of a failed band included).
class SavedDC {
public:
    explicit SavedDC(CDC* dc) : m_dc(dc), m_level(dc->SaveDC()) { }
    ~SavedDC() { m_dc->RestoreDC(m_level); }
    SavedDC(const SavedDC&) = delete;
    SavedDC& operator=(const SavedDC&) = delete;

private:
    CDC* m_dc;
    int m_level;
};

// Fitting a frame's text to its box stores the fitted size, width and spacing in the frame, and
// the next fit starts from them. Each label of a sheet starts again from the values the frames
// had before it, so that no card takes the fit of the card drawn before it: a card prints the
// same whichever cards come before it (on one thread or on several), and printing leaves the
// document's frames as they were.
class KeptFrameFits {
public:
    // Notes the values of the page's frames, those inside groups included, and the destructor
    // writes them back. It holds plain pointers, so the page's parts must outlive it. A null page
    // notes nothing.
    explicit KeptFrameFits(CTxPage* page)
    {
        if (page)
            for (CTxParts* part : page->GetPartsList())
                Keep(part);
    }
    ~KeptFrameFits()
    {
        for (const Kept& k : m_kept) {
            k.frame->m_style.fontSize = k.fontSize;
            k.frame->m_style.widthPercent = k.widthPercent;
            k.frame->m_style.charSpacing = k.charSpacing;
        }
    }
    KeptFrameFits(const KeptFrameFits&) = delete;
    KeptFrameFits& operator=(const KeptFrameFits&) = delete;

private:
    struct Kept {
        CTxFrameParts* frame;
        std::int16_t fontSize;
        double widthPercent;
        std::int16_t charSpacing;
    };

    void Keep(CTxParts* part)
    {
        if (auto* group = dynamic_cast<CTxGroupParts*>(part)) {
            for (CTxParts* member : group->GetMembers())
                Keep(member);
        } else if (auto* frame = dynamic_cast<CTxFrameParts*>(part)) {
            const FrameTextStyle& style = frame->m_style;
            m_kept.push_back({frame, style.fontSize, style.widthPercent, style.charSpacing});
        }
    }

    std::vector<Kept> m_kept;
};

} // namespace

// Making one of these installs its band bitmaps as the current ones of the calling thread.
// DrawSheet then finds them and makes none of its own, which lets the bitmaps live on from sheet
// to sheet. It must end on the thread where it began.
struct CQuorvi3Doc::KeptPrintBands::Bitmaps {
    BandBitmaps kept;
    CTxOwnedList::KeptRenderings renderings;
};

CQuorvi3Doc::KeptPrintBands::KeptPrintBands() : m_bitmaps(std::make_unique<Bitmaps>())
{ }

// Defined here because the unique_ptr needs the full Bitmaps type to delete it, and that type is
// complete in this source alone.
CQuorvi3Doc::KeptPrintBands::~KeptPrintBands() = default;

// ---- Label cells -----------------------------------------------------------------------------------

std::vector<CQuorvi3Doc::LabelCell> CQuorvi3Doc::GetLabelCells(int front) const
{
    // Numbers the labels block by block, then row by row, then by column, with the index running
    // on across blocks. If block 0 has 2 rows of 3 columns, its row 1, column 2 is label 5 and
    // block 1 starts at label 6. DrawSheet depends on a block's labels standing together in this
    // order. Other layout kinds give an empty list.
    std::vector<LabelCell> cells;
    const CPaperLayout& layout = front ? m_paper.m_Front : m_paper.m_Back;
    int index = 0;
    if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        for (std::size_t b = 0; b < layout.m_Blocks.size(); ++b) {
            const CPaperFixedBlock& block = layout.m_Blocks[b];
            for (std::size_t r = 0; r < block.m_VertPos.size(); ++r) {
                for (std::size_t c = 0; c < block.m_HorzPos.size(); ++c) {
                    LabelCell cell;
                    cell.index = index++;
                    cell.block = int(b);
                    cell.row = int(r);
                    cell.column = int(c);
                    cell.x = block.m_HorzPos[c];
                    cell.y = block.m_VertPos[r];
                    cell.w = block.m_dWidth;
                    cell.h = block.m_dHeight;
                    cell.shape = block.m_nShape;
                    cell.caliber = block.m_dCDCaliber;
                    cells.push_back(cell);
                }
            }
        }
    } else if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
        for (std::size_t i = 0; i < layout.m_Labels.size(); ++i) {
            const CPaperFreeLabel& label = layout.m_Labels[i];
            LabelCell cell;
            cell.index = index++;
            cell.freeLabel = int(i);
            cell.x = label.m_dX;
            cell.y = label.m_dY;
            cell.w = label.m_dWidth;
            cell.h = label.m_dHeight;
            cell.shape = label.m_nShape;
            cell.caliber = label.m_dCDCaliber;
            cells.push_back(cell);
        }
    }
    return cells;
}

// Looks the page up in the list of the given side and returns the first cell that shows it. With
// one page per block that is the block's top left label, although the block's other labels show
// the same page. When the page or a cell for it is not found, cell is left untouched.
bool CQuorvi3Doc::FindCellOfPage(CTxPage* page, int front, LabelCell& cell) const
{
    const CTxPageList& pages = front ? m_frontPages : m_backPages;
    const auto it = std::find(pages.begin(), pages.end(), page);
    if (it == pages.end())
        return false;
    const int pageIndex = int(it - pages.begin());
    for (const LabelCell& c : GetLabelCells(front)) {
        const int owner =
            m_paper.m_nLayoutKind == kPaperLayoutFixed && m_bPagePerBlock ? c.block : c.index;
        if (owner == pageIndex) {
            cell = c;
            return true;
        }
    }
    return false;
}

// ---- Placement and clip regions -----------------------------------------------------------------

void CQuorvi3Doc::MoveOriginToLabel(CDC* dc, POINT originBefore, const DRect& sheet, double x,
                                    double y, double w, double h)
{
    // Puts the logical origin at the label's centre, where label drawing expects it. With
    // sheet.left -1050, x 100 and w 900 the centre is 450 + 100 - 1050 = -500, so an origin of 0
    // becomes 500. The move counts from originBefore, not from the DC's present origin, so
    // repeated calls do not add up if the caller passes the same one.
    dc->SetWindowOrg(originBefore.x - int(w / 2 + x + sheet.left),
                     originBefore.y - int(h / 2 + y + sheet.top));
}

// Builds the label's outline in device units, as clip regions need, and expects the DC's origin at
// the label's centre already. The margin widens the outer edge and narrows the hole. Returns 0
// without creating the region for papers without labels and for shapes that have no area of their
// own, such as a line.
int CQuorvi3Doc::CreateLabelRegion(CDC* dc, CRgn& region, int w, int h, int shape, int margin,
                                   int hole) const
{
    const int kind = m_paper.m_nLayoutKind;
    if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)
        return 0;
    if (shape != kPaperShapeRect && shape != kPaperShapeEllipse && shape != kPaperShapeCD &&
        shape != kPaperShapeTrimmedRect)
        return 0;
    // The margin is converted as a size and taken without its sign, since a mapping that flips an
    // axis would give a negative one.
    SIZE m{margin, margin};
    dc->LPtoDP(&m);
    const int mx = std::abs(m.cx), my = std::abs(m.cy);
    // Dividing by -2 and adding the result to the full size keeps odd sizes whole: 91 runs from
    // -45 to 46, which is 91 units, where two halves of 45 would lose one.
    RECT r = dc->LPtoDPNormalized(RECT{w / -2, h / -2, w + w / -2, h + h / -2});
    r.left -= mx;
    r.top -= my;
    r.right += mx;
    r.bottom += my;
    if (shape == kPaperShapeRect) {
        region.CreateRectRgn(r.left, r.top, r.right, r.bottom);
        return 1;
    }
    if (shape == kPaperShapeTrimmedRect) {
        // The shape is what a rectangle and a circle around the same centre have in common, the
        // circle's diameter being the longer side. A 900 by 550 label takes a circle of 900, which
        // rounds off the corners and touches the short sides in the middle.
        const int side = std::max(r.right - r.left, r.bottom - r.top);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        CRgn rect, circle;
        rect.CreateRectRgn(r.left, r.top, r.right, r.bottom);
        circle.CreateEllipticRgn(cx - side / 2, cy - side / 2, cx - side / 2 + side,
                                 cy - side / 2 + side);
        // CombineRgn writes into a region that exists already, hence the empty one made first.
        region.CreateRectRgn(0, 0, 0, 0);
        region.CombineRgn(&rect, &circle, RGN_AND);
    } else {
        region.CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
    }
    if (hole != 0) {
        const int holeEnd = hole + hole / -2;
        RECT c = dc->LPtoDPNormalized(RECT{hole / -2, hole / -2, holeEnd, holeEnd});
        // The bleed also reaches into the hole, so the hole shrinks by the margin on its four
        // sides. If nothing is left of it, the label stays unpierced.
        c.left += mx;
        c.top += my;
        c.right -= mx;
        c.bottom -= my;
        if (c.left < c.right && c.top < c.bottom) {
            CRgn holeRgn, ring;
            holeRgn.CreateEllipticRgn(c.left, c.top, c.right, c.bottom);
            ring.CreateRectRgn(0, 0, 0, 0);
            // Where the hole lies inside the label, exclusive-or takes it out. A separate region
            // receives the result and is then copied back over the label's.
            ring.CombineRgn(&region, &holeRgn, RGN_XOR);
            region.CopyRgn(&ring);
        }
    }
    return 1;
}

// Limits drawing to one label, with its bleed when printing, less the area of the other labels. An
// index of -1 leaves the others out of account, which RenderLabelBands uses because its bitmap
// holds a single label. The DC's origin comes back as it was, but the clip stays set, so callers
// wrap the call in a SavedDC. If no region can be made, the clip is not changed.
void CQuorvi3Doc::ClipToLabel(CDC* dc, const CSheetRenderOptions* options, int index,
                              const LabelCell& cell)
{
    const int margin = BleedMargin(options, dc);
    const DRect sheet = GetLabelRect();
    const POINT origin = dc->GetWindowOrg();
    MoveOriginToLabel(dc, origin, sheet, cell.x, cell.y, cell.w, cell.h);
    CRgn region;
    const int made = CreateLabelRegion(dc, region, int(cell.w), int(cell.h), cell.shape, margin,
                                       int(cell.caliber));
    dc->SetWindowOrg(origin);
    if (!made)
        return;
    // The neighbours matter because a bleeding label reaches past its edges and would otherwise
    // print on them.
    const std::vector<LabelCell> others =
        index >= 0 ? GetLabelCells(options ? options->front : 1) : std::vector<LabelCell>();
    const auto regionOf = [&](const LabelCell& other, CRgn& out) {
        MoveOriginToLabel(dc, origin, sheet, other.x, other.y, other.w, other.h);
        // Neighbours are cut out at their plain size, with neither margin nor hole, so a bleed
        // does not show in a neighbour's hole either.
        const int ok = CreateLabelRegion(dc, out, int(other.w), int(other.h), other.shape, 0, 0);
        dc->SetWindowOrg(origin);
        return ok;
    };
    // Both branches end with the same area. Here the neighbours are taken from the region before
    // it is selected once; for free labels the region is selected first and the neighbours are
    // taken from the DC's clip.
    if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        for (const LabelCell& other : others) {
            if (other.index == index)
                continue;
            CRgn cut;
            if (regionOf(other, cut)) {
                CRgn rest;
                rest.CreateRectRgn(0, 0, 0, 0);
                rest.CombineRgn(&region, &cut, RGN_DIFF);
                region.CopyRgn(&rest);
            }
        }
        dc->SelectClipRgn(&region);
    } else {
        dc->SelectClipRgn(&region);
        for (const LabelCell& other : others) {
            if (other.index == index)
                continue;
            CRgn cut;
            if (regionOf(other, cut))
                dc->ExtSelectClipRgn(&cut, RGN_DIFF);
        }
    }
}

// Clips to the label a page belongs to, without bleed and without regard to neighbours; the origin
// must be at the label's centre. If no block or label is found for the page, a plain rectangle of
// the size from GetLabelSize is used. Returns the shape, whether or not a region could be made.
int CQuorvi3Doc::ClipToPageLabel(CDC* dc, CTxPage* page)
{
    DPoint size = GetLabelSize();
    int shape = kPaperShapeRect;
    double hole = 0;
    if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
        if (const CPaperFixedBlock* block = FindBlockOfPage(page)) {
            size = DPoint{block->m_dWidth, block->m_dHeight};
            shape = block->m_nShape;
            hole = block->m_dCDCaliber;
        }
    } else if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
        if (const CPaperFreeLabel* label = FindFreeLabelOfPage(page)) {
            size = DPoint{label->m_dWidth, label->m_dHeight};
            shape = label->m_nShape;
            hole = label->m_dCDCaliber;
        }
    }
    CRgn region;
    if (CreateLabelRegion(dc, region, int(size.x), int(size.y), shape, 0, int(hole)))
        dc->SelectClipRgn(&region);
    return shape;
}

// ---- Outlines ----------------------------------------------------------------------------------------

void CQuorvi3Doc::StrokeLabelShape(CDC* dc, int left, int top, int right, int bottom, int shape,
                                   int style, CBrush* brush)
{
    // Draws with the pen the caller selected, except for style 3 on round shapes, which get a
    // dotted pen here. Without a brush the shape is left hollow. Pen and brush are put back at the
    // end, the pen before the local one goes out of scope.
    const int w = right - left, h = bottom - top;
    CBrush* oldBrush =
        brush ? dc->SelectObject(brush) : static_cast<CBrush*>(dc->SelectStockObject(HOLLOW_BRUSH));
    CPen dotted;
    CPen* oldPen = nullptr;
    if (style == 3 && shape != kPaperShapeRect && shape != kPaperShapeLine) {
        dotted.CreatePen(PS_DOT, 0, RGB(0, 0, 0));
        oldPen = dc->SelectObject(&dotted);
    }
    switch (shape) {
    case kPaperShapeRect:
        if (style == 3) {
            // Style 3 shows a rectangle by its corners: two strokes from each corner, 20 units
            // long or a third of the side if that is less. A side of 900 gets strokes of 20, a
            // side of 45 gets strokes of 15, so opposite strokes do not meet.
            const int lx = std::min(w / 3, 20), ly = std::min(h / 3, 20);
            const auto stroke = [dc](int x1, int y1, int x2, int y2) {
                dc->MoveTo(x1, y1);
                dc->LineTo(x2, y2);
            };
            stroke(left, top, left + lx, top);
            stroke(left, top, left, top + ly);
            stroke(right, top, right - lx, top);
            stroke(right, top, right, top + ly);
            stroke(left, bottom, left + lx, bottom);
            stroke(left, bottom, left, bottom - ly);
            stroke(right, bottom, right - lx, bottom);
            stroke(right, bottom, right, bottom - ly);
        } else {
            dc->Rectangle(left, top, right, bottom);
        }
        break;
    case kPaperShapeLine:
        dc->MoveTo(left, top);
        dc->LineTo(right, bottom);
        break;
    case kPaperShapeTrimmedRect: {
        const int side = std::max(w, h);
        const int cx = left + w / 2, cy = top + h / 2;
        // The outline is drawn in two passes, each clipped by the other figure: first the circle
        // as far as it lies in the rectangle, then the rectangle's edges as far as they lie in the
        // circle.
        const RECT circle{cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
        {
            SavedDC saved(dc);
            // Clip rectangles leave out their right and bottom edges, so one unit is added to keep
            // the line that runs there.
            dc->IntersectClipRect(left, top, right + 1, bottom + 1);
            dc->Ellipse(&circle);
        }
        {
            SavedDC saved(dc);
            RECT dev = dc->LPtoDPNormalized(circle);
            CRgn round;
            round.CreateEllipticRgn(dev.left, dev.top, dev.right + 1, dev.bottom + 1);
            dc->ExtSelectClipRgn(&round, RGN_AND);
            // The first pass has already filled the shape with the brush. A hollow brush here
            // keeps that fill, and the SavedDC around the pass brings the caller's brush back.
            dc->SelectStockObject(HOLLOW_BRUSH);
            dc->Rectangle(left, top, right, bottom);
        }
        break;
    }
    case kPaperShapeEllipse:
    case kPaperShapeCD: dc->Ellipse(left, top, right, bottom); break;
    default: break;
    }
    if (oldPen)
        dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
}

// Strokes the outline of the page's label around the origin, which must be at the label's centre,
// and then the edge of its hole. Style 0 draws nothing and style 2 is dotted. The marker's size is
// a line width in screen pixels and its sign the colour: 3 is a black line three pixels wide, -3 a
// white one, 0 a hairline.
void CQuorvi3Doc::DrawLabelOutline(CDC* dc, CTxPage* page, const CSheetRenderOptions* options,
                                   int marker, int style, CBrush* brush)
{
    (void)options;
    CPen pen;
    if (style == 2) {
        pen.CreatePen(PS_DOT, 0, RGB(0, 0, 0));
    } else {
        // Pixels are turned into logical units so the mark looks equally wide at any zoom. A
        // printer keeps width 0, which GDI draws one device pixel wide.
        int width = 0;
        const int m = std::abs(marker);
        if (m >= 1 && !dc->IsPrinting()) {
            SIZE s{m, m};
            dc->DPtoLP(&s);
            width = std::abs(s.cx);
        }
        pen.CreatePen(PS_SOLID, width, marker < 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    CPen* oldPen = dc->SelectObject(&pen);
    const int kind = m_paper.m_nLayoutKind;
    if (kind == kPaperLayoutFixed || kind == kPaperLayoutFree) {
        double w = 0, h = 0, c = 0;
        int shape = kPaperShapeRect;
        if (kind == kPaperLayoutFixed) {
            if (const CPaperFixedBlock* block = FindBlockOfPage(page)) {
                w = block->m_dWidth;
                h = block->m_dHeight;
                c = block->m_dCDCaliber;
                shape = block->m_nShape;
            }
        } else if (const CPaperFreeLabel* label = FindFreeLabelOfPage(page)) {
            w = label->m_dWidth;
            h = label->m_dHeight;
            c = label->m_dCDCaliber;
            shape = label->m_nShape;
        }
        // A page without a block or label leaves both sizes at 0, and nothing is drawn for it.
        if (style != 0 && (w != 0 || h != 0)) {
            const int l = int(-w / 2), t = int(-h / 2);
            StrokeLabelShape(dc, l, t, l + int(w), t + int(h), shape, style, brush);
            if (c != 0) {
                // The hole's edge is black and thin whatever the marker says, and it is filled
                // grey only if the label itself is filled.
                CGdiObject* before = dc->SelectStockObject(BLACK_PEN);
                CBrush grey;
                grey.CreateSolidBrush(RGB(192, 192, 192));
                const int hl = int(-c / 2);
                StrokeLabelShape(dc, hl, hl, int(c) + hl, int(c) + hl, kPaperShapeEllipse, 1,
                                 brush ? &grey : nullptr);
                if (before)
                    dc->SelectObject(before);
            }
        }
    } else if (style != 0) {
        const DRect sheet = GetLabelRect();
        StrokeLabelShape(dc, int(sheet.left), int(sheet.top), int(sheet.right), int(sheet.bottom),
                         kPaperShapeRect, style, brush);
    }
    if (oldPen)
        dc->SelectObject(oldPen);
}

// Unlike DrawLabelOutline this takes the label by its index and draws at the rectangle the paper
// gives for it, without moving the origin. Returns 0 for papers without labels or when the paper
// knows no such label on that side.
int CQuorvi3Doc::DrawLabelFrame(CDC* dc, int index, CTxPage* page, CBrush* brush, int side)
{
    (void)page;
    const int kind = m_paper.m_nLayoutKind;
    if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)
        return 0;
    DRect rect;
    int shape = kPaperShapeRect;
    if (!m_paper.GetLabelRect(index, rect, &shape, side))
        return 0;
    StrokeLabelShape(dc, int(rect.left), int(rect.top), int(rect.right), int(rect.bottom), shape, 1,
                     brush);
    return 1;
}

// Decorations are stored from the top left corner while the origin lies at the centre, so half the
// size is taken off: on a label 900 wide, x 0 is drawn at -450 and x 900 at 450. For papers
// without labels they come from the page list of the side being drawn.
void CQuorvi3Doc::DrawDecorations(CDC* dc, const CSheetRenderOptions* options, CTxPage* page,
                                  double w, double h, CBrush* brush)
{
    const CPaperDecoList* decos = nullptr;
    const int kind = m_paper.m_nLayoutKind;
    if (kind == kPaperLayoutFixed) {
        if (const CPaperFixedBlock* block = FindBlockOfPage(page))
            decos = &block->m_Decos;
    } else if (kind == kPaperLayoutFree) {
        if (const CPaperFreeLabel* label = FindFreeLabelOfPage(page))
            decos = &label->m_Decos;
    } else {
        decos = &GetPageList(options && !options->front ? 2 : 1).m_Decos;
    }
    if (!decos || decos->empty())
        return;
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    for (const PaperDeco& d : *decos)
        StrokeLabelShape(dc, int(d.x1 - w / 2), int(d.y1 - h / 2), int(d.x2 - w / 2),
                         int(d.y2 - h / 2), d.kind, 1, brush);
    if (old)
        dc->SelectObject(old);
}

// ---- One label's page --------------------------------------------------------------------------------

namespace {

// The soft-edged background: the block-effect rendering of parts, with the label's clip.
void DrawSoftBackground(CQuorvi3Doc* doc, CDC* dc, CTxPage* page, CTxBackGround* background,
                        CTxEditSite* site, int margin)
{
    CTxBlockEffectParams params;
    params.margin = margin;
    params.iterations = 50;
    params.strength = background->GetBlockEffect().blur;
    params.sides = background->GetBlockEffect().options;
    // Called back for the bitmap the effect draws on. The label's clip is set there and the
    // background drawn without margin, since the margin is handed over in params instead.
    params.drawShape = [doc, page, background, site](CDC& band, int) {
        doc->ClipToPageLabel(&band, page);
        background->DrawBackground(&band, site, 0);
    };
    CTxBlockEffectFrame::Draw(*background, dc, site, params);
}

} // namespace

// Draws the background by itself, without the page's parts. The soft branch sets no clip here
// because its callback clips to the label; the plain branch has to do so, and the SavedDC removes
// that clip afterwards.
void CQuorvi3Doc::DrawLabelBackground(CDC* dc, CTxPage* page, CTxEditSite* site,
                                      const CSheetRenderOptions* options)
{
    if (options && !options->backgroundLayer)
        return;
    auto* background = page ? dynamic_cast<CTxBackGround*>(page->GetBackGround()) : nullptr;
    if (!background)
        return;
    const int margin = BleedMargin(options, dc);
    SavedDC saved(dc);
    if (background->GetBlockEffect().blur != 0) {
        DrawSoftBackground(this, dc, page, background, site, margin);
    } else {
        ClipToPageLabel(dc, page);
        background->DrawBackground(dc, site, margin);
    }
}

// Counts the places a part takes in the stacking order: 1 for a single part, the sum of its
// members for a group, 0 for an empty group. A group of two parts and an inner group of three
// takes 5. DrawPage, DrawInSlice, CodeStackBreaks and PrintLabelThroughBands share this numbering,
// so a change to it has to reach them together.
int CQuorvi3Doc::StackPlaces(CTxParts* part)
{
    auto* group = dynamic_cast<CTxGroupParts*>(part);
    if (!group)
        return 1;
    int places = 0;
    for (CTxParts* member : group->GetMembers())
        places += StackPlaces(member);
    return places;
}

namespace {

// Draws what of the part lies in the slice's places; next is the place of the part's first
// member and moves past the part. A part wholly inside is drawn as a whole.
void DrawInSlice(CTxParts* part, int& next, const CQuorvi3Doc::StackSlice& slice,
                 const std::function<void(CTxParts*)>& draw)
{
    // next moves on even if nothing is drawn, so the following part gets its right place. The
    // slice runs from its from up to, but not including, its to.
    const int first = next;
    next += CQuorvi3Doc::StackPlaces(part);
    if (first >= slice.to || next <= slice.from)
        return;
    auto* group = dynamic_cast<CTxGroupParts*>(part);
    // A group cut by the slice's edge is taken apart. With a slice from 2 to 4 and a group on
    // places 1 to 3, the members on 2 and 3 are drawn and the one on 1 is passed over.
    if (!group || (first >= slice.from && next <= slice.to)) {
        draw(part);
        return;
    }
    // A counter of its own, because next already stands behind the whole group.
    int inner = first;
    for (CTxParts* member : group->GetMembers())
        DrawInSlice(member, inner, slice, draw);
}

} // namespace

// Draws a page's background, parts, handles, outline and decorations in that order. Mode 2 draws
// everything that applies, mode 3 leaves out the background, and other modes such as 1 draw just
// what surrounds the label. From level 2 on, background, outline and decorations are left out too.
// With both cellPos and cellSize the origin moves to that label's centre, otherwise it stays. A
// null page is accepted.
void CQuorvi3Doc::DrawPage(CDC* dc, CTxPage* page, int mode, CTxEditSite* site,
                           const DPoint* cellPos, const DPoint* cellSize, int marker, int level,
                           int outlineByCaller, const CSheetRenderOptions* options,
                           const StackSlice* slice)
{
    if (!dc)
        return;
    // A drawing without a slice is both first and last, so it gets the background as well as the
    // outline. With slices the background goes under the first and the outline over the last.
    const bool firstSlice = !slice || slice->first;
    const bool lastSlice = !slice || slice->last;
    SavedDC saved(dc);
    const POINT origin = dc->GetWindowOrg();
    const bool cell = cellPos && cellSize;
    const bool printing = dc->IsPrinting() != 0;
    // The codes' own pass over a printed label: no background, outline or decorations.
    const bool codesOnly = !dc->DrawsNonCodes();
    if (cell)
        MoveOriginToLabel(dc, origin, GetLabelRect(), cellPos->x, cellPos->y, cellSize->x,
                          cellSize->y);

    if ((mode == 2 || mode == 3) && page) {
        RECT clip;
        if (dc->GetClipBox(&clip) == RGN_ERROR || clip.left >= clip.right ||
            clip.top >= clip.bottom) {
            dc->SetWindowOrg(origin);
            return;
        }
        // One unit more on each side, because the parts' corners are cut to whole units below and
        // a part right at the edge must still count as visible.
        clip.left -= 1;
        clip.top -= 1;
        clip.right += 1;
        clip.bottom += 1;
        // Printing inverted belongs to systems whose drivers need it; none here does.
        if (site)
            site->SetInvertFlag(0);

        auto* background = dynamic_cast<CTxBackGround*>(page->GetBackGround());
        if (background && level < 2 && !codesOnly && firstSlice &&
            (!options || options->backgroundLayer) && mode != 3 &&
            !(printing && background->GetScreenOnlyMark() != 0)) {
            const int margin = BleedMargin(options, dc);
            if (background->GetBlockEffect().blur != 0)
                DrawSoftBackground(this, dc, page, background, site, margin);
            else
                background->DrawBackground(dc, site, margin);
        }

        const std::list<CTxParts*>& parts = page->GetPartsList();
        const auto shown = [&](CTxParts* part) {
            return IsPartsVisible(site, part) && PassesDrawLevel(part, level);
        };
        // Codes only: the parts that draw codes, also inside groups.
        const std::function<void(CTxParts*)> drawCodes = [&](CTxParts* part) {
            if (auto* group = dynamic_cast<CTxGroupParts*>(part)) {
                for (CTxParts* member : group->GetMembers())
                    drawCodes(member);
            } else if (codepart::DrawsCodes(part)) {
                part->Draw(dc, site);
            }
        };
        // The part, or the members of it that lie in the slice.
        int place = 0;
        const auto drawPart = [&](CTxParts* part, const std::function<void(CTxParts*)>& draw) {
            if (slice)
                DrawInSlice(part, place, *slice, draw);
            else
                draw(part);
        };
        const std::function<void(CTxParts*)> drawWhole = [&](CTxParts* part) {
            part->Draw(dc, site);
        };
        // The list is walked from its end, so its first part is drawn last and lies on top.
        // CodeStackBreaks walks the same way, and its place numbers hold only while both do.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            CTxParts* part = *it;
            if (!shown(part)) {
                // Hidden parts use up their places as well. Without this the parts after them
                // would fall into the wrong slices.
                place += StackPlaces(part);
                continue;
            }
            if (codesOnly) {
                drawPart(part, drawCodes);
                continue;
            }
            if (slice) {
                // Parts outside the slice are passed over before their outline is worked out,
                // which is spared for them that way.
                const int first = place, end = place + StackPlaces(part);
                if (first >= slice->to || end <= slice->from) {
                    place = end;
                    continue;
                }
            }
            DPoint corners[4];
            part->GetOutlineBounds(corners, 1.0);
            POINT quad[4];
            for (int i = 0; i < 4; ++i)
                quad[i] = POINT{TruncToInt(corners[i].x), TruncToInt(corners[i].y)};
            // On screen a part without shape handles is tested by the upright box around its
            // corners, which can be larger than the slanted outline itself.
            if (site && !printing && !site->UseShapeHandles(part)) {
                int l = quad[0].x, t = quad[0].y, r = l, b = t;
                for (const POINT& p : quad) {
                    l = std::min(l, int(p.x));
                    r = std::max(r, int(p.x));
                    t = std::min(t, int(p.y));
                    b = std::max(b, int(p.y));
                }
                quad[0] = POINT{l, t};
                quad[1] = POINT{r, t};
                quad[2] = POINT{r, b};
                quad[3] = POINT{l, b};
            }
            CRgn region;
            bool meets = false;
            if (region.CreatePolygonRgn(quad, 4, ALTERNATE) && !region.Region().isEmpty()) {
                meets = region.RectInRegion(&clip) != 0;
            } else {
                // A flat part, such as a level line, gives a polygon without area, which meets
                // nothing. Its box is compared instead, with equality allowed, so that a line from
                // y 50 to y 50 still counts.
                int l = quad[0].x, t = quad[0].y, r = l, b = t;
                for (const POINT& p : quad) {
                    l = std::min(l, int(p.x));
                    r = std::max(r, int(p.x));
                    t = std::min(t, int(p.y));
                    b = std::max(b, int(p.y));
                }
                meets = std::max(l, int(clip.left)) <= std::min(r, int(clip.right)) &&
                    std::max(t, int(clip.top)) <= std::min(b, int(clip.bottom));
            }
            if (meets)
                drawPart(part, drawWhole);
            else if (slice)
                place += StackPlaces(part);
        }

        if (site && !site->GetThumbnailFlag() && !printing) {
            // Handles come in a second pass, after the parts, so that no part covers them.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                if (shown(*it) && page->IsSelected(*it))
                    (*it)->DrawHandles(dc, site);
        }
        if (site)
            site->SetInvertFlag(0);
    }

    const int kind = m_paper.m_nLayoutKind;
    if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree && site && level < 2 && options &&
        !codesOnly && lastSlice)
        DrawHeaderFooter(dc, options);

    if (cell && level < 2 && !codesOnly && lastSlice) {
        // The label's clip is dropped because an outline runs along its edge and part of the
        // line's width would be cut off. The SavedDC at the top brings the clip back.
        dc->SelectClipRgn(nullptr);
        const int style = printing ? (options ? options->frameLineStyle : 0) : 1;
        // A negative marker gives a wide white outline first, then the ordinary thin black one
        // over it.
        if (marker < 0) {
            DrawLabelOutline(dc, page, options, marker, style, nullptr);
            marker = 0;
        }
        if (!(printing && outlineByCaller))
            DrawLabelOutline(dc, page, options, marker, style, nullptr);
        if (printing ? (options && options->printAuxLines) : true)
            DrawDecorations(dc, options, page, cellSize->x, cellSize->y, nullptr);
    }
    dc->SetWindowOrg(origin);
}

// ---- Band rendering for the printer ----------------------------------------------------------------

CQuorvi3Doc::BandPlan CQuorvi3Doc::PlanBands(int deviceWidth, int deviceHeight, int dpiX, int dpiY,
                                             int limit, int bytesPerPixel)
{
    // Halves size and resolution together until neither resolution is above the limit, then splits
    // the height by memory. 4000 by 3000 pixels at 1200 dpi with a limit of 600 become 2000 by
    // 1500; at 4 bytes that is 12,000,000 bytes, 12,000,000 / 5,242,880 = 2, plus 1 makes 3 bands
    // of 500 rows. A limit of 0 leaves the resolution alone.
    BandPlan plan;
    plan.width = std::max(deviceWidth, 0);
    plan.height = std::max(deviceHeight, 0);
    plan.dpiX = dpiX;
    plan.dpiY = dpiY;
    while (limit > 0 && (plan.dpiX > limit || plan.dpiY > limit)) {
        plan.width /= 2;
        plan.height /= 2;
        plan.dpiX /= 2;
        plan.dpiY /= 2;
    }
    const std::int64_t bytes =
        std::int64_t(plan.width) * std::int64_t(plan.height) * std::max(bytesPerPixel, 1);
    plan.bands = int(bytes / kBandBytes + 1);
    // Rounded up so that the bands reach the last row: 1000 rows in 3 bands give 334, and the last
    // band takes the remaining 332.
    plan.bandHeight = int(double(plan.height) / plan.bands + 0.99999);
    return plan;
}

// Shares the printer's rows among the bands. A band's bottom is worked out exactly as the next
// one's top, so there is neither gap nor overlap: 1000 rows in 3 bands give 0 to 334, 334 to 668
// and 668 to 1000. With fewer rows than bands some come out empty, which RenderLabelBands passes
// over.
void CQuorvi3Doc::BandDestRows(int height, int bands, int i, int& top, int& bottom)
{
    const double q = double(height) / std::max(bands, 1) + 0.99999;
    // Rows never pass the destination's height, so that the bands cover it exactly.
    top = std::min(height, int(q * i));
    bottom = i >= bands - 1 ? height : std::min(height, int(q * (i + 1)));
}

namespace {

// A layer of a label drawn twice, over white and over black: each pixel's coverage from the
// difference, its colour from the drawing over black (premultiplied). box: the pixels covered.
QImage LayerOfPair(const QImage& onWhite, const QImage& onBlack, QRect& box)
{
    // Over black a pixel keeps its colour times its coverage; over white the uncovered share is
    // added to each channel. Half-covered red gives (128, 0, 0) and (255, 127, 127): the
    // differences sum to 381, (381 + 1) / 3 is 127, and alpha is 255 - 127 = 128. An untouched
    // pixel differs by 765 and gets alpha 0. Both images need the same size and 32-bit pixels.
    QImage layer(onBlack.size(), QImage::Format_ARGB32_Premultiplied);
    int left = layer.width(), top = layer.height(), right = -1, bottom = -1;
    for (int y = 0; y < layer.height(); ++y) {
        const auto* w = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int br = qRed(b[x]), bg = qGreen(b[x]), bb = qBlue(b[x]);
            const int through = std::clamp(qRed(w[x]) - br, 0, 255) +
                std::clamp(qGreen(w[x]) - bg, 0, 255) + std::clamp(qBlue(w[x]) - bb, 0, 255);
            const int alpha = 255 - (through + 1) / 3;
            if (alpha <= 0) {
                out[x] = 0;
                continue;
            }
            // A premultiplied colour may not exceed its alpha, and rounding in the two drawings
            // could push it over, hence the caps.
            out[x] = qRgba(std::min(br, alpha), std::min(bg, alpha), std::min(bb, alpha), alpha);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    box = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return layer;
}

} // namespace

// Draws one label into memory bitmaps, band by band, and puts them on the printer at the label's
// place. Codes are left out for DrawLabelCodes to add. A bitmap that cannot be made or put on
// throws through Abandon, which gives up the page; the guards on the way restore the DC.
void CQuorvi3Doc::RenderLabelBands(CDC* dc, CTxPage* page, CTxEditSite* site,
                                   const CSheetRenderOptions* options, const LabelCell& cell,
                                   int margin, int mode, int level, int marker, int outlineInBitmap,
                                   const StackSlice* slice)
{
    // A later slice of the stacking order goes over what the printer holds: it is drawn over
    // white and over black, and put on as a picture with its coverage.
    const bool layer = slice && !slice->first;
    CDC* screen = GetScreenDC();
    const int bits = screen->GetDeviceCaps(BITSPIXEL);
    const int bytesPerPixel = (bits + 7) / 8;
    const double lw = cell.w + 2.0 * margin, lh = cell.h + 2.0 * margin;
    SIZE deviceSize{int(lw), int(lh)};
    dc->LPtoDP(&deviceSize);
    const BandPlan plan = PlanBands(std::abs(deviceSize.cx), std::abs(deviceSize.cy),
                                    dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY),
                                    GetPrintJobSettings().bandResolution, bytesPerPixel);
    if (plan.width < 1 || plan.height < 1)
        return;

    const DRect sheet = GetLabelRect();
    LabelCell inBitmap = cell;
    // MoveOriginToLabel adds the sheet's corner, so it is taken off here beforehand. The label's
    // left and top edges then lie exactly one margin inside the bitmap.
    inBitmap.x = margin - sheet.left;
    inBitmap.y = margin - sheet.top;
    const DPoint pos{inBitmap.x, inBitmap.y};
    const DPoint size{cell.w, cell.h};

    // Destination on the page: the label with its margin, in device points of the printer.
    POINT dest[2] = {
        {int(cell.x - margin + sheet.left), int(cell.y - margin + sheet.top)},
        {int(cell.x - margin + sheet.left + lw), int(cell.y - margin + sheet.top + lh)}};
    dc->LPtoDP(dest, 2);
    const int destWidth = dest[1].x - dest[0].x;
    const int destHeight = dest[1].y - dest[0].y;

    for (int i = 0; i < plan.bands; ++i) {
        // The top follows the rounded-up band height, so rows can run out before the bands do; the
        // check on rows ends the loop then.
        const int top = i * plan.bandHeight;
        const int rows =
            i == plan.bands - 1 ? plan.height - top : std::min(plan.bandHeight, plan.height - top);
        if (rows <= 0)
            break;
        // The band as drawn; other than true colour it goes through a DIB of the screen's depth.
        QImage band;
        CMaskDib captured;
        QRect covered; // a layer: the pixels its parts cover
        {
            CDC mem;
            CBitmap own;
            BandBitmaps* kept = BandBitmaps::Current();
            // Without kept bitmaps on this thread the band uses one of its own, which lives just
            // as long as the band.
            CBitmap* bitmap = kept ? kept->Take(screen, plan.width, rows) : &own;
            if (!mem.CreateCompatibleDC(screen) || !bitmap ||
                (!kept && !own.CreateCompatibleBitmap(screen, plan.width, rows)))
                Abandon();
            CBitmap* old = mem.SelectObject(bitmap);
            const RECT all{0, 0, plan.width, rows};
            // The memory DC passes for a printer, so that bleed, line widths and screen-only
            // backgrounds are treated as they are on paper.
            mem.m_bPrinting = dc->m_bPrinting;
            // Codes are drawn over the bands at the printer's resolution (DrawLabelCodes).
            mem.m_nCodePass = CDC::kWithoutCodes;
            const auto render = [&](COLORREF paper) {
                // The fill comes before the mapping is changed, because the rectangle is in
                // pixels. The SavedDC resets the mapping at the end, so the second rendering of a
                // layer can fill in pixels again.
                mem.FillSolidRect(&all, paper);
                SavedDC saved(&mem);
                mem.SetMapMode(MM_ANISOTROPIC);
                // Shifts the label up by the rows of the earlier bands. The extents describe the
                // whole label in each band, so the scale stays the same and the bands join.
                mem.SetViewportOrg(0, -top);
                mem.SetViewportExt(plan.width, plan.height);
                mem.SetWindowExt(2 * int(lw / 2), 2 * int(lh / 2));
                mem.SetWindowOrg(0, 0);
                // Index -1, because the neighbours do not lie in this bitmap and must not be cut
                // out of it.
                ClipToLabel(&mem, options, -1, inBitmap);
                DrawPage(&mem, page, mode, site, &pos, &size, marker, level,
                         outlineInBitmap ? 0 : 1, options, slice);
            };
            const auto pixels = [&] {
                const QImage* image = bitmap->Image();
                return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
            };
            render(RGB(255, 255, 255));
            if (layer) {
                // The copy has pixels of its own, apart from the bitmap that the drawing over
                // black then paints into.
                const QImage onWhite = pixels().copy();
                render(RGB(0, 0, 0));
                band = LayerOfPair(onWhite, pixels(), covered);
            }
            mem.SelectObject(old);
            if (!layer) {
                // In true colour the band shares the bitmap's pixels without copying them. While
                // something still holds them, BandBitmaps does not hand that bitmap out again.
                if (bits >= 24 && bitmap->Image() &&
                    bitmap->Image()->format() == QImage::Format_RGB32)
                    band = *bitmap->Image();
                else if (!captured.CaptureBitmap(&mem, bitmap, bits, 0, -1))
                    Abandon();
            }
        }
        int destTop = 0, destBottom = 0;
        BandDestRows(destHeight, plan.bands, i, destTop, destBottom);
        SavedDC saved(dc);
        dc->SetMapMode(MM_TEXT);
        // From here on 0, 0 is the band's top left device pixel on the page. The SavedDC undoes
        // this after each band, so the next one starts from the DC's own mapping.
        dc->SetWindowOrg(-dest[0].x, -(dest[0].y + destTop));
        dc->SetViewportOrg(0, 0);
        if (destBottom <= destTop)
            continue;
        if (layer) {
            if (covered.isEmpty())
                continue;
            // Only the covered pixels go to the printer, at their place in the band's rows.
            const auto at = [](int pixel, int dest, int from) {
                return int(std::lround(double(pixel) * dest / std::max(from, 1)));
            };
            // Both edges are converted as positions and the size is their difference, so rounding
            // does not add up: at twice the size, pixels 10 to 19 run from 20 to 40. The 1 is
            // added because QRect's right and bottom still belong to the rectangle.
            const int x0 = at(covered.left(), destWidth, plan.width);
            const int x1 = at(covered.right() + 1, destWidth, plan.width);
            const int y0 = at(covered.top(), destBottom - destTop, rows);
            const int y1 = at(covered.bottom() + 1, destBottom - destTop, rows);
            if (x1 > x0 && y1 > y0 &&
                !DrawTransparentImage(dc, x0, y0, x1 - x0, y1 - y0, band.copy(covered), true))
                Abandon();
            continue;
        }
        if (!(band.isNull() ? captured.StretchTo(dc, 0, 0, destWidth, destBottom - destTop, 0, 0,
                                                 plan.width, rows, DIB_RGB_COLORS, SRCCOPY)
                            : dc->DrawPrintedPicture(0, 0, destWidth, destBottom - destTop, band)))
            Abandon();
    }
}

// Draws the page's codes straight on the printer's DC, at its full resolution, over what
// RenderLabelBands put there. The guard resets the pass even if a code throws because its data is
// too long. Without a cell the sheet is drawn as a whole, with no clip and no move of the origin.
void CQuorvi3Doc::DrawLabelCodes(CDC* dc, CTxPage* page, CTxEditSite* site,
                                 const CSheetRenderOptions* options, const LabelCell* cell,
                                 int level, const StackSlice* slice)
{
    if (!dc || !page)
        return;
    SavedDC saved(dc);
    struct CodesOnly {
        CDC* dc;
        int before;
        ~CodesOnly() { dc->m_nCodePass = before; }
    } pass{dc, dc->m_nCodePass};
    dc->m_nCodePass = CDC::kCodesOnly;
    if (!cell) {
        DrawPage(dc, page, 2, site, nullptr, nullptr, 0, level, 0, options, slice);
        return;
    }
    ClipToLabel(dc, options, cell->index, *cell);
    const DPoint pos{cell->x, cell->y};
    const DPoint size{cell->w, cell->h};
    DrawPage(dc, page, 2, site, &pos, &size, 0, level, 0, options, slice);
}

namespace {

// Whether two convex quadrilaterals meet (no axis of their sides parts them).
bool QuadsMeet(const DPoint* a, const DPoint* b)
{
    for (const DPoint* quad : {a, b}) {
        for (int i = 0; i < 4; ++i) {
            const DPoint& p = quad[i];
            const DPoint& q = quad[(i + 1) % 4];
            // The normal of one side. Both figures are projected on it, and a gap between the
            // projections proves them apart. For a side from (0, 0) to (0, 10) it is (10, 0):
            // squares spanning x 0 to 10 and 11 to 20 project to 0 to 100 and 110 to 200. Touching
            // counts as meeting, and a side of no length parts nothing.
            const double nx = q.y - p.y, ny = p.x - q.x;
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (int k = 0; k < 4; ++k) {
                const double pa = a[k].x * nx + a[k].y * ny;
                const double pb = b[k].x * nx + b[k].y * ny;
                minA = std::min(minA, pa);
                maxA = std::max(maxA, pa);
                minB = std::min(minB, pb);
                maxB = std::max(maxB, pb);
            }
            if (maxA < minB || maxB < minA)
                return false;
        }
    }
    return true;
}

} // namespace

// Returns, in rising order, the places of codes that have something drawn in the bands lying over
// them. After such a place the stack must be cut, or the code, drawn after its bands, would come
// out on top of what should cover it. With a picture on place 0, a code on 1 and a text across it
// on 2, the result is 1.
std::vector<int> CQuorvi3Doc::CodeStackBreaks(CTxPage* page, CTxEditSite* site, int level)
{
    std::vector<int> breaks;
    if (!page)
        return breaks;
    // Every part in its place, with its outline (parts not drawn take their places too).
    struct Placed {
        CTxParts* part;
        bool shown;
        DPoint quad[4];
    };
    std::vector<Placed> placed;
    const std::function<void(CTxParts*, bool)> add = [&](CTxParts* part, bool shown) {
        // Groups are opened down to their single parts, so a part's index in placed is its place
        // as StackPlaces counts it. Members take over whether the outermost group is shown.
        if (auto* group = dynamic_cast<CTxGroupParts*>(part)) {
            for (CTxParts* member : group->GetMembers())
                add(member, shown);
            return;
        }
        Placed p{part, shown, {}};
        // Somewhat beyond the outline: edges drawn soft or wide reach a little past it.
        p.part->GetOutlineBounds(p.quad, 10.0);
        placed.push_back(p);
    };
    const std::list<CTxParts*>& parts = page->GetPartsList();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        add(*it, IsPartsVisible(site, *it) && PassesDrawLevel(*it, level));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].shown || !codepart::MayDrawInCodePass(placed[i].part))
            continue;
        // Parts before the code lie under it and are printed by then, so just the later ones are
        // looked at, and one that meets it is enough.
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            if (placed[j].shown && codepart::MayDrawInBands(placed[j].part) &&
                QuadsMeet(placed[i].quad, placed[j].quad)) {
                breaks.push_back(int(i));
                break;
            }
        }
    }
    return breaks;
}

// Prints the label as alternating layers, bands and then the codes of the same places, cut where
// CodeStackBreaks says. With 3 places and a break at 1, the first round prints places 0 and 1 and
// the second puts place 2 over them as a transparent layer. Without codes there is one round
// holding the whole stack. The page must not be null.
void CQuorvi3Doc::PrintLabelThroughBands(CDC* dc, CTxPage* page, CTxEditSite* site,
                                         const CSheetRenderOptions* options, const LabelCell& cell,
                                         int margin, int mode, int level, int marker,
                                         int outlineInBitmap, bool codes, const LabelCell* codeCell,
                                         int codeLevel)
{
    const std::vector<int> breaks =
        codes ? CodeStackBreaks(page, site, codeLevel) : std::vector<int>();
    int places = 0;
    // Counts hidden parts too, so that the last slice reaches the end of the numbering.
    for (CTxParts* part : page->GetPartsList())
        places += StackPlaces(part);
    StackSlice slice;
    for (std::size_t i = 0; i <= breaks.size(); ++i) {
        slice.first = i == 0;
        slice.last = i == breaks.size();
        slice.to = slice.last ? places : breaks[i] + 1;
        RenderLabelBands(dc, page, site, options, cell, margin, mode, level, marker,
                         outlineInBitmap, &slice);
        if (codes)
            DrawLabelCodes(dc, page, site, options, codeCell, codeLevel, &slice);
        slice.from = slice.to;
    }
}

namespace {

// The codes of a printed page that cannot be printed whole (their data is more than the largest
// code the print may make holds): each reason with the labels it holds for, in the order met.
// The page is drawn to its end, then fails naming them.
class CodesLeftOut {
public:
    // Draws a label (-1: the sheet has no labels), noting the codes it cannot print.
    template <class Draw>
    void Try(int label, const Draw& draw)
    {
        // Just the error for too much data is held back, so the remaining labels still print.
        // Other exceptions, such as the one from Abandon, pass through and end the page.
        try {
            draw();
        } catch (const CQrCodeDrawer::DataTooLong& e) {
            Add(e.what(), label);
        }
    }

    // Throws CQrCodeDrawer::NotPrinted naming the codes and their labels, when there are any.
    void ThrowIfAny(int page, int front) const
    {
        // Meant for the end of the page, as it throws. Page and label numbers count from 0 inside
        // and are shown from 1. Long lists are cut: with 23 labels for one reason, 20 numbers are
        // written and the rest given as a count of 3.
        if (m_reasons.empty())
            return;
        constexpr std::size_t kReasonsShown = 5, kLabelsShown = 20;
        std::string text = "印刷できないQRコードがあります（" + std::to_string(page + 1) +
            " ページ目、" + (front ? "表" : "裏") + "）。";
        for (std::size_t i = 0; i < m_reasons.size() && i < kReasonsShown; ++i) {
            const auto& [reason, labels] = m_reasons[i];
            text += "\n" + reason;
            if (labels.empty())
                continue;
            text += "（ラベル ";
            for (std::size_t k = 0; k < labels.size() && k < kLabelsShown; ++k)
                text += (k ? ", " : "") + std::to_string(labels[k] + 1);
            if (labels.size() > kLabelsShown)
                text += " ほか " + std::to_string(labels.size() - kLabelsShown) + " 枚";
            text += "）";
        }
        if (m_reasons.size() > kReasonsShown)
            text += "\nほか " + std::to_string(m_reasons.size() - kReasonsShown) + " 件";
        throw CQrCodeDrawer::NotPrinted(text);
    }

private:
    void Add(const std::string& reason, int label)
    {
        // Labels with the same message share an entry, in the order met, and a label is named once
        // in it even if several of its codes fail. Label -1 leaves the reason without label
        // numbers.
        auto it = std::find_if(m_reasons.begin(), m_reasons.end(),
                               [&reason](const auto& r) { return r.first == reason; });
        if (it == m_reasons.end())
            it = m_reasons.insert(m_reasons.end(), {reason, {}});
        if (label >= 0 &&
            std::find(it->second.begin(), it->second.end(), label) == it->second.end())
            it->second.push_back(label);
    }

    std::vector<std::pair<std::string, std::vector<int>>> m_reasons;
};

} // namespace

// ---- The sheet ---------------------------------------------------------------------------------------

void CQuorvi3Doc::DrawSheet(CDC* dc, const CSheetRenderOptions& options)
{
    // Draws one side of a sheet, on screen or printer. Settings changed on the way are put back by
    // the guards below, on exceptions too. The cells come from options.front but the pages from
    // m_pCurPages, so the caller must have both on the same side.
    if (!dc)
        return;
    CTxEditSite* site = options.site;
    const bool printing = dc->IsPrinting() != 0;
    const bool quick = options.quick && !printing;
    // A printed page drawn outside a print job (a single page, a test) still counts as one for
    // the block-effect renderings: they must not replace the screen's cached renderings.
    struct PrintJobFlag {
        bool set;
        explicit PrintJobFlag(bool printing)
            : set(printing && !CTxBlockEffectFrame::IsPrintJobRunning())
        {
            if (set)
                CTxBlockEffectFrame::SetPrintJobRunning(true);
        }
        ~PrintJobFlag()
        {
            if (set)
                CTxBlockEffectFrame::SetPrintJobRunning(false);
        }
    } printJob(printing);
    // A quick repaint renews the label that had the mark before in full; the loop below then draws
    // just the surroundings of the labels, the new mark among them.
    if (quick)
        RepaintAroundLabel(dc, options, options.previousLabel);

    // Values changed for the time of this drawing only.
    struct Restore {
        // The selection is put back only if it was saved, which happens in the sheet branch.
        // Otherwise the empty vector here would wipe the document's own.
        CQuorvi3Doc* doc;
        CPrintSettings print;
        std::vector<UINT> selection;
        int selectionActive;
        bool selectionSaved = false;
        ~Restore()
        {
            doc->m_print = std::move(print);
            if (selectionSaved) {
                doc->m_printSelection = std::move(selection);
                doc->m_bSelectionActive = selectionActive;
            }
        }
    } restore{this, m_print, {}, m_bSelectionActive};
    // When labels are not given out one per person, the sheet's labels together count for one. The
    // number is held between 1 and 65535 so that it fits a WORD.
    if (!m_print.GetPersonPerLabel())
        m_print.SetLabelsPerPerson(WORD(std::clamp(m_paper.GetLabelCount(), 1, 0xFFFF)));

    const CTxPageList& pages = *m_pCurPages;
    CodesLeftOut leftOut;
    std::optional<BandBitmaps> bands;
    // Bitmaps already kept on this thread by a KeptPrintBands are used instead, so they last
    // beyond this sheet.
    if (printing && !BandBitmaps::Current())
        bands.emplace();
    if (!printing && !options.sheet) {
        DrawPage(dc, options.currentPage, 3, site, nullptr, nullptr, 0, 0, 0, &options);
    } else {
        restore.selection = m_printSelection;
        restore.selectionSaved = true;
        const int labelCount = std::max(1, m_paper.GetLabelCount());
        if (m_printSelection.size() < std::size_t(labelCount))
            m_printSelection.resize(std::size_t(labelCount), 0);
        if (!printing) {
            // On screen the labels are drawn as if chosen; the user's real choice waits in
            // restore.selection and is used further down for the hatching.
            m_bSelectionActive = 0;
            std::fill(m_printSelection.begin(), m_printSelection.end(), 1u);
        }
        const int m = site && site->GetThumbnailFlag() ? 0 : 3;
        const auto chosenOf = [this](int index) { return IsLabelPrinted(index); };
        const int kind = m_paper.m_nLayoutKind;
        if (kind == kPaperLayoutFixed || kind == kPaperLayoutFree) {
            const bool fixed = kind == kPaperLayoutFixed;
            const bool perBlock = fixed && m_bPagePerBlock;
            const std::vector<LabelCell> cells = GetLabelCells(options.front);
            const CPersonDataList* store = options.records;
            const int records = store ? store->GetCount() : 0;
            const int sheetNumber = options.sheetNumber;
            std::vector<const LabelCell*> blockChosen; // labels of the block awaiting the outline
            const auto pageOf = [&](const LabelCell& c) -> CTxPage* {
                const int idx = perBlock ? c.block : c.index;
                return idx >= 0 && std::size_t(idx) < pages.size() ? pages[std::size_t(idx)]
                                                                   : nullptr;
            };
            // Labels printed through bands get their outline here, straight on the printer,
            // instead of inside the bitmap.
            const auto outlinePass = [&](const LabelCell& c) {
                SavedDC saved(dc);
                const POINT origin = dc->GetWindowOrg();
                MoveOriginToLabel(dc, origin, GetLabelRect(), c.x, c.y, c.w, c.h);
                DrawLabelOutline(dc, pageOf(c), &options, 0, options.frameLineStyle, nullptr);
                dc->SetWindowOrg(origin);
            };
            for (std::size_t n = 0; n < cells.size(); ++n) {
                const LabelCell& c = cells[n];
                CTxPage* page = pageOf(c);
                // Inside the loop on purpose: the frames' values are put back before the next
                // label starts.
                const KeptFrameFits fits(page);
                int marker = 0;
                // With one page per block several labels show the same page, so the current one is
                // told by its index. Otherwise the page itself tells it.
                if (perBlock ? c.index == options.currentLabel
                             : (page && page == options.currentPage))
                    marker = m;
                bool hasRecord = true;
                // Labels past the last card have no record: with 23 records and 10 labels, sheet 2
                // has cards for labels 0 to 2 and none from label 3 on. With no records at all the
                // labels are drawn as they stand.
                if (m_print.GetUseCardData() && records > 0)
                    hasRecord = RecordIndexForLabel(options, sheetNumber, c.index,
                                                    m_paper.GetLabelCount()) < records;
                const bool chosen = chosenOf(c.index);
                const DPoint pos{c.x, c.y};
                const DPoint size{c.w, c.h};
                const bool lastOfBlock =
                    !perBlock || n + 1 == cells.size() || cells[n + 1].block != c.block;
                const bool bitmap = page && chosen && NeedsBitmapPrinting(dc, page);
                leftOut.Try(c.index, [&] {
                    if (bitmap) {
                        const int margin = BleedMargin(&options, dc);
                        // The codes in their places; phone-book QR frames on top of everything.
                        PrintLabelThroughBands(dc, page, site, &options, c, margin,
                                               hasRecord ? 2 : 1, fixed && hasRecord ? 1 : 0,
                                               marker, hasRecord ? 0 : 1, hasRecord, &c, 1);
                        if (hasRecord || !fixed) {
                            SavedDC saved(dc);
                            ClipToLabel(dc, &options, c.index, c);
                            DrawPage(dc, page, 2, site, &pos, &size, marker, 2, 0, &options);
                        }
                        if (perBlock) {
                            // Outlines of a block wait until its last label is done, so that no
                            // later label of the block prints over them.
                            blockChosen.push_back(&c);
                        } else {
                            outlinePass(c);
                        }
                    } else if (chosen && hasRecord && !quick) {
                        SavedDC saved(dc);
                        ClipToLabel(dc, &options, c.index, c);
                        DrawPage(dc, page, 2, site, &pos, &size, marker, 0, 0, &options);
                    } else if (chosen) {
                        DrawPage(dc, page, 1, site, &pos, &size, marker, 0, 0, &options);
                    }
                });
                CountLabel(options, dc, chosen ? 1 : 0);
                // With one page per block the next label needs the same page again, so its caches
                // are kept until the block is finished.
                if (bitmap && !perBlock && page)
                    page->FlushCaches();
                if (perBlock && lastOfBlock) {
                    for (const LabelCell* done : blockChosen)
                        outlinePass(*done);
                    if (!blockChosen.empty() && page)
                        page->FlushCaches();
                    blockChosen.clear();
                }
            }
            // On screen, the labels left out of the print are hatched.
            if (!printing && restore.selectionActive)
                for (const LabelCell& c : cells)
                    if (std::size_t(c.index) < restore.selection.size() &&
                        !restore.selection[std::size_t(c.index)])
                        DrawSkippedMark(dc, c);
            DrawHeaderFooter(dc, &options);
        } else {
            CTxPage* page = pages.empty() ? nullptr : pages.front();
            const KeptFrameFits fits(page);
            const DPoint sheetSize = GetLabelSize();
            leftOut.Try(-1, [&] {
                if (page && NeedsBitmapPrinting(dc, page)) {
                    // The whole sheet is treated as a single label with no bleed. The codes get no
                    // cell and so are drawn without a clip.
                    LabelCell whole;
                    whole.w = sheetSize.x;
                    whole.h = sheetSize.y;
                    PrintLabelThroughBands(dc, page, site, &options, whole, 0, 2, 0, 0, 1, true,
                                           nullptr, 0);
                    page->FlushCaches();
                } else {
                    DrawPage(dc, page, 2, site, nullptr, nullptr, 0, 0, 0, &options);
                }
            });
            if (printing && options.printAuxLines)
                DrawDecorations(dc, &options, page, sheetSize.x, sheetSize.y, nullptr);
            DrawHeaderFooter(dc, &options);
            CountLabel(options, dc, chosenOf(0) ? 1 : 0);
        }
    }
    if (printing)
        ++m_nPrintedSheets;
    // Thrown at the very end, when labels, header and footer are drawn and the sheet is counted,
    // so that one message can name the codes of the whole page.
    leftOut.ThrowIfAny(options.pageNumber, options.front);
}

// Clears one label with a strip around it and draws the sheet again, limited to that area. An
// index that is not on the sheet, such as a missing previous label, does nothing.
void CQuorvi3Doc::RepaintAroundLabel(CDC* dc, const CSheetRenderOptions& options, int label)
{
    const int kind = m_paper.m_nLayoutKind;
    if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)
        return;
    for (const LabelCell& c : GetLabelCells(options.front)) {
        if (c.index != label)
            continue;
        // The label and a few pixels around it, for its mark reaches over its neighbours.
        SavedDC saved(dc);
        const POINT origin = dc->GetWindowOrg();
        const DRect sheet = GetLabelRect();
        MoveOriginToLabel(dc, origin, sheet, c.x, c.y, c.w, c.h);
        const int w = int(c.w), h = int(c.h);
        // Worked out in device pixels, so that the strip is equally wide at any zoom.
        const RECT r = dc->LPtoDPNormalized(RECT{w / -2, h / -2, w + w / -2, h + h / -2});
        dc->SetWindowOrg(origin);
        const int grow = 3 + 2; // the mark's width and the outline's
        CRgn area;
        area.CreateRectRgn(r.left - grow, r.top - grow, r.right + grow, r.bottom + grow);
        dc->SelectClipRgn(&area, RGN_AND);
        // Moves the clip into the DC's meta region. DrawPage replaces and drops the clip while it
        // draws, and without this the drawing would spread beyond the area; the meta region stays
        // in force until the SavedDC restores the DC.
        dc->SetMetaRgn();
        const RECT paper{int(sheet.left), int(sheet.top), int(sheet.right), int(sheet.bottom)};
        dc->FillSolidRect(&paper, RGB(255, 255, 255));
        CSheetRenderOptions full = options;
        // With quick left on, DrawSheet would call this method again without end.
        full.quick = 0;
        DrawSheet(dc, full);
        return;
    }
}

void CQuorvi3Doc::DrawSkippedMark(CDC* dc, const LabelCell& cell) const
{
    SavedDC saved(dc);
    MoveOriginToLabel(dc, dc->GetWindowOrg(), GetLabelRect(), cell.x, cell.y, cell.w, cell.h);
    const int w = int(cell.w), h = int(cell.h);
    const RECT r{w / -2, h / -2, w + w / -2, h + h / -2};
    CBrush hatch(HS_BDIAGONAL, RGB(96, 96, 96));
    CPen pen(PS_DOT, 0, RGB(96, 96, 96));
    CBrush* oldBrush = dc->SelectObject(&hatch);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->SetBkMode(TRANSPARENT);
    dc->Rectangle(&r);
    // Put back by hand: saved was declared first and is destroyed last, when pen and hatch are
    // already gone, and they must not still be selected then.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- Header and footer -----------------------------------------------------------------------------

void CQuorvi3Doc::DrawHeaderFooter(CDC* dc, const CSheetRenderOptions* options)
{
    // Needs the options for the page number and does nothing when neither header nor footer has a
    // position. Without a function for the page count the total is taken as 1.
    if (!dc || !options)
        return;
    if (m_print.GetHeaderPos() == 0 && m_print.GetFooterPos() == 0)
        return;
    DrawHeaderFooterOnSheet(dc, options->pageNumber, options->pageCount ? options->pageCount() : 1);
}

void CQuorvi3Doc::DrawHeaderFooterOnSheet(CDC* dc, int page, int total)
{
    if (!dc)
        return;
    const DPoint size = GetLabelSize();
    const int w = int(size.x), h = int(size.y);
    // The origin is the sheet's centre, and odd sizes keep their full extent: a width of 91 runs
    // from -45 to 46.
    const RECT sheet{-w / 2, -h / 2, w - w / 2, h - h / 2};
    RECT printable = sheet;
    if (const PrintJobSettings job = GetPrintJobSettings(); job.printerInfo) {
        // The printer measures from the paper's edge, the drawing from its centre. With a sheet
        // 2100 wide, an offset of 50 and a printable width of 2000, the area runs from 50 - 1050 =
        // -1000 to 1000. Without printer data the whole sheet counts as printable.
        printable.left = job.physOffsetX - w / 2;
        printable.top = job.physOffsetY - h / 2;
        printable.right = printable.left + job.printableWidth;
        printable.bottom = printable.top + job.printableHeight;
    }
    // The area moves against the print offset: with an offset of 20, -1000 to 1000 becomes -1020
    // to 980, the width staying the same.
    printable.left -= m_print.GetPrintOffsetX();
    printable.right -= m_print.GetPrintOffsetX();
    printable.top -= m_print.GetPrintOffsetY();
    printable.bottom -= m_print.GetPrintOffsetY();

    // The fields are filled anew from m_print at each call, so values set on m_headerFooter
    // elsewhere do not last; changes belong in the print settings.
    m_headerFooter.m_nHeaderPos = m_print.GetHeaderPos();
    m_headerFooter.m_nHeaderMargin = m_print.GetHeaderMargin();
    m_headerFooter.m_strHeaderFront = m_print.GetHeader();
    m_headerFooter.m_strHeaderBack = m_print.GetHeader2();
    m_headerFooter.m_nFooterPos = m_print.GetFooterPos();
    m_headerFooter.m_nFooterMargin = m_print.GetFooterMargin();
    m_headerFooter.m_strFooterFront = m_print.GetFooter();
    m_headerFooter.m_strFooterBack = m_print.GetFooter2();
    m_headerFooter.m_strFaceName = m_print.GetHFFont();
    m_headerFooter.m_nFontSize = m_print.GetHFFontSize();
    m_headerFooter.m_crText = m_print.GetHFColor();
    // The screen's fonts, listed once when the program starts.
    CQuorvi3App* app = QuorviApp();
    // An empty font list is passed as null, the same as when there is no application object.
    const CFontList* fonts =
        app && app->m_screenFonts.GetCount() > 0 ? &app->m_screenFonts : nullptr;
    m_headerFooter.Draw(dc, sheet, printable, page, std::max(1, total), m_print.GetPrintSides(),
                        fonts);
}
