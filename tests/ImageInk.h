// The ink of a picture: how many of its pixels are dark (grey below the middle). Tests compare
// the weight of strokes drawn in different ways by it.
#pragma once

#include <QImage>

inline int DarkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}
