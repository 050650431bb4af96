// Drawing of the seal stamp: the frame through the drawing context, the characters as glyph
// outlines scaled into their stored cells; through an off-screen image with a block effect.
#include "CTxStampParts.h"

#include "graphics/CGlyphOutline.h"
#include "graphics/CTxFDC.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxEditSite.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"
#include "platform/WinGdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Serves both as the paper of a plain stamp and as the ink of an inverted one.
constexpr COLORREF kWhite = 0xFFFFFF;

// The key of a cached rendering: the record and the text box size.
class CTxStampCacheKey : public CTxCacheKey {
public:
    StampRecord record;
    DPoint size;

    // The record is compared byte by byte and it holds the cells too, so a new layout counts as a
    // different stamp just as a new text does.
    bool operator==(const CTxStampCacheKey& o) const
    {
        return size == o.size && std::memcmp(&record, &o.record, sizeof record) == 0;
    }
};

LONG RoundHalfAway(double v)
{
    return LONG(std::round(v));
}

} // namespace

// Without an effect the stamp goes straight to the caller's context. With one, CTxBlockEffectFrame
// calls back into DrawStamp, so both ways share the same drawing code.
void CTxStampParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2)
        return;
    if (!m_blockEffect.HasEffect()) {
        DrawStamp(dc, site);
        return;
    }
    // The key is built from the record and box size at the moment of the call, so a later
    // comparison sees the part as it stands then.
    auto makeKey = [this]() {
        auto key = std::make_unique<CTxStampCacheKey>();
        key->record = m_record;
        key->size = m_textBoxSize;
        return key;
    };
    CTxBlockEffectParams params;
    params.margin = 20.0;
    params.iterations = 50;
    params.strength = m_blockEffect.blur;
    params.sides = 15;
    params.rectKey = true;
    params.angle = m_dAngle;
    params.flags = m_wFlags;
    params.drawShape = [this, site](CDC& target, int) { DrawStamp(&target, site); };
    // The cast rejects a null pointer and keys of other classes before the contents are compared.
    params.matchClassKey = [makeKey](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxStampCacheKey*>(key);
        return k && *k == *makeKey();
    };
    params.makeClassKey = [makeKey]() -> std::unique_ptr<CTxCacheKey> { return makeKey(); };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}

void CTxStampParts::DrawStamp(CDC* dc, CTxEditSite*)
{
    if (!dc || GetPointCount() < 2)
        return;
    // The font is fitted when the text is laid out, never while drawing: drawing (and printing)
    // leaves the part as it is.
    const DRect r = GetRect();
    const int left = int(r.left), top = int(r.top);
    // The side is at least 10, so the window extent below cannot be zero: a 4 by 3 box gives 10, a
    // 120 by 80 box gives 120.
    const int side = std::max({int(r.right) - left, int(r.bottom) - top, 10});
    const int saved = dc->SaveDC();
    // A square of side logical units at the box's top-left corner becomes (0, 0)-(side, side).
    POINT corners[2] = {{left, top}, {left + side, top + side}};
    // The corners must be converted while the caller's mapping is still in force; after SetMapMode
    // the same numbers would land elsewhere.
    dc->LPtoDP(corners, 2);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(side, side);
    // The square keeps its device pixels and only the origin moves, so drawing coordinates now
    // count from the box's corner, as the stored cells do.
    dc->SetViewportOrg(corners[0].x, corners[0].y);
    dc->SetViewportExt(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
    const int oldBk = dc->SetBkMode(TRANSPARENT);

    const double w = r.Width(), h = r.Height();
    const DRect box{0.0, 0.0, w, h};
    const DPoint centre{w / 2, h / 2};

    LineStyle line;
    line.kind = 1;
    line.width = GetFrameThickness(w, h);
    line.color = m_record.color;
    PaintStyle paint;
    paint.fillKind = 1;
    // Inverted wins over transparent: the frame is then filled with the stamp colour and
    // DrawCharacters writes in white.
    if (m_record.inverted)
        paint.color = m_record.color;
    else if (m_record.style & StampRecord::kTransparent)
        paint.fillKind = 0;
    else
        paint.color = kWhite;
    // The frame is turned by an angle already adjusted for mirroring: 30 degrees becomes 330 with
    // flag 1, 150 with flag 2 and 210 with both. A half turn leaves the frame looking the same, so
    // 150 shows the same tilt as 330.
    double angle = m_dAngle;
    if (angle != 0.0) {
        if (m_wFlags & 1)
            angle = 360.0 - angle;
        if (m_wFlags & 2)
            angle = angle <= 180.0 ? 180.0 - angle : 540.0 - angle;
    }
    {
        CTxFDC fdc(dc->GetSafeHdc());
        fdc.SetStyle(&line, nullptr, &paint);
        if (m_record.shape == StampRecord::kSquareSeal)
            fdc.DrawRoundRect(box, 0.2 * w, 0.2 * h, angle, centre.x, centre.y);
        else
            fdc.DrawEllipse(box, angle, centre.x, centre.y);
    }
    // The characters get the plain angle together with the flags, because DrawCharGlyph mirrors
    // the points itself after turning them.
    DrawCharacters(dc, centre, PartDegreesToRadians(m_dAngle), m_wFlags);

    dc->SetBkMode(oldBk);
    dc->RestoreDC(saved);
}

// The index counts characters in text order, the order in which MeasureCells and LayoutCells fill
// the cells. A CR LF takes no cell, and characters past kMaxCells are not drawn.
void CTxStampParts::DrawCharacters(CDC* dc, const DPoint& centre, double angle, int flags)
{
    CFont font;
    // The font is made unturned; the rotation is applied to the outline points in DrawCharGlyph.
    if (!CreateStampFont(dc, font, 0.0))
        return;
    const COLORREF ink = m_record.inverted ? kWhite : m_record.color;
    CPen pen(PS_SOLID, 0, ink);
    CBrush brush;
    brush.CreateSolidBrush(ink);
    CFont* oldFont = dc->SelectObject(&font);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldFill = dc->SetPolyFillMode(WINDING); // glyph contours use the non-zero rule
    const std::string text = m_record.Text();
    int index = 0;
    for (std::size_t i = 0; i < text.size() && index < StampRecord::kMaxCells;) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            i += 2;
            continue;
        }
        const std::size_t n = cp932::CharLength(text, i);
        // Two bytes form one code with the lead byte on top: 0x88 and 0xA0 give 0x88A0.
        const UINT code = n == 2 ? UINT((BYTE(text[i]) << 8) | BYTE(text[i + 1])) : BYTE(text[i]);
        DrawCharGlyph(dc, code, index++, centre, angle, flags);
        i += n;
    }
    // The old objects go back before font, pen and brush are destroyed on return, since GDI does
    // not delete an object that is still selected.
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

