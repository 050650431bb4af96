// CPCD: reads one picture of a Photo CD image file at a chosen resolution and colour format
// into a packed DIB, through the Photo CD library (platform/PhotoCdLibrary.h).
#pragma once

#include "CObject.h"
#include "platform/GlobalMem.h"
#include "platform/ImageLoaders.h"

#include <QString>

class CPCD : public CObject {
    QUORVI_DECLARE_SERIAL(CPCD)

public:
    CPCD() = default;
    ~CPCD() override = default;

    // dib is emptied first and receives the picture on success; answers a loader result.
    // resolution: 1 128x192, 2 256x384, 3 512x768, 4 1024x1536; format: 10 grey, 11 full
    // colour, 13 256 colours.
    int Load(const QString& path, int resolution, int format, CGlobalMem& dib);
    // The loader result of a library result (its low 16 bits).
    static int MapError(int libraryResult);
};
