// Geometry shared by the code parts (barcode and customer barcode), whose content may be
// mirrored left-right (flag bit 0) and upside down (bit 1) as well as turned: the angle the
// content shows at, the bounding polygon, rotation, flipping, the placement of the content in the
// part's box and the resize that refits a code.
#pragma once

#include "graphics/Geometry.h"

class CDC;
class CTxEditSite;
class CTxRectParts;

namespace codepart {

// The angle the content shows at: 180 - angle when mirrored left-right, then 360 - that when
// upside down, normalised into [0, 360).
double MirrorCorrectedAngle(double angle, int flags);

// The four corners of the box of the part's two points grown by margin; turned about the box
// centre by the mirror-corrected angle unless the part is unturned.
void BoundingPolygon(const DRect& box, double angle, int flags, double margin, DPoint* out);

// The angle after turning by degrees with the mirror bits taken into account.
double RotatedAngle(double angle, int flags, double degrees);

// Toggles mirror bit (1 or 2) in flags; when afterwards the angle is exactly 180 and both bits
// are set, both are cleared and the angle becomes 0.
void ToggleMirror(int& flags, double& angle, int bit);

// A handle drag of a code part: with exactly one mirror bit set handle i (i < 7) acts as
// handle 6 - i; the offset is negated along a mirrored axis; the box is resized on the outline
// turned by the part's own angle; then every point moves by the caller's offset along a
// mirrored axis. Reports the factors; answers 0 when nothing changed.
int DragHandleMirrored(CTxRectParts& part, CTxEditSite* site, int handle, double dx, double dy,
                       double* sx, double* sy);

// Maps a point of the content's own frame (the unturned box, x right, y down) to logical
// coordinates: as the unmirrored part turned by its angle, then mirrored about the box centre
// (left-right for bit 0, upside down for bit 1); the box it fills is the bounding polygon.
struct ContentTransform {
    DPoint centre;
    int flags = 0;
    double radians = 0.0;
    DPoint Map(double x, double y) const;
};
ContentTransform MakeContentTransform(const DRect& box, double angle, int flags);

// The crossed box of a code that does not fit: the four sides of the polygon and its two
// diagonals with the black pen and no brush, corners truncated to integers. Nothing on a printer.
void DrawTooSmallMark(CDC* dc, const DPoint* corners);

} // namespace codepart
