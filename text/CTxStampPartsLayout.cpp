// Layout of the seal stamp: text and face normalised, lines split, one cell per character inside
// the frame, and the automatic font size.
#include "CTxStampParts.h"

#include "graphics/SjisString.h"
#include "model/CFontList.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/Cp932.h"
#include "platform/WinGdi.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// The face that replaces one without Japanese characters.
std::string DefaultFace()
{
    return LoadResString(42047);
}

// Walks the text: calls onChar(offset, bytes) for each character and onBreak() for each CR LF.
template <class Char, class Break>
void WalkText(const StampRecord& r, Char onChar, Break onBreak)
{
    const std::string text = r.Text();
    for (std::size_t i = 0; i < text.size();) {
        // A CR or LF on its own is no break and is passed to onChar like an ordinary character.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            onBreak();
            i += 2;
            continue;
        }
        const std::size_t n = cp932::CharLength(text, i);
        onChar(i, n);
        i += n;
    }
}

} // namespace

// Counts the characters of each line. A blank line in the middle counts as 0, but a trailing CR LF
// adds no line: "AB", CR LF, CR LF, "C" gives 2, 0, 1, while "AB", CR LF gives just 2.
std::vector<WORD> CTxStampParts::SplitLines() const
{
    std::vector<WORD> lines;
    WORD count = 0;
    WalkText(
        m_record, [&](std::size_t, std::size_t) { ++count; },
        [&] {
            lines.push_back(count);
            count = 0;
        });
    if (count > 0)
        lines.push_back(count);
    return lines;
}

// The thickness is 5 or 10 percent of half the shorter side: a box of 200 by 100 gets 2.5, or 5
// with the thick frame.
double CTxStampParts::GetFrameThickness(double w, double h) const
{
    const double f = m_record.thickFrame ? 10.0 : 5.0;
    return std::min(w, h) / 2.0 * f / 100.0;
}

DRect CTxStampParts::GetInnerBox(double w, double h) const
{
    const double t = GetFrameThickness(w, h);
    DRect inner{t, t, w - t, h - t};
    // For a round seal each edge moves a quarter of the way to the centre. With a thin frame on a
    // 100 by 100 box, the inside 2.5 to 97.5 becomes 14.375 to 85.625, three quarters of its
    // width.
    if (m_record.shape == StampRecord::kRoundSeal) {
        const double cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
        inner = DRect{(3 * inner.left + cx) / 4, (3 * inner.top + cy) / 4,
                      (3 * inner.right + cx) / 4, (3 * inner.bottom + cy) / 4};
    }
    return inner;
}

// Takes the measured size from the cell and replaces the cell with a rectangle centred in the slot
// and no larger than it. Where the cell came in lying does not matter, as only its extents are
// read.
void CTxStampParts::FitCellToSlot(double* cell, const double* slot, bool vertical)
{
    double cw = cell[2] - cell[0], ch = cell[3] - cell[1];
    const double sw = slot[2] - slot[0], sh = slot[3] - slot[1];
    double w = std::min(cw, sw), h = std::min(ch, sh);
    // The floor of 1 keeps the ratios below from dividing by zero when a character measured as
    // empty.
    cw = std::max(cw, 1.0);
    ch = std::max(ch, 1.0);
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    const double r = cw / ch;
    // Vertical text gives up height and horizontal text gives up width to regain the measured
    // proportions. A 20 by 10 cell in a 10 by 10 slot becomes 10 by 5 when vertical but stays
    // squeezed at 10 by 10 when horizontal.
    if (vertical) {
        if (w / h < r)
            h = w / r;
    } else if (w / h > r) {
        w = h * r;
    }
    const double x = slot[0] + (sw - w) / 2, y = slot[1] + (sh - h) / 2;
    cell[0] = x;
    cell[1] = y;
    cell[2] = x + w;
    cell[3] = y + h;
}

// Expects the cells to hold the sizes from MeasureCells and turns them into positions relative to
// the box's corner. With setBox, w and h are the space inside the frame, and the grown box is
// stored in m_textBoxSize.
void CTxStampParts::LayoutCells(const std::vector<WORD>& lines, double w, double h, int setBox)
{
    if (lines.empty())
        return;
    const double t = GetFrameThickness(w, h);
    if (setBox) {
        w += 2 * t;
        h += 2 * t;
        m_textBoxSize = DPoint{w, h};
    }
    // The thickness is worked out anew from the grown box: an inside of 100 with a thin frame
    // becomes 105, whose frame is 2.625.
    const DRect inner = GetInnerBox(w, h);
    const double iw = inner.right - inner.left, ih = inner.bottom - inner.top;
    const bool vertical = m_record.IsVertical();
    // Lines share the space across evenly, blank ones included; the early return above keeps this
    // from dividing by zero.
    const double across = (vertical ? iw : ih) / double(lines.size());
    int k = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int n = lines[i];
        // k runs on through all lines and stops at the record's capacity. A blank line never
        // enters this loop, so the division by n below does not meet a zero.
        for (int j = 0; j < n && k < StampRecord::kMaxCells; ++j, ++k) {
            double slot[4];
            if (vertical) {
                const double step = ih / n;
                // Vertical lines are set from right to left: with three lines in an inside from 0
                // to 90, the first takes 60 to 90 and the last 0 to 30.
                slot[0] = inner.right - double(i + 1) * across;
                slot[2] = slot[0] + across;
                slot[1] = inner.top + j * step;
                slot[3] = slot[1] + step;
            } else {
                const double step = iw / n;
                slot[1] = inner.top + double(i) * across;
                slot[3] = slot[1] + across;
                slot[0] = inner.left + j * step;
                slot[2] = slot[0] + step;
            }
            FitCellToSlot(m_record.cells[k], slot, vertical);
        }
    }
}

