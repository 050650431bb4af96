// The render cache of a part: the cached off-screen rendering (owned) and the key records it was
// made for (owned, in order: points key, rectangle key for rectangle parts, class key). Empty
// after construction; a copy of a part starts with an empty cache.
#pragma once

#include "CTxCacheKey.h"

#include "graphics/CMaskDib.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    bool IsEmpty() const { return !m_content.rendering && m_content.keys.empty(); }

    // Empties the cache. While a print job keeps renderings on this thread (KeptRenderings),
    // the rendering and its keys go there instead, for the same part to take back (TakeBack).
    void Flush(const void* owner);
    // Takes back what Flush kept for owner, into an empty cache; false when nothing is kept.
    bool TakeBack(const void* owner);

    void AddKey(std::unique_ptr<CTxCacheKey> key) { m_content.keys.push_back(std::move(key)); }
    int GetKeyCount() const { return int(m_content.keys.size()); }
    CTxCacheKey* GetKey(int i) const
    {
        return i >= 0 && i < int(m_content.keys.size()) ? m_content.keys[std::size_t(i)].get()
                                                        : nullptr;
    }

    // The cached rendering: image and mask of the part at the device size of the points key.
    void SetRendering(std::unique_ptr<CMaskDib> rendering)
    {
        m_content.rendering = std::move(rendering);
    }
    CMaskDib* GetRendering() const { return m_content.rendering.get(); }
    bool HasRendering() const { return bool(m_content.rendering); }

    // The rendering's printed pieces for a crop and zoom (null: not made yet); they go with the
    // rendering. Every label of a print job at the same place in its cell draws the same piece,
    // which a PDF then holds once; labels in other columns or rows may see another crop of the
    // part (their cells fall on other device pixels), and a few pieces are kept.
    const CTxPrintedPiece* GetPrintedPiece(const QRect& crop, int zoom) const;
    void SetPrintedPiece(std::shared_ptr<const CTxPrintedPiece> piece);

    // While print jobs keep renderings (KeptRenderings on any thread), the piece of a crop and
    // zoom of a rendering with these pixels (its digest) is made once for all the threads that
    // print (make, when no thread made it yet) and shared; otherwise it is made. A piece make
    // cannot make (null) is not kept.
    static std::shared_ptr<const CTxPrintedPiece>
    SharedPrintedPiece(const std::array<std::uint64_t, 2>& rendering, const QRect& crop, int zoom,
                       const std::function<std::unique_ptr<CTxPrintedPiece>()>& make);

    // For the time of a print job on this thread: the renderings that the parts' caches flush
    // after every label are kept (the most recent ones, some megabytes), so that a part that
    // looks the same on every label is rendered once, not once a label. Nested scopes share the
    // outermost one.
    class KeptRenderings {
    public:
        KeptRenderings();
        ~KeptRenderings();
        KeptRenderings(const KeptRenderings&) = delete;
        KeptRenderings& operator=(const KeptRenderings&) = delete;

    private:
        friend class CTxOwnedList;
        struct Data;
        std::unique_ptr<Data> d;
    };

private:
    struct Content {
        std::unique_ptr<CMaskDib> rendering;
        std::vector<std::shared_ptr<const CTxPrintedPiece>> printed; // the latest used first
        std::vector<std::unique_ptr<CTxCacheKey>> keys;
        std::size_t Bytes() const;
    };
    Content m_content;
};
