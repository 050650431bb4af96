// Reads the one-dimensional codes in an image back with zbar, for the tests that prove drawn
// bars are right. Only test programs link zbar.
#pragma once

#include <zbar.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

namespace barcodereader {

struct Decoded {
    std::string type; // zbar's symbology name
    std::string data;
    bool gs1 = false; // a leading FNC1 marked the data as GS1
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
                std::string(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s)),
                (zbar::zbar_symbol_get_modifiers(s) & (1u << zbar::ZBAR_MOD_GS1)) != 0});
        }
    }
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return out;
}

// The bars of a customer barcode read off the image, left to right: 1 long, 2 upper semi-long,
// 3 lower semi-long, 4 timing (zbar does not read them).
inline std::vector<int> CustomerBarKinds(const QImage& image)
{
    struct Column {
        int top, bottom;
    };
    std::vector<Column> bars;
    bool inBar = false;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        if (top >= 0 && !inBar)
            bars.push_back({top, bottom});
        inBar = top >= 0;
    }
    int minTop = 1 << 30, maxBottom = 0;
    for (const auto& b : bars) {
        minTop = std::min(minTop, b.top);
        maxBottom = std::max(maxBottom, b.bottom);
    }
    const int tolerance = 3;
    std::vector<int> kinds;
    for (const auto& b : bars) {
        const bool up = b.top - minTop <= tolerance;
        const bool down = maxBottom - b.bottom <= tolerance;
        kinds.push_back(up && down ? 1 : up ? 2 : down ? 3 : 4);
    }
    return kinds;
}

} // namespace barcodereader