// Returns 1 when the font was made. The record is left alone even if another face has to stand in,
// so a stamp keeps its face name until Relayout replaces it.
int CTxStampParts::CreateStampFont(CDC*, CFont& font, double angle) const
{
    const CFontList& fonts = CFontList::Installed();
    std::string face = m_record.Face();
    const ENUMLOGFONT* entry = fonts.FindFace(face);
    if (!entry) {
        // A face this machine lacks draws in the Japanese default face.
        face = DefaultFace();
        entry = fonts.FindFace(face);
    }
    const BYTE charSet = entry ? entry->elfLogFont.lfCharSet : SHIFTJIS_CHARSET;
    const BYTE pitch =
        entry ? entry->elfLogFont.lfPitchAndFamily : BYTE(DEFAULT_PITCH | FF_DONTCARE);
    int escapement = 0;
    if (m_record.IsVertical()) {
        // On Windows the face name with a leading @ gives the glyphs turned for vertical writing,
        // and the line direction of -900 tenths of a degree then makes the text run downwards with
        // upright characters.
        if (charSet == SHIFTJIS_CHARSET)
            face.insert(0, 1, '@');
        escapement = -900;
    }
    // Radians become tenths of a degree: half of pi gives 900.
    const double tenths = angle * 1800.0 / 3.141592653589793;
    const int orientation = escapement + int(std::round(tenths));
    // The negative height asks for the character height without internal leading: a record size of
    // 720 gives -254, a size of 100 gives -35.
    return font.CreateFont(-MulDiv(254, m_record.size, 720), 0, escapement, orientation,
                           (m_record.style & StampRecord::kBold) ? FW_BOLD : FW_NORMAL,
                           (m_record.style & StampRecord::kItalic) ? 1 : 0, 0, 0, charSet,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, pitch,
                           face.c_str())
        ? 1
        : 0;
}

// Overwrites each measured cell with a size at origin 0, so LayoutCells has to follow before the
// stamp is drawn. Returns the font's widest character and line height, or zeros with the cells
// untouched when there is no context or font.
SIZE CTxStampParts::MeasureCells(CDC* dc)
{
    SIZE nominal{0, 0};
    if (!dc)
        return nominal;
    CFont font;
    if (!CreateStampFont(dc, font, 0.0))
        return nominal;
    CFont* old = dc->SelectObject(&font);
    // Extra spacing set on the context would be added to each extent, so it is switched off here
    // and put back afterwards.
    const int extra = dc->SetTextCharacterExtra(0);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    nominal = SIZE{tm.tmMaxCharWidth, tm.tmHeight};
    const std::string text = m_record.Text();
    int k = 0;
    WalkText(
        m_record,
        [&](std::size_t at, std::size_t n) {
            // Characters beyond the cells are walked but not measured, which keeps k inside the
            // array.
            if (k >= StampRecord::kMaxCells)
                return;
            const SIZE s = dc->GetTextExtent(text.data() + at, int(n));
            double* cell = m_record.cells[k++];
            cell[0] = cell[1] = 0.0;
            cell[2] = double(s.cx);
            cell[3] = double(s.cy);
        },
        [] {});
    dc->SetTextCharacterExtra(extra);
    dc->SelectObject(old);
    return nominal;
}

// Fits the cells to the present rectangle without changing the box or the font size; MeasureCells
// must come first, as LayoutCells consumes its sizes.
void CTxStampParts::LayoutToBox(CDC* dc)
{
    MeasureCells(dc);
    const std::vector<WORD> lines = SplitLines();
    const DRect r = GetRect();
    LayoutCells(lines, r.Width(), r.Height(), 0);
}

