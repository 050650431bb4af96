/*
 * Loads, keeps and stores one picture. A load from a path or a memory block first empties the item
 * and decodes into a fresh bitmap, so a failed load also loses the previous picture. For JPEG and
 * PNG the bytes of the file are kept where they fit the size limit, and a document stores them in
 * place of the pixels. Reading reverses this: a kind and a form word come first, and the form
 * decides whether pixels, file bytes or nothing follow.
 */
#include "CTxImageItem.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CMemoryException.h"
#include "graphics/CPCD.h"
#include "graphics/CWMF.h"
#include "platform/ImageLoaders.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>

#include <new>

QUORVI_IMPLEMENT_SERIAL(CTxImageItem, CObject, 0x80000005u)

namespace {

// Source files kept in memory larger than a picture the rules admit can be kept in are not
// cached (the bitmap is stored instead): the parts of any picture stay within what the clipboard
// of another copy of the program takes.
constexpr qint64 kMaxSourceBytes = kMaxPictureBytes;

} // namespace

CTxImageItem::CTxImageItem() = default;

CTxImageItem::CTxImageItem(const CTxImageItem& other)
    : CObject(), m_nShareCount(0), m_dwKind(other.m_dwKind), m_source(other.m_source)
{
    // A source with an empty CDIB gives the copy an empty CDIB of its own; a source with none
    // leaves the pointer null.
    if (other.m_pDib) {
        NewDib();
        if (!other.m_pDib->IsEmpty())
            m_pDib->Copy(*other.m_pDib);
    }
}

CTxImageItem::~CTxImageItem()
{
    Clear();
}

void CTxImageItem::Clear()
{
    m_dwKind = kNone;
    m_source.clear();
    // clear alone may keep the buffer, which can be as large as a whole picture file.
    m_source.shrink_to_fit();
    CDIB::ReleaseShared(m_pDib);
}

void CTxImageItem::NewDib()
{
    // The old bitmap may have other holders, so only this item's hold is dropped. The count of 1
    // on the new one is this item's own hold.
    CDIB::ReleaseShared(m_pDib);
    m_pDib = new CDIB;
    m_pDib->ShareCount() = 1;
}

bool CTxImageItem::HasBitmap() const
{
    return m_pDib && !m_pDib->IsEmpty();
}

void CTxImageItem::Release(CTxImageItem*& item)
{
    if (!item)
        return;
    // An item that was never counted goes from 0 to -1 and is deleted too, so this also disposes
    // of one fresh from Clone.
    if (--item->m_nShareCount <= 0)
        delete item;
    item = nullptr;
}

int CTxImageItem::LoadFile(const QString& path, PhotoCDOptions options)
{
    return LoadCommon(path, false, 3, 11, options);
}

int CTxImageItem::LoadFileEx(const QString& path, const int* resolution, const int* format)
{
    // No callback is passed, so a Photo CD load cannot be cancelled on this route.
    return LoadCommon(path, true, resolution ? *resolution : 3, format ? *format : 11, nullptr);
}

