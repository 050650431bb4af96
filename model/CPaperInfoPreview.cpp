// Sheet and label previews of a paper definition, drawn into a caller's device context.
#include "CPaperInfo.h"

#include "platform/CDC.h"

#include <algorithm>

namespace {

// Records kept in inches are drawn from a copy in tenths of a millimetre, so that label
// positions of a fraction of an inch keep their place in the integer coordinates.
bool NeedsTenthMmCopy(const CPaperInfo& p)
{
    return p.m_nUnit == 1;
}

double PreviewScale(const CPaperInfo& p)
{
    // Matches the factor ConvertToTenthMm applies to inches, so the mapping fits the converted
    // copy that gets drawn: a sheet 8.5 inches wide spans 2159 units. Millimetre records are drawn
    // unconverted, at scale 1.
    return p.m_nUnit == 1 ? 254.0 : 1.0;
}

} // namespace

void CPaperInfo::SetupPreviewDC(CDC* pDC, const RECT& device, const DPoint* pOffset,
                                int upright) const
{
    const double f = PreviewScale(*this);
    const int w = int(m_dWidth * f), h = int(m_dHeight * f);
    // In isotropic mode the window extent has to be set before the viewport extent, since GDI
    // shrinks the viewport to keep both axes at one scale.
    pDC->SetMapMode(MM_ISOTROPIC);
    // A sheet to be drawn turned needs its sides exchanged to fit the device rectangle.
    if (upright)
        pDC->SetWindowExt(w, h);
    else
        pDC->SetWindowExt(h, w);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportExt(device.right - device.left, device.bottom - device.top);
    // Puts logical (0, 0) at the middle of the device rectangle, the origin that DrawSheetPreview
    // and DrawLabel expect.
    pDC->SetViewportOrg((device.left + device.right) / 2, (device.top + device.bottom) / 2);
    // Lowering the window origin moves the picture right and down by the offset, given in logical
    // units.
    if (pOffset)
        pDC->OffsetWindowOrg(-int(pOffset->x), -int(pOffset->y));
}

// Moves the origin from the sheet's centre to its top-left corner. DrawSheetPreview and DrawLabel
// make this shift themselves, so calling it before them would shift twice.
void CPaperInfo::OffsetOriginToCorner(CDC* pDC) const
{
    const double f = PreviewScale(*this);
    pDC->OffsetWindowOrg(int(m_dWidth * f / 2), int(m_dHeight * f / 2));
}

void CPaperInfo::DrawLabelShape(CDC* pDC, const DRect& box, int shape, CBrush* pBrush)
{
    // Coordinates lose their fractions here, which is why inch records are converted before
    // drawing.
    const int l = int(box.left), t = int(box.top), r = int(box.right), b = int(box.bottom);
    // Without a brush only the outline is drawn, in the pen the caller has selected.
    auto selectBrush = [&]() -> CGdiObject* {
        if (pBrush)
            return pDC->SelectObject(pBrush);
        return pDC->SelectStockObject(NULL_BRUSH);
    };
    switch (shape) {
    case kPaperShapeRect: {
        CGdiObject* old = selectBrush();
        pDC->Rectangle(l, t, r, b);
        if (old)
            pDC->SelectObject(old);
        break;
    }
    case kPaperShapeLine:
        pDC->MoveTo(l, t);
        pDC->LineTo(r, b);
        break;
    case kPaperShapeEllipse:
    case kPaperShapeCD: {
        CGdiObject* old = selectBrush();
        pDC->Ellipse(l, t, r, b);
        if (old)
            pDC->SelectObject(old);
        break;
    }
    case kPaperShapeTrimmedRect: {
        // The circle's diameter is the larger side. For a 600 x 400 box at (0, 0) it runs from (0,
        // -100) to (600, 500), so it cuts the box's corners. Adding s to the left edge keeps the
        // full diameter when s is odd.
        const int s = std::max(r - l, b - t);
        const int cx = l + (r - l) / 2, cy = t + (b - t) / 2;
        const int cl = cx - s / 2, ct = cy - s / 2, cr = cl + s, cb = ct + s;
        // The circle inside the box...
        pDC->SaveDC();
        {
            // Clip regions are in device units, so the box is converted first. RGN_AND keeps any
            // clipping already in force, and RestoreDC removes the added part.
            const RECT d = pDC->LPtoDPNormalized(RECT{l, t, r, b});
            CRgn clip;
            clip.CreateRectRgn(d.left, d.top, d.right, d.bottom);
            pDC->SelectClipRgn(&clip, RGN_AND);
            CGdiObject* old = selectBrush();
            pDC->Ellipse(cl, ct, cr, cb);
            if (old)
                pDC->SelectObject(old);
        }
        pDC->RestoreDC(-1);
        // ...and the box inside the circle.
        pDC->SaveDC();
        {
            const RECT d = pDC->LPtoDPNormalized(RECT{cl, ct, cr, cb});
            CRgn clip;
            clip.CreateEllipticRgn(d.left, d.top, d.right, d.bottom);
            pDC->SelectClipRgn(&clip, RGN_AND);
            // The first pass has already filled the shape, so this one draws just the box's edges
            // and leaves the hatching alone.
            CGdiObject* old = pDC->SelectStockObject(NULL_BRUSH);
            pDC->Rectangle(l, t, r, b);
            if (old)
                pDC->SelectObject(old);
        }
        pDC->RestoreDC(-1);
        break;
    }
    default: break; // other kinds draw nothing
    }
}

