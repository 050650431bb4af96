/*
 * Draws a crossed box for a code that does not fit, and sorts parts by dynamic type into a codes
 * pass and a bands pass. The sorting reads only the part's current state. A bound frame can belong
 * to both passes, so the two answers are not opposites.
 */
#include "CodePartGeometry.h"

#include "CTxBarcodeParts.h"
#include "CTxCustomerBarParts.h"
#include "CTxFrameParts.h"
#include "CTxNumberingParts.h"

#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/WinGdi.h"

namespace codepart {

void DrawTooSmallMark(CDC* dc, const DPoint* c)
{
    DrawCrossedBox(dc, c, RGB(0, 0, 0));
}

void DrawCrossedBox(CDC* dc, const DPoint* c, COLORREF color)
{
    if (!dc || dc->IsPrinting())
        return;
    const int saved = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    CPen pen(PS_SOLID, 0, color);
    dc->SelectObject(&pen);
    POINT p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = POINT{LONG(c[i].x), LONG(c[i].y)};
    dc->MoveTo(p[0]);
    // The last step, i = 4, wraps to corner 0 and closes the box.
    for (int i = 1; i <= 4; ++i)
        dc->LineTo(p[i % 4]);
    dc->MoveTo(p[0]);
    dc->LineTo(p[2]);
    dc->MoveTo(p[1]);
    dc->LineTo(p[3]);
    // Puts the caller's pen back before the local pen is destroyed.
    dc->RestoreDC(saved);
}

bool DrawsCodes(CTxParts* part)
{
    return dynamic_cast<CTxBarcodeParts*>(part) || dynamic_cast<CTxCustomerBarParts*>(part) ||
        dynamic_cast<CTxNumberingParts*>(part) || dynamic_cast<CTxFrameParts*>(part);
}

bool MayDrawInCodePass(CTxParts* part)
{
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part)) {
        const int kind = frame->m_nKind;
        const bool codeKind =
            (kind >= CTxFrameParts::kBarcodeFirst && kind <= CTxFrameParts::kCustomerBar) ||
            kind == CTxFrameParts::kQr;
        // A bound kQr frame passes here and in MayDrawInBands.
        return frame->IsPhoneBookQr() || (frame->IsBound() && codeKind);
    }
    if (auto* number = dynamic_cast<CTxNumberingParts*>(part))
        return number->m_barcode.m_nSymbology >= 0;
    return dynamic_cast<CTxBarcodeParts*>(part) || dynamic_cast<CTxCustomerBarParts*>(part);
}

bool MayDrawInBands(CTxParts* part)
{
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part))
        return !frame->IsPhoneBookQr();
    // Complements the test in MayDrawInCodePass, so a numbering part falls in exactly one pass: 0
    // in the codes, -1 in the bands.
    if (auto* number = dynamic_cast<CTxNumberingParts*>(part))
        return number->m_barcode.m_nSymbology < 0;
    return !dynamic_cast<CTxBarcodeParts*>(part) && !dynamic_cast<CTxCustomerBarParts*>(part);
}

} // namespace codepart
