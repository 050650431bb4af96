// An embedded object as this program keeps it: the client item of the object-linking layer,
// which does not exist here. An item read from a document keeps the bytes it was stored with
// and writes them back unchanged; it draws the presentation stored in its storage (the first
// "\2OlePres" stream holding a metafile, an enhanced metafile or a DIB) or, without one, a
// placeholder box; it reports an extent only when one was given to it (SetExtent), as a server
// would.
//
// Stored body (what the original container wrote for an item): a few leading fields, then the
// item's storage as a DWORD byte count followed by a compound file (the structured-storage
// format with the signature D0 CF 11 E0 A1 B1 1A E1). Reading finds the count directly in front
// of the signature within the first kMaxLeadingBytes bytes and checks the compound-file header
// against the count (version and sector size, byte order, a count of whole sectors, the first
// FAT and directory sectors inside it). A body that cannot be delimited that way raises the
// archive's error: the document is refused rather than misread.
#pragma once

#include "graphics/CObject.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>

class CArchive;
class CDC;
class CDIB;
class CTxPageDocument;

class COleClientItem : public CObject {
    QUORVI_DECLARE_DYNAMIC(COleClientItem)

public:
    // Item states of the object-linking layer.
    enum ItemState {
        emptyState = 0,
        loadedState = 1,
        openState = 2,
        activeState = 3,
        activeUIState = 4
    };
    // Change notifications (OnChange).
    enum Notification {
        kChanged = 0,
        kSaved = 1,
        kClosed = 2,
        kRenamed = 3,
        kChangedState = 4,
        kChangedAspect = 5
    };
    static constexpr int kMaxLeadingBytes = 256;
    static constexpr std::size_t kMinStorageBytes = 3 * 512;

    explicit COleClientItem(CTxPageDocument* document = nullptr);
    ~COleClientItem() override;
    COleClientItem(const COleClientItem&) = delete;
    COleClientItem& operator=(const COleClientItem&) = delete;

    void Serialize(CArchive& ar) override;

    CTxPageDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CTxPageDocument* document) { m_pDocument = document; }
    ItemState GetItemState() const { return m_state; }
    void SetItemState(ItemState state) { m_state = state; }
    bool IsInPlaceActive() const { return m_state == activeState || m_state == activeUIState; }
    DWORD GetDrawAspect() const { return m_nDrawAspect; }

    // The object's extent in 0.01 mm; FALSE when the object cannot report one.
    BOOL GetExtent(SIZE* size) const;
    // The extent the object reports from now on (what a server would tell).
    void SetExtent(const SIZE& size);
    void ForgetExtent() { m_bHasExtent = false; }

    // The stored bytes: leading fields and the storage (compound file).
    const std::string& GetLeadingBytes() const { return m_leading; }
    const std::string& GetStorageBytes() const { return m_storage; }
    // Sets both; FALSE (nothing changed) when the storage is not a compound file this item can
    // delimit.
    BOOL SetStoredBytes(const std::string& leading, const std::string& storage);
    // Takes a copy of another item's object; FALSE when memory runs out.
    BOOL CloneItemFrom(const COleClientItem& source);

    // Draws the object into a device rectangle: a placeholder box (grey, framed and crossed).
    BOOL Draw(CDC* dc, const RECT& rect);
    // Whether the item is one no part holds (the document then drops it).
    virtual BOOL IsBlank() const;
    virtual void OnChange(int notification, DWORD param);
    // Ends the item; with autoDelete it is also deleted.
    void Delete(BOOL autoDelete = TRUE);

    // Checks a compound file's header against its byte count.
    static bool IsCompoundFile(const BYTE* data, std::size_t size);

    // Clipboard formats of stored presentations that can be drawn.
    static constexpr DWORD kFormatMetafilePict = 3;
    static constexpr DWORD kFormatDib = 8;
    static constexpr DWORD kFormatEnhMetafile = 14;
    // The stored presentation found in the storage: its format (0 none), size in 0.01 mm and
    // data.
    DWORD GetPresentationFormat() const { return m_presentation.format; }
    SIZE GetPresentationSize() const { return SIZE{m_presentation.width, m_presentation.height}; }

protected:
    struct Presentation {
        DWORD format = 0;
        LONG width = 0;
        LONG height = 0;
        std::string data;
        std::shared_ptr<CDIB> dib; // format 8, decoded
    };
    void ReadPresentation();
    bool DrawPresentation(CDC& dc, const RECT& rect) const;

    Presentation m_presentation;
    CTxPageDocument* m_pDocument = nullptr;
    ItemState m_state = emptyState;
    DWORD m_nDrawAspect = 1; // content
    bool m_bHasExtent = false;
    SIZE m_extent{0, 0};
    std::string m_leading;
    std::string m_storage;
};