void CPaperInfo::DrawSheetPreview(CDC* pDC, const RECT& device, int direct, int direction,
                                  const int* pSelected, int front, const std::vector<int>* pHatch,
                                  int whiteFill) const
{
    // The turned copy is drawn without hatching or white fill, and its selected index counts
    // labels in the turned order. Copy also gives it a mirrored back when the record has none,
    // whereas direct drawing uses the back as it stands.
    if (!direct) {
        CPaperInfo turned;
        turned.Copy(*this);
        turned.Rotate90(direction);
        turned.DrawSheetPreview(pDC, device, 1, direction, pSelected, front, nullptr, 0);
        return;
    }
    // The copy has unit 2, so the nested call passes this test and the recursion ends.
    if (NeedsTenthMmCopy(*this)) {
        CPaperInfo copy(*this);
        copy.ConvertToTenthMm();
        copy.DrawSheetPreview(pDC, device, 1, direction, pSelected, front, pHatch, whiteFill);
        return;
    }

    const int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    // The outline is drawn around the centre origin. Right and bottom are derived from left and
    // top so that rounding does not narrow the sheet.
    const int left = int(-m_dWidth / 2), top = int(-m_dHeight / 2);
    const int right = int(left + m_dWidth), bottom = int(top + m_dHeight);
    if (whiteFill) {
        const RECT sheet{left, top, right, bottom};
        pDC->FillSolidRect(&sheet, RGB(255, 255, 255));
    }
    pDC->MoveTo(left, top);
    pDC->LineTo(right, top);
    pDC->LineTo(right, bottom);
    pDC->LineTo(left, bottom);
    pDC->LineTo(left, top);
    // From here on, drawing uses sheet coordinates measured from the top-left corner.
    pDC->OffsetWindowOrg(int(m_dWidth / 2), int(m_dHeight / 2));

    CPen dotPen(PS_DOT, 0, RGB(0, 0, 0));
    CBrush hatchBrush(HS_FDIAGONAL, RGB(0, 0, 0));
    // The selected label's pen is 3 device pixels wide.
    SIZE width{3, 3};
    pDC->DPtoLP(&width);
    // The minimum of 1 matters at high magnification, where three pixels may convert to 0 logical
    // units and a zero-width pen is only one pixel thick.
    CPen redPen(PS_SOLID, std::max<int>(width.cx, 1), RGB(255, 0, 0));

    const CPaperLayout& layout = Layout(front);
    // The hatch list holds one flag per label index and may be shorter than the number of labels;
    // missing entries mean not hatched.
    auto hatched = [&](int index) {
        return pHatch && index >= 0 && std::size_t(index) < pHatch->size() &&
            (*pHatch)[std::size_t(index)];
    };
    auto drawLabel = [&](int index, double x, double y, double w, double h, int shape,
                         double caliber, const CPaperDecoList& decos) {
        const bool selected = pSelected && *pSelected == index;
        CPen* oldPen = selected ? pDC->SelectObject(&redPen) : nullptr;
        DrawLabelShape(pDC, DRect{x, y, x + w, y + h}, shape,
                       hatched(index) ? &hatchBrush : nullptr);
        // The hole is centred on the label and outlined with the label's pen: for a label 1200
        // wide at x = 100 with calibre 410, it spans 495 to 905.
        if (caliber != 0) {
            const int c = int(caliber);
            const double cx = x + w / 2, cy = y + h / 2;
            DrawLabelShape(pDC, DRect{cx - c / 2.0, cy - c / 2.0, cx + c / 2.0, cy + c / 2.0},
                           kPaperShapeEllipse, nullptr);
        }
        if (oldPen)
            pDC->SelectObject(oldPen);
        if (decos.empty())
            return;
        // Decorations are in label coordinates, so the origin moves to the label's corner. The
        // same truncated integers move it back, so no drift builds up from label to label.
        pDC->OffsetWindowOrg(-int(x), -int(y));
        CPen* before = pDC->SelectObject(&dotPen);
        for (const PaperDeco& d : decos)
            DrawLabelShape(pDC, DRect{d.x1, d.y1, d.x2, d.y2}, d.kind, nullptr);
        if (before)
            pDC->SelectObject(before);
        pDC->OffsetWindowOrg(int(x), int(y));
    };

    if (m_nLayoutKind == kPaperLayoutFixed) {
        // The index runs on across blocks, row by row, matching GetLabelRect, so selection and
        // hatching refer to the same labels.
        int index = 0;
        for (const CPaperFixedBlock& b : layout.m_Blocks)
            for (double y : b.m_VertPos)
                for (double x : b.m_HorzPos)
                    drawLabel(index++, x, y, b.m_dWidth, b.m_dHeight, b.m_nShape, b.m_dCDCaliber,
                              b.m_Decos);
    } else if (m_nLayoutKind == kPaperLayoutFree) {
        int index = 0;
        for (const CPaperFreeLabel& l : layout.m_Labels)
            drawLabel(index++, l.m_dX, l.m_dY, l.m_dWidth, l.m_dHeight, l.m_nShape, l.m_dCDCaliber,
                      l.m_Decos);
    } else {
        // The whole sheet counts as label 0, so its hatch flag fills every decoration; the
        // selection is not shown here.
        CPen* before = pDC->SelectObject(&dotPen);
        for (const PaperDeco& d : layout.m_Decos)
            DrawLabelShape(pDC, DRect{d.x1, d.y1, d.x2, d.y2}, d.kind,
                           hatched(0) ? &hatchBrush : nullptr);
        if (before)
            pDC->SelectObject(before);
    }
    // Also puts the caller's pen and brush back before the local pens and the hatch brush are
    // destroyed.
    pDC->RestoreDC(saved);
}

// Draws the outline of one front label, without its decorations or centre hole. With direct 0 the
// index refers to the turned copy's numbering.
void CPaperInfo::DrawLabel(CDC* pDC, const RECT& device, int direct, int direction, int index) const
{
    if (!direct) {
        CPaperInfo turned;
        turned.Copy(*this);
        turned.Rotate90(direction);
        turned.DrawLabel(pDC, device, 1, direction, index);
        return;
    }
    if (NeedsTenthMmCopy(*this)) {
        CPaperInfo copy(*this);
        copy.ConvertToTenthMm();
        copy.DrawLabel(pDC, device, 1, direction, index);
        return;
    }
    DRect rect;
    int shape = 0;
    // Leaving before SaveDC keeps the state stack balanced when the index is out of range or the
    // layout has no labels.
    if (!GetLabelRect(index, rect, &shape, 1))
        return;
    const int saved = pDC->SaveDC();
    pDC->SetBkMode(TRANSPARENT);
    pDC->OffsetWindowOrg(int(m_dWidth / 2), int(m_dHeight / 2));
    DrawLabelShape(pDC, rect, shape, nullptr);
    pDC->RestoreDC(saved);
}
