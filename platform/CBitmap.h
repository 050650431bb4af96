// A device-dependent bitmap: the target of a memory DC. Held as a Format_RGB32 QImage whatever
// depth it reports.
#pragma once

#include "CGdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
public:
    // bits: rows top first, each padded to 2 bytes (may be null: the bitmap starts black).
    // Depth 1 gives a monochrome bitmap (0 black, 1 white); 24 and 32 give colour ones.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
    // A bitmap of the DC's depth (monochrome for a memory DC that has none selected yet).
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Takes a copy of an image (converted to RGB32).
    BOOL CreateFromImage(const QImage& image, int bitsPixel = 32);
    int GetBitmap(BITMAP* bitmap) const;
    SIZE GetSize() const;

    // The pixels (null when not created). Changes show in a DC the bitmap is selected into.
    QImage* Image();
    const QImage* Image() const;
};
