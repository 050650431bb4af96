// The mark of a code part whose code does not fit its box, and which parts draw codes.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

class CDC;
class CTxParts;

namespace codepart {

// The crossed box of a code that does not fit: the four sides of the polygon and its two
// diagonals with the black pen and no brush, corners truncated to integers. Nothing on a printer.
void DrawTooSmallMark(CDC* dc, const DPoint* corners);
// The same crossed box with a solid pen of width 0 in the given colour.
void DrawCrossedBox(CDC* dc, const DPoint* corners, COLORREF color);

// Whether the part is one that can draw a barcode, a customer barcode or a QR code (barcode,
// customer-barcode, numbering and flow-in frame parts; not groups): the parts a codes-only pass
// over a printed label draws.
bool DrawsCodes(CTxParts* part);

// For a printed label whose codes are drawn apart from its bands (CDC::m_nCodePass), told before
// the label is drawn: whether the part may put anything down in the codes' pass (a code, or the
// text a code frame shows in its place), and whether it may put anything down in the bands. A
// frame's kind follows its field when it is merged: a frame that shows a code now, or is bound to
// the phone-book field, may show one; a bound frame may show text or a picture.
bool MayDrawInCodePass(CTxParts* part);
bool MayDrawInBands(CTxParts* part);

} // namespace codepart
