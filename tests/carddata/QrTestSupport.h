// Helpers of the QR tests: a page to draw on (a white image whose mapping puts 254 design units
// to the inch, the origin in the middle), a part of a given box, an edit site on a zoomed
// window, and the reading of the codes in an image with zbar (raw bytes, no conversion).
#pragma once

#include "carddata/CQRmakerPro.h"
#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/CTxRectParts.h"
#include "platform/CDC.h"

#include <QImage>
#include <QRegion>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <zbar.h>

namespace qrtest {

struct Decoded {
    std::string data;
    zbar::zbar_orientation_t orientation = zbar::ZBAR_ORIENT_UNKNOWN;
};

// Every QR code zbar reads in the image, its data as the raw bytes of the symbol.
inline std::vector<Decoded> Decode(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<unsigned char> bytes(std::size_t(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        std::memcpy(bytes.data() + std::size_t(y) * gray.width(), gray.constScanLine(y),
                    std::size_t(gray.width()));
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The symbol's bytes as they are: CP932 texts compare byte for byte.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    zbar::zbar_image_t* img = zbar::zbar_image_create();
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, unsigned(gray.width()), unsigned(gray.height()));
    zbar::zbar_image_set_data(img, bytes.data(), bytes.size(), nullptr);
    std::vector<Decoded> out;
    if (zbar::zbar_scan_image(scanner, img) > 0) {
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(img); s;
             s = zbar::zbar_symbol_next(s))
            out.push_back(
                {std::string(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s)),
                 zbar::zbar_symbol_get_orientation(s)});
    }
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return out;
}

// A white page of width x height design units drawn at dpi (the mapping's resolution). The
// device context reports reportedDpi (dpi when 0) and prints when printing is set.
struct Page {
    QImage image;
    CDC dc;

    Page(int dpi, double width, double height, bool printing, int reportedDpi = 0)
        : image(int(width * dpi / 254.0) + 1, int(height * dpi / 254.0) + 1, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image, reportedDpi ? reportedDpi : dpi);
        dc.m_bPrinting = printing ? TRUE : FALSE;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dpi, dpi);
        dc.SetViewportOrg(image.width() / 2, image.height() / 2);
    }
    ~Page() { dc.DeleteDC(); }

    // Pixels darker than mid-grey.
    int DarkPixels() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }
    // The bounding rectangle of the dark pixels (empty when none).
    QRect DarkBounds() const
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

// A rectangle part of width x height centred on the origin, turned by angle degrees.
inline std::unique_ptr<CTxRectParts> MakePart(double width, double height, double angle = 0.0)
{
    auto part =
        std::make_unique<CTxRectParts>(DRect{-width / 2, -height / 2, width / 2, height / 2});
    if (angle != 0.0)
        part->SetAngle(angle);
    return part;
}

// A window that only has a zoom.
class ZoomWindow : public CCanvasWindow {
public:
    explicit ZoomWindow(double zoom) : m_zoom(zoom) { }
    void LPtoDP(POINT*, int) override { }
    void DPtoLP(POINT*, int) override { }
    std::unique_ptr<CDC> GetClientDC(bool) override { return nullptr; }
    void InvalidateRect(const RECT*, bool) override { }
    void InvalidateRegion(const QRegion&, bool) override { }
    CCanvasWindow* SetCapture() override { return nullptr; }
    void ReleaseCapture() override { }
    double GetZoomPercent() const override { return m_zoom; }

private:
    double m_zoom;
};

// Registers a control as the application's for the life of the object.
class AppControl {
public:
    AppControl() { CQRmakerPro::SetAppControl(&control); }
    ~AppControl() { CQRmakerPro::SetAppControl(nullptr); }
    CQRmakerPro control;
};

} // namespace qrtest
