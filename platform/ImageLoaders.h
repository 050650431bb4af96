// Picture loader result codes; the one rule for the size of every picture the program takes;
// decoding JPEG, PNG, TIFF, GIF and BMP pictures under that rule, from files (the loaders) and
// from memory (the stored pictures of documents and designs, the clipboard): each gives a packed
// DIB (WinGdi.h, WinDib.h) in a new memory block that the caller then owns.
#pragma once

#include "GlobalMem.h"

#include <QByteArray>
#include <QString>

class QImage;
class QIODevice;

// Results of every picture loader of the program.
enum LoaderResult : int {
    LOAD_OK = 0,
    LOAD_NOMEMORY = 1,
    LOAD_NOTKIND = 2,   // not a picture of the expected kind
    LOAD_BADFORMAT = 3, // bad or unsupported format
    LOAD_READERROR = 4, // read error, also: the file cannot be opened
    LOAD_OTHER = 5,
    LOAD_TOOLARGE = 6, // a picture larger than PictureSizeAllowed takes
};

// The largest picture the program takes, wherever it comes from (a picture file of any kind, a
// rendered metafile, the stored picture of a document or a design, the clipboard, a scanner):
// at most kMaxPictureSide pixels a side and 100 million pixels in all (10,000 x 10,000, or an A4
// page at 1,000 dpi), far beyond any picture laid on a card or a label. What is taken is held,
// saved, opened again and printed by any process under the same rule; a picture that declares
// more is answered LOAD_TOOLARGE before anything is allocated for its pixels.
constexpr long long kMaxPicturePixels = 100'000'000;
constexpr long long kMaxPictureSide = 0x10000;
inline bool PictureSizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width <= kMaxPicturePixels / height;
}
// The most bytes such a picture is kept in: its file as the program keeps it (eight bytes a
// pixel, as a PNG of 16-bit colours with alpha holds them uncompressed, with room for the file's
// own records), or its decoded bitmap, which is smaller.
constexpr long long kMaxPictureBytes = kMaxPicturePixels * 8 + (16LL << 20);

// Decoded pictures become packed DIBs of 1, 4, 8 or 24 bits per pixel, bottom row first,
// compression 0:
// - pictures of at most 2 colours of a palette give 1 bit, grey or palette pictures 8 bits
//   (a palette of at most 16 colours gives 4 bits), everything else 24 bits;
// - transparent pixels are laid on white.

// Decodes a picture of format (as Qt's image readers name them: "jpeg", "png", "tiff", "gif",
// "bmp"; empty: whichever kind its content shows) from the device's current position into dib;
// a loader result (LOAD_NOTKIND when no reader takes the content). Every decode of the program
// goes through here: the call sets up the decoder for the rule itself, whatever the process did
// before, and leaves it as it found it.
int DecodePicture(QIODevice& device, const QByteArray& format, CGlobalMem& dib);
// The same from bytes in memory.
int DecodePicture(const QByteArray& bytes, const QByteArray& format, CGlobalMem& dib);

// The loaders of picture files: each answers a loader result, with the picture in dib on
// LOAD_OK (on failure dib is empty). A file whose contents are of another kind than the
// loader's answers LOAD_NOTKIND.
int LoadJPEG(const QString& path, CGlobalMem& dib);
int LoadPNG(const QString& path, CGlobalMem& dib);
int LoadTIFF(const QString& path, CGlobalMem& dib);
int LoadGIF(const QString& path, CGlobalMem& dib);

// A packed DIB of the image at the depth the rules above give (empty when memory runs out or
// the image is larger than the rule takes); with palette8 a palette picture always gets 8 bits.
CGlobalMem PackedDibFromImage(const QImage& image, bool palette8 = false);
