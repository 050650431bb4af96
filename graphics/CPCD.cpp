#include "CPCD.h"

#include "platform/PhotoCdLibrary.h"
#include "platform/WaitCursor.h"

#include <mutex>

QUORVI_IMPLEMENT_SERIAL(CPCD, CObject, 0)

int CPCD::MapError(int libraryResult)
{
    switch (libraryResult & 0xFFFF) {
    case 0: return LOAD_OK;
    case 12: return LOAD_NOTKIND;
    case 3000:
    case 3005: return LOAD_BADFORMAT;
    case 3001:
    case 3002:
    case 3004:
    case 3006: return LOAD_READERROR;
    case 3003: return LOAD_NOMEMORY;
    default: return LOAD_OTHER;
    }
}

int CPCD::Load(const QString& path, int resolution, int format, CGlobalMem& dib)
{
    dib.Free();
    // The library keeps its open images in one table for the whole program: the print workers
    // that each read a picture of a Photo CD take their turns, from the opening to the close.
    static std::mutex turns;
    std::lock_guard<std::mutex> lock(turns);
    CPhotoCdLibrary& lib = CPhotoCdLibrary::Current();
    PcdImage image = 0;
    int r = lib.Open(path, image);
    if (r != 0)
        return MapError(r);
    {
        CWaitCursor wait;
        std::uint32_t mask = 0, other = 0;
        r = lib.QueryResolutions(image, mask, other);
        if (r == 0 && (resolution < 0 || resolution > 31 || !(mask & (1u << resolution))))
            r = PCD_ERR_NO_RESOLUTION;
        if (r == 0)
            r = lib.SetResolution(image, resolution);
        if (r == 0)
            r = lib.SetFormat(image, format);
        if (r == 0) {
            CGlobalMem picture;
            r = lib.Read(image, 0, picture);
            if (r == 0)
                dib = std::move(picture);
        }
    }
    lib.Close(image);
    return MapError(r);
}
