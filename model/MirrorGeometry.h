// Geometry shared by the rectangle parts whose content may be mirrored left-right (flag bit 0)
// and upside down (bit 1) as well as turned (barcodes, customer barcodes, numbering, stamps, art
// text, text and flow-in frames): the angle the content shows at, the bounding polygon,
// rotation, flipping, the mapping of a dragged handle into the box's own frame, the resize by a
// handle and the placement of the content in the part's box.
#pragma once

#include "graphics/Geometry.h"

class CTxEditSite;
class CTxRectParts;

namespace mirror {

// The angle the content shows at: 180 - angle when mirrored left-right, then 360 - that when
// upside down, normalised into [0, 360).
double MirrorCorrectedAngle(double angle, int flags);

// The four corners of the box of the part's two points grown by margin; turned about the box
// centre by the mirror-corrected angle unless the part is unturned.
void BoundingPolygon(const DRect& box, double angle, int flags, double margin, DPoint* out);

// The angle after turning by degrees: with exactly one mirror bit set the turn runs the other
// way round.
double RotatedAngle(double angle, int flags, double degrees);

// Toggles mirror bit (1 or 2) in flags; when afterwards the angle is exactly 180 and both bits
// are set, both are cleared and the angle becomes 0 (a double flip is a half turn).
void ToggleMirror(int& flags, double& angle, int bit);

// A dragged handle and its delta in the box's own frame: with exactly one mirror bit set handle
// i (0..7, clockwise from the top-left corner) acts as handle 6 - i (14 - i when negative); the
// delta is turned by minus the mirror-adjusted angle (180 - angle for bit 0, 360 - angle for
// bit 1), and dy changes sign when exactly one bit is set.
int MapHandleForMirror(int handle, double& dx, double& dy, double angle, int flags);

// A handle drag of a mirrored part: the box is resized on its outline turned by the part's own
// angle as if it were unmirrored, then every point moves by the offset along a mirrored axis.
// Reports the factors; answers 0 when nothing changed.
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

} // namespace mirror
