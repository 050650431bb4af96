// The one table of picture files that card records and flow-in frames accept, chosen by the
// last four characters of the path in upper case: ".TIF", ".GIF", ".PNG", ".JPG", ".PCD" as
// bitmaps, ".WMF" and ".EMF" as metafiles, anything else as a Windows bitmap.
#pragma once

#include <QString>

class CDIB;
class CWMF;

namespace cardpicture {

enum class Kind { Bitmap, Metafile };

// Asks for the Photo CD resolution and colour format; 0 declines.
using PhotoCdOptions = int (*)(int* resolution, int* format);

Kind KindOf(const QString& path);

// Loads the file: a bitmap into dib, a metafile into wmf. Returns 1 on success, 0 when the file
// is missing, unreadable or declined (Photo CD); on failure neither output holds a picture.
int Load(const QString& path, PhotoCdOptions options, CDIB& dib, CWMF& wmf, Kind* kind);

} // namespace cardpicture