// Works the other way round from LayoutToBox: the font size stays and a square box is sized to it.
void CTxStampParts::LayoutNatural(CDC* dc)
{
    const SIZE m = MeasureCells(dc);
    const std::vector<WORD> lines = SplitLines();
    if (lines.empty())
        return;
    const double count = double(lines.size());
    const double longest = *std::max_element(lines.begin(), lines.end());
    const bool vertical = m_record.IsVertical();
    // Two vertical lines of at most three characters with 40 by 40 metrics need 80 by 120, so the
    // side is 120, and 160 for a round seal.
    double w = vertical ? count * m.cx : longest * m.cx;
    double h = vertical ? longest * m.cy : count * m.cy;
    double side = std::max(w, h);
    // A round seal sets its characters in the middle three quarters of the frame's inside: the
    // box grows so that they keep their size there.
    if (m_record.shape == StampRecord::kRoundSeal)
        side = side * 4.0 / 3.0;
    // Metrics are whole units at each size: the seal grows a little where they round against
    // it, so that laying it out again keeps the size.
    for (int i = 0; i < 16 && side > 0; ++i) {
        const double outer = side + 2 * GetFrameThickness(side, side);
        if (GetAutoSize(dc, outer, outer) >= m_record.size)
            break;
        side *= 1.01;
    }
    LayoutCells(lines, side, side, 1);
    SetNaturalSize(nullptr, nullptr);
}

// Measures the face once at size 200 and scales in proportion: a cell of 50 with a measured 80
// gives 200 * 50 / 80 = 125. When nothing can be measured the present size comes back, so callers
// see no change.
WORD CTxStampParts::GetAutoSize(CDC* dc, double w, double h) const
{
    const std::vector<WORD> lines = SplitLines();
    if (lines.empty() || !dc)
        return m_record.size;
    const WORD longest = *std::max_element(lines.begin(), lines.end());
    // Text made up of blank lines has no longest line to divide by.
    if (longest == 0)
        return m_record.size;
    const DRect inner = GetInnerBox(w, h);
    const double iw = inner.right - inner.left, ih = inner.bottom - inner.top;
    const double count = double(lines.size());
    double cellW, cellH;
    if (m_record.IsVertical()) {
        cellW = iw / count;
        cellH = ih / longest;
    } else {
        cellW = iw / longest;
        cellH = ih / count;
    }
    const double s = std::min(cellW, cellH);
    // A separate part carries the trial size, so the record of this const method stays as it is.
    // It gets just the fields that CreateStampFont reads.
    CTxStampParts probe;
    probe.m_record.SetFace(m_record.Face());
    probe.m_record.style = m_record.style;
    probe.m_record.direction = m_record.direction;
    probe.m_record.size = 200;
    CFont font;
    if (!probe.CreateStampFont(dc, font, 0.0))
        return m_record.size;
    CFont* old = dc->SelectObject(&font);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    // The larger of width and height is set against the smaller cell side, so the character fits
    // both ways.
    const double nominal = std::max(tm.tmMaxCharWidth, tm.tmHeight);
    // A size that is not finite must not reach the conversion to WORD below.
    if (nominal <= 0.0 || !std::isfinite(s))
        return m_record.size;
    // The field holds 10..9990: a tiny seal still gets a font, a huge one the largest size.
    const double size = std::round(200.0 * s / nominal);
    return WORD(std::clamp(size, 10.0, 9990.0));
}

// Lowers the size but does not raise it. The cells are laid out again because their measured sizes
// belong to the old font.
void CTxStampParts::ShrinkToFit(CDC* dc)
{
    const WORD fit = GetAutoSize(dc, m_textBoxSize.x, m_textBoxSize.y);
    if (fit < m_record.size && m_textBoxSize.x > 0 && m_textBoxSize.y > 0) {
        m_record.size = fit;
        LayoutToBox(dc);
    }
}

// The order matters: text and face are settled first because they decide the metrics, then the
// box, then the size, and last the cells, which depend on them all.
void CTxStampParts::Relayout(CDC* dc, const DPoint* newSize, int autoSize)
{
    if (!dc)
        dc = GetScreenDC();
    std::string text = m_record.Text();
    SjisToFullWidth(text);
    m_record.SetText(text); // cut to the record's 256 bytes on a character boundary

    const CFontList& fonts = CFontList::Installed();
    const ENUMLOGFONT* entry = fonts.FindFace(m_record.Face());
    // Unlike CreateStampFont, this changes the record: a face that is missing or has no Japanese
    // character set is replaced for good.
    if (!entry || entry->elfLogFont.lfCharSet != SHIFTJIS_CHARSET)
        m_record.SetFace(DefaultFace());

    // The first point stays and the second is moved to it plus the new size, so the box grows from
    // its first corner.
    if (newSize && GetPointCount() >= 2) {
        m_textBoxSize = *newSize;
        m_points[1] = DPoint{m_points[0].x + newSize->x, m_points[0].y + newSize->y};
        UpdateDisplayPoints();
    }
    if (autoSize)
        m_record.size = GetAutoSize(dc, m_textBoxSize.x, m_textBoxSize.y);
    LayoutToBox(dc);
    // A size chosen by the user is kept unless it is too large for the box; an automatic size has
    // been fitted already.
    if (!autoSize)
        ShrinkToFit(dc);
}
