// Helpers of the barcode tests: a 400 dpi image with design units (1/10 mm) mapped onto it, and
// the zbar reader.
#pragma once

#include "BarcodeReader.h"
#include "platform/CDC.h"

#include <QImage>
#include <memory>
#include <string>
#include <vector>

namespace barcodetest {

constexpr int kDpi = 400;

// A white image of the given size in design units (plus a margin) with a DC whose logical units
// are design units, the origin at (margin, margin) units from the top-left.
struct Canvas {
    QImage image;
    CDC dc;
    Canvas(double widthUnits, double heightUnits, double margin = 40.0, bool printing = false)
    {
        const int w = int((widthUnits + 2 * margin) * kDpi / 254.0) + 2;
        const int h = int((heightUnits + 2 * margin) * kDpi / 254.0) + 2;
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        dc.AttachImage(&image, kDpi);
        dc.m_bPrinting = printing;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(kDpi, kDpi);
        dc.SetViewportOrg(int(margin * kDpi / 254.0), int(margin * kDpi / 254.0));
    }
};

using barcodereader::Decode;

} // namespace barcodetest
