// Drawing an image whose alpha channel marks see-through pixels, on any target of the drawing
// layer.
#pragma once

#include "CDC.h"

class QImage;

// Stretches the image over the logical rectangle under the clip region; where the image is
// transparent the target keeps what it shows. A printer, which has no raster operations to
// combine a mask with the page, is sent the image with its alpha channel as the picture's own
// mask (an image sent again is one picture of the document). keepColours: the printer is sent
// the picture compressed without loss (as DrawPrintedPicture).
BOOL DrawTransparentImage(CDC* dc, int x, int y, int width, int height, const QImage& image,
                          bool keepColours = false);
