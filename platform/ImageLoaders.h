// Picture loader result codes, and the loaders of JPEG, PNG, TIFF and GIF files: each decodes a
// file into a packed DIB (WinGdi.h, WinDib.h) in a new memory block that the caller then owns.
#pragma once

#include "GlobalMem.h"

#include <QString>

// Results of every picture loader of the program.
enum LoaderResult : int {
    LOAD_OK = 0,
    LOAD_NOMEMORY = 1,
    LOAD_NOTKIND = 2,   // not a picture of the expected kind
    LOAD_BADFORMAT = 3, // bad or unsupported format
    LOAD_READERROR = 4, // read error, also: the file cannot be opened
    LOAD_OTHER = 5,
};

// The largest picture any loader takes, in pixels: 100 million (10,000 x 10,000, or an A4
// page at 1,000 dpi), far beyond any picture laid on a card or a label. A file that declares
// more is answered LOAD_BADFORMAT before anything is allocated for its pixels.
constexpr long long kMaxPicturePixels = 100'000'000;
inline bool PictureSizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

// Each answers a loader result; on LOAD_OK dib holds a packed DIB of 1, 4, 8 or 24 bits per
// pixel, bottom row first, compression 0 (on failure dib is empty):
// - pictures of at most 2 colours of a palette give 1 bit, grey or palette pictures 8 bits
//   (a palette of at most 16 colours gives 4 bits), everything else 24 bits;
// - transparent pixels are laid on white.
// A file whose contents are of another kind than the loader's answers LOAD_NOTKIND.
int LoadJPEG(const QString& path, CGlobalMem& dib);
int LoadPNG(const QString& path, CGlobalMem& dib);
int LoadTIFF(const QString& path, CGlobalMem& dib);
int LoadGIF(const QString& path, CGlobalMem& dib);

class QImage;
// A packed DIB of the image at the depth the rules above give (empty when memory runs out);
// with palette8 a palette picture always gets 8 bits.
CGlobalMem PackedDibFromImage(const QImage& image, bool palette8 = false);
