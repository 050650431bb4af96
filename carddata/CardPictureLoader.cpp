/*
 * Empties both outputs, picks a loader by the path's suffix and reports 1 or 0. Metafiles and
 * Windows bitmaps load straight into their objects; the other formats are decoded into a
 * CGlobalMem block that goes to CDIB::SetBits. A new metafile suffix belongs in KindOf, a new
 * bitmap suffix in the chain in Load.
 */
#include "CardPictureLoader.h"

#include "graphics/CDIB.h"
#include "graphics/CPCD.h"
#include "graphics/CWMF.h"
#include "platform/GlobalMem.h"
#include "platform/ImageLoaders.h"

#include <QFileInfo>

namespace cardpicture {

Kind KindOf(const QString& path)
{
    const QString ext = path.right(4).toUpper();
    if (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF"))
        return Kind::Metafile;
    return Kind::Bitmap;
}

int Load(const QString& path, PhotoCdOptions options, CDIB& dib, CWMF& wmf, Kind* kind)
{
    dib.Free();
    wmf.Free();
    // The kind is reported before the file is checked, so the caller has it on failure too.
    const Kind k = KindOf(path);
    if (kind)
        *kind = k;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    if (k == Kind::Metafile) {
        if (wmf.Load(path) != 0) {
            wmf.Free();
            return 0;
        }
        return 1;
    }
    const QString ext = path.right(4).toUpper();
    CGlobalMem block;
    int result = LOAD_OTHER;
    if (ext == QLatin1String(".TIF"))
        result = LoadTIFF(path, block);
    else if (ext == QLatin1String(".GIF"))
        result = LoadGIF(path, block);
    else if (ext == QLatin1String(".PNG"))
        result = LoadPNG(path, block);
    else if (ext == QLatin1String(".JPG"))
        result = LoadJPEG(path, block);
    else if (ext == QLatin1String(".PCD")) {
        // Without an options callback these two values are used unchanged.
        int resolution = 3, format = 13;
        if (options && !options(&resolution, &format))
            return 0; // declined: no picture rather than an empty one
        result = CPCD().Load(path, resolution, format, block);
    } else {
        if (dib.LoadBMP(path) != 0 || dib.IsEmpty()) {
            dib.Free();
            return 0;
        }
        return 1;
    }
    // LOAD_OK alone is not enough: a null block, a failed SetBits or an empty bitmap also counts
    // as failure.
    if (result != LOAD_OK || block.IsNull() || dib.SetBits(block) != 0 || dib.IsEmpty()) {
        block.Free();
        dib.Free();
        return 0;
    }
    return 1;
}

} // namespace cardpicture