// Fetches the glyph's contours, squeezes, turns and mirrors them point by point, and draws them as
// one path so that the fill rule can cut holes across contours.
void CTxStampParts::DrawCharGlyph(CDC* dc, UINT code, int index, const DPoint& centre, double angle,
                                  int flags)
{
    if (index < 0 || index >= StampRecord::kMaxCells)
        return;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const double* cell = m_record.cells[index];
    const double cellW = cell[2] - cell[0], cellH = cell[3] - cell[1];
    const LONG L = RoundHalfAway(cell[0]), T = RoundHalfAway(cell[1]);
    const bool vertical = m_record.IsVertical();
    // A vertical font runs down the page with its descent side on the left, so the baseline stands
    // tmDescent in from the cell's left edge. Horizontal text has its baseline tmAscent below the
    // top.
    const int ox = int(vertical ? L + tm.tmDescent : L);
    const int oy = int(vertical ? T : T + tm.tmAscent);

    CGlyphOutline outline;
    const GlyphContour* c = nullptr;
    const int contours = outline.GetOutline(*dc, code, &c);
    if (contours <= 0)
        return;
    dc->BeginPath();
    for (int k = 0; k < contours; ++k, c = c->Next()) {
        std::vector<POINT> pts;
        try {
            pts.resize(c->count);
        } catch (const std::bad_alloc&) {
            break; // the remaining contours are left out
        }
        CGlyphOutline::ToLogicalPoints(*dc, *c, pts.data(), ox, oy);
        for (POINT& p : pts) {
            double x = p.x, y = p.y;
            // Scaling shrinks but does not enlarge: with a font width of 100 and a cell of 80, a
            // point 50 from the left edge moves to 40.
            if (tm.tmMaxCharWidth > cellW && tm.tmMaxCharWidth > 0)
                x = L + (x - L) * cellW / tm.tmMaxCharWidth;
            if (tm.tmHeight > cellH && tm.tmHeight > 0)
                y = T + (y - T) * cellH / tm.tmHeight;
            // Turning must come before mirroring; swapped, the glyph would turn the opposite way.
            if (angle != 0.0) {
                DPoint q{x, y};
                RotatePoints(angle, centre.x, centre.y, &q, 1);
                x = q.x;
                y = q.y;
            }
            if (flags & 1)
                x = 2 * centre.x - x;
            if (flags & 2)
                y = 2 * centre.y - y;
            p = POINT{RoundHalfAway(x), RoundHalfAway(y)};
        }
        dc->PolyBezier(pts.data(), int(pts.size()));
        dc->CloseFigure();
    }
    dc->EndPath();
    dc->StrokeAndFillPath();
}
