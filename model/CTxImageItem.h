// The picture behind an image part and a picture background: the decoded bitmap, the kind of
// file it came from and, for JPEG and PNG, the file's own bytes (stored in the document in their
// compressed form and decoded again when the document is opened).
//
// Items are shared between a part and its copies (undo snapshots) and counted: the share count
// is 0 when made; every owner calls AddRef when it takes the item and Release when it lets go;
// the owner that brings the count to 0 deletes the item.
#pragma once

#include "graphics/CObject.h"

#include <QByteArray>
#include <QString>
#include <string>

class CArchive;
class CDIB;
class CGlobalMem;

class CTxImageItem : public CObject {
    QUORVI_DECLARE_SERIAL(CTxImageItem)

public:
    enum Kind : DWORD {
        kNone = 0,
        kMemoryBitmap = 1, // handed over in memory (scanner, clipboard)
        kBitmapFile = 2,   // BMP file or metafile
        kPhotoCD = 3,
        kGif = 4,
        kTiff = 5,
        kJpeg = 6,
        kPng = 7,
    };
    // Stored forms after the kind; 3 and above: the number of source bytes that follow.
    static constexpr DWORD kFormRaw = 0;
    static constexpr DWORD kFormCompressed = 1;
    static constexpr DWORD kFormNoPicture = 2;

    // Photo CD options callback: may change resolution and format; 0 cancels the load.
    using PhotoCDOptions = int (*)(int* resolution, int* format);

    CTxImageItem();
    // Share count 0, same kind, its own copy of the source bytes and of the bitmap.
    CTxImageItem(const CTxImageItem& other);
    CTxImageItem& operator=(const CTxImageItem&) = delete;
    ~CTxImageItem() override;

    CTxImageItem* Clone() const { return new CTxImageItem(*this); }

    // Kind 0, source bytes dropped, the bitmap let go (deleted by its last holder).
    void Clear();
    // 1 on success, 0 on failure. The kind follows the last four characters of the path in upper
    // case (.TIF .GIF .PNG .JPG .PCD, anything else a BMP file).
    int LoadFile(const QString& path, PhotoCDOptions options = nullptr);
    // The same with metafiles (.WMF, .EMF) accepted and the Photo CD codes given directly.
    int LoadFileEx(const QString& path, const int* resolution = nullptr,
                   const int* format = nullptr);
    // Takes a packed DIB (kind 1): 1 when taken, 0 when refused (the caller keeps the block).
    // fileBytes: the PNG or JPEG file the picture was decoded from (a picture another program
    // copied); the item then keeps and stores those bytes as it keeps a picture file's, and is
    // of that file's kind. Other bytes are ignored.
    int AttachDIB(CGlobalMem& block, const QByteArray& fileBytes = QByteArray());
    // The loader result (platform/ImageLoaders.h) of the last LoadFile, LoadFileEx or AttachDIB:
    // why a picture was not taken (LOAD_TOOLARGE for one larger than the program takes);
    // LOAD_OK after a success and before any of them.
    int GetLoadResult() const { return m_nLoadResult; }

    void Serialize(CArchive& ar) override;

    // The bitmap (null when none) and its block handle.
    CDIB* GetDIB() const { return m_pDib; }
    bool HasBitmap() const;
    DWORD GetKind() const { return m_dwKind; }
    const std::string& GetSourceBytes() const { return m_source; }

    // Shared ownership.
    int GetShareCount() const { return m_nShareCount; }
    int AddRef() { return ++m_nShareCount; }
    // Drops one reference held in item; deletes the item at the last one. item becomes null.
    static void Release(CTxImageItem*& item);

private:
    int LoadCommon(const QString& path, bool allowMetafile, int resolution, int format,
                   PhotoCDOptions options);
    void NewDib();

    int m_nShareCount = 0;
    DWORD m_dwKind = kNone;
    std::string m_source; // the complete JPEG or PNG file, or empty
    CDIB* m_pDib = nullptr;
    int m_nLoadResult = 0; // LOAD_OK; not stored, not copied
};