int CTxImageItem::LoadCommon(const QString& path, bool allowMetafile, int resolution, int format,
                             PhotoCDOptions options)
{
    Clear();
    NewDib();
    // Set before any return, so a cancelled Photo CD load reports LOAD_OTHER and not the result of
    // an earlier load.
    m_nLoadResult = LOAD_OTHER;
    const QString ext = path.right(4).toUpper();
    CGlobalMem block;
    DWORD kind = kNone;
    int result = LOAD_OTHER;
    if (ext == QLatin1String(".TIF")) {
        result = LoadTIFF(path, block);
        kind = kTiff;
    } else if (ext == QLatin1String(".GIF")) {
        result = LoadGIF(path, block);
        kind = kGif;
    } else if (ext == QLatin1String(".PNG")) {
        result = LoadPNG(path, block);
        kind = kPng;
    } else if (ext == QLatin1String(".JPG")) {
        result = LoadJPEG(path, block);
        kind = kJpeg;
    } else if (ext == QLatin1String(".PCD")) {
        // The callback may rewrite both codes, so it has to run before Load uses them.
        if (options && !options(&resolution, &format)) {
            CDIB::ReleaseShared(m_pDib);
            return 0;
        }
        CPCD pcd;
        result = pcd.Load(path, resolution, format, block);
        kind = kPhotoCD;
    } else if (allowMetafile && (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF"))) {
        CWMF wmf;
        result = wmf.Load(path);
        if (result == 0)
            result = wmf.RenderToDIB(96, 96, block);
        kind = kBitmapFile;
    } else {
        // The BMP loader fills m_pDib itself, so this branch returns early and skips the block
        // handling below.
        m_nLoadResult = m_pDib->LoadBMP(path);
        if (m_nLoadResult != LOAD_OK) {
            CDIB::ReleaseShared(m_pDib);
            return 0;
        }
        m_dwKind = kBitmapFile;
        return 1;
    }
    // Decoding and taking over the block can each fail; result carries the first failure to the
    // shared clean-up.
    if (result == LOAD_OK)
        result = m_pDib->SetBits(block);
    m_nLoadResult = result;
    if (result != LOAD_OK) {
        block.Free();
        CDIB::ReleaseShared(m_pDib);
        m_dwKind = kNone;
        return 0;
    }
    m_dwKind = kind;
    // Failing to get the file's bytes is no load failure: the kind stays, the source is empty, and
    // Serialize stores the pixels.
    if (kind == kJpeg || kind == kPng) {
        QFile file(path);
        if (OpenRegularFile(file) == 0 && file.size() <= kMaxSourceBytes) {
            const QByteArray bytes = file.readAll();
            // A short read is dropped, as a partial file would be stored in place of the pixels.
            // Fewer than 3 bytes cannot be stored, because sizes 0 to 2 would read back as form
            // codes.
            if (bytes.size() == file.size() && bytes.size() >= 3)
                m_source.assign(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    return 1;
}

int CTxImageItem::AttachDIB(CGlobalMem& block, const QByteArray& fileBytes)
{
    Clear();
    m_nLoadResult = LOAD_OTHER;
    if (block.IsNull())
        return 0;
    NewDib();
    m_nLoadResult = m_pDib->SetBits(block);
    if (m_nLoadResult != LOAD_OK) {
        CDIB::ReleaseShared(m_pDib);
        return 0;
    }
    m_dwKind = kMemoryBitmap;
    // The leading bytes decide the kind. A file over the limit leaves a memory bitmap, which is
    // stored as pixels.
    if (fileBytes.size() <= kMaxSourceBytes) {
        if (fileBytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
            m_dwKind = kPng;
        else if (fileBytes.startsWith(QByteArrayLiteral("\xff\xd8\xff")))
            m_dwKind = kJpeg;
    }
    if (m_dwKind != kMemoryBitmap)
        m_source.assign(fileBytes.constData(), std::size_t(fileBytes.size()));
    return 1;
}

void CTxImageItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_dwKind;
        // The size doubles as the form word: a JPEG of 5000 bytes is written as 6, 5000 and then
        // the bytes.
        if (m_source.size() >= 3) {
            ar << DWORD(m_source.size());
            ar.Write(m_source.data(), UINT(m_source.size()));
        } else if (!HasBitmap()) {
            ar << kFormNoPicture;
        } else if (!ar.GetFileName().isEmpty()) {
            ar << kFormCompressed;
            m_pDib->SerializeCompressed(ar);
        } else {
            ar << kFormRaw;
            m_pDib->Serialize(ar);
        }
        return;
    }

    Clear();
    NewDib();
    DWORD kind = 0, form = 0;
    ar >> kind >> form;
    m_dwKind = kind;
    // Form 2 matches no branch and leaves an empty bitmap, so HasBitmap answers false.
    if (form == kFormRaw) {
        m_pDib->Serialize(ar);
    } else if (form == kFormCompressed) {
        m_pDib->SerializeCompressed(ar);
    } else if (form >= 3) {
        // A size beyond what the archive still holds cannot be right: refuse it before
        // allocating.
        const qint64 left = ar.BytesRemaining();
        // A negative count skips the check.
        if (left >= 0 && qint64(form) > left)
            ar.ThrowError(3); // end of file
        try {
            m_source.resize(form);
        } catch (const std::bad_alloc&) {
            throw CMemoryException();
        }
        ar.ReadExact(m_source.data(), UINT(form));
        // Decoded straight from memory (no temporary file is needed), under the same rule as
        // the picture files: a picture that declares more than the program takes is refused
        // before anything is allocated for it. Nothing is read from the disc here: stored bytes
        // that do not decode are damaged contents of the file, not a fault of the disc.
        CGlobalMem block;
        // Any kind other than kJpeg is decoded as PNG here. fromRawData does not copy, so m_source
        // must stay unchanged until the decoder returns.
        const int result = DecodePicture(
            QByteArray::fromRawData(m_source.data(), qsizetype(form)),
            kind == kJpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"), block);
        if (result == LOAD_NOMEMORY)
            throw CMemoryException();
        if (result != LOAD_OK || m_pDib->SetBits(block) != 0)
            ar.ThrowError(CArchiveException::genericError);
    }
}
