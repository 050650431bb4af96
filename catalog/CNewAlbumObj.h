// The thumbnail of a picture file found in a folder: a CAlbumObj that also remembers the file's
// size and last-write time, so that a thumbnail cache can tell whether it still fits the file.
// The cache files (Quorvi.alb) are lists of these objects.
#pragma once

#include "CAlbumObj.h"

#include <cstdint>

class CNewAlbumObj : public CAlbumObj {
    QUORVI_DECLARE_SERIAL(CNewAlbumObj)

public:
    CNewAlbumObj() = default;

    // 0 taken (block emptied), 2 refused: not an uncompressed packed DIB that fits its block.
    // (1, "cannot be locked", cannot happen with our memory blocks.) Records the bit count.
    int AttachDIB(CGlobalMem& block);
    // 0 loaded, 1 no memory, 2 not a usable DIB, 3 the file cannot be read or decoded. The
    // kind follows the last four characters of the path (any case): .WMF/.EMF metafiles are
    // rendered at screen resolution, .JPG .PNG .TIF .GIF through the picture loaders, .PCD at
    // pcdResolution, anything else as a Windows bitmap.
    // pcdResolution: the size a Photo CD image is read at (1 128 x 192 for thumbnails, 3 512 x
    // 768 for a preview).
    int LoadImageFile(const QString& path, int pcdResolution = 1);
    // Shrinks the thumbnail (nearest neighbour, same depth) to fit boxWidth x boxHeight (0:
    // boxWidth); never enlarges. 0 done or nothing to do, 1 no memory, 2 no picture.
    int MakeThumbnail(int boxWidth, int boxHeight = 0);
    void Free();

    // Reads and writes the cache form: note, name, time, file size, width, height, DIB size
    // and the DIB. An entry whose stored picture does not add up is read whole but keeps no
    // thumbnail (IsUsable() is then false).
    void Serialize(CArchive& ar) override;
    bool IsUsable() const { return HasThumbnail() && m_nWidth > 0 && m_nHeight > 0; }

    std::string m_strNote;       // always empty
    std::int64_t m_modified = 0; // seconds since 1970 (stored as 32 bits)
    DWORD m_dwFileSize = 0;
    int m_nBitCount = 0; // not stored

    // The largest DIB a cache entry may carry; larger ones are refused before allocating.
    static constexpr DWORD kMaxCachedDib = 16u << 20;
};
