// Reads the one-dimensional codes in an image back with zbar, for the tests that prove drawn
// bars are right. Only test programs link zbar.
#pragma once

#include <zbar.h>

#include <QImage>
#include <string>
#include <vector>

namespace barcodereader {

struct Decoded {
    std::string type; // zbar's symbology name
    std::string data;
};

// Every code zbar finds in the image.
inline std::vector<Decoded> Decode(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const auto w = std::size_t(gray.width());
    std::vector<unsigned char> bytes(w * std::size_t(gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        std::copy_n(gray.constScanLine(y), w, bytes.data() + std::size_t(y) * w);

    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    // Short codes are refused by default.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODE39, zbar::ZBAR_CFG_MIN_LEN, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODABAR, zbar::ZBAR_CFG_MIN_LEN, 1);
    zbar::zbar_image_t* img = zbar::zbar_image_create();
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, unsigned(gray.width()), unsigned(gray.height()));
    zbar::zbar_image_set_data(img, bytes.data(), bytes.size(), nullptr);
    std::vector<Decoded> out;
    if (zbar::zbar_scan_image(scanner, img) > 0) {
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(img); s;
             s = zbar::zbar_symbol_next(s)) {
            out.push_back(Decoded{
                zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s)),
                std::string(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s))});
        }
    }
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return out;
}

} // namespace barcodereader
