// The render cache of a part: the cached off-screen rendering (owned) and the key records it was
// made for (owned, in order: points key, rectangle key for rectangle parts, class key). Empty
// after construction; a copy of a part starts with an empty cache.
#pragma once

#include "CTxCacheKey.h"

#include "graphics/CMaskDib.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

// The cached rendering as printers get it: a crop of it (zoomed) blended over white, and the
// device pixels the part covers, relative to the picture's top-left corner.
struct CTxPrintedPiece {
    QRect crop; // in pixels of the rendering
    int zoom = 1;
    QImage image;
    QRegion covered;
};

class CTxOwnedList {
public:
    CTxOwnedList() = default;
    ~CTxOwnedList() { DeleteAll(); }
    CTxOwnedList(const CTxOwnedList&) = delete;
    CTxOwnedList& operator=(const CTxOwnedList&) = delete;

    // Deletes the rendering and every key record.
    void DeleteAll();
    bool IsEmpty() const { return !m_rendering && m_keys.empty(); }

    void AddKey(std::unique_ptr<CTxCacheKey> key) { m_keys.push_back(std::move(key)); }
    int GetKeyCount() const { return int(m_keys.size()); }
    CTxCacheKey* GetKey(int i) const
    {
        return i >= 0 && i < int(m_keys.size()) ? m_keys[std::size_t(i)].get() : nullptr;
    }

    // The cached rendering: image and mask of the part at the device size of the points key.
    void SetRendering(std::unique_ptr<CMaskDib> rendering) { m_rendering = std::move(rendering); }
    CMaskDib* GetRendering() const { return m_rendering.get(); }
    bool HasRendering() const { return bool(m_rendering); }

    // The rendering's printed piece for a crop and zoom (null: not made yet); it goes with the
    // rendering. Every label of a print job draws the same piece, which a PDF then holds once.
    const CTxPrintedPiece* GetPrintedPiece(const QRect& crop, int zoom) const
    {
        return m_printed && m_printed->crop == crop && m_printed->zoom == zoom ? m_printed.get()
                                                                               : nullptr;
    }
    void SetPrintedPiece(std::unique_ptr<CTxPrintedPiece> piece) { m_printed = std::move(piece); }

private:
    std::unique_ptr<CMaskDib> m_rendering;
    std::unique_ptr<CTxPrintedPiece> m_printed;
    std::vector<std::unique_ptr<CTxCacheKey>> m_keys;
};
