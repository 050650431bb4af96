// The drawing context a graphic object draws through: CFDC with the loading of the object's
// line, arrow and paint records. A part builds one on the handle of the device context it draws
// into, loads its styles, calls one shape operation and lets it go.
#pragma once

#include "CFDC.h"
#include "DrawStyles.h"

class CTxFDC : public CFDC {
public:
    explicit CTxFDC(HDC hdc);
    ~CTxFDC() override;

    // Writes the default records into every record given (each may be null).
    static void InitStyles(LineStyle* line, ArrowStyle* arrow, PaintStyle* paint);

    // Loads the records (each may be null; the arrow record only together with a line record)
    // and the picture for fill kind 4 (the packed DIB of the object's image; not owned, it must
    // outlive the drawing), then corrects the loaded values.
    void SetStyle(const LineStyle* line, const ArrowStyle* arrow, const PaintStyle* paint,
                  const CGlobalMem* picture = nullptr);
    // The dotted white outline of exclusive-or drag feedback; no arrowheads, no fill. Returns 0.
    int SetTrackingStyle();
};
