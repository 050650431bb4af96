#include "COleClientItem.h"

#include "CompoundFile.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CMemoryException.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/MetafilePlayer.h"

#include <cstring>
#include <new>

QUORVI_IMPLEMENT_DYNAMIC(COleClientItem, CObject)

namespace {

constexpr BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::uint32_t Dword(const BYTE* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
        std::uint32_t(p[3]) << 24;
}

} // namespace

COleClientItem::COleClientItem(CTxPageDocument* document) : m_pDocument(document)
{ }

COleClientItem::~COleClientItem() = default;

bool COleClientItem::IsCompoundFile(const BYTE* data, std::size_t size)
{
    return compoundfile::CheckHeader(data, size);
}

void COleClientItem::ReadPresentation()
{
    m_presentation = Presentation{};
    std::string stream;
    // "\2OlePres" and three digits.
    const auto isPresentation = [](const std::u16string& name) {
        static const std::u16string prefix = u"\u0002OlePres";
        if (name.size() != prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0)
            return false;
        for (std::size_t i = prefix.size(); i < name.size(); ++i)
            if (name[i] < u'0' || name[i] > u'9')
                return false;
        return true;
    };
    if (!compoundfile::FindStream(reinterpret_cast<const BYTE*>(m_storage.data()), m_storage.size(),
                                  isPresentation, stream))
        return;
    const auto* p = reinterpret_cast<const BYTE*>(stream.data());
    const std::size_t n = stream.size();
    std::size_t at = 0;
    auto next = [&](std::uint32_t& v) {
        if (at + 4 > n)
            return false;
        v = Dword(p + at);
        at += 4;
        return true;
    };
    std::uint32_t marker = 0, format = 0, deviceSize = 0, aspect = 0, lindex = 0, advf = 0,
                  reserved = 0, width = 0, height = 0, size = 0;
    // Only standard clipboard formats (a marker, then the format number) are drawn.
    if (!next(marker) || (marker != 0xFFFFFFFF && marker != 0xFFFFFFFE) || !next(format))
        return;
    if (!next(deviceSize) || deviceSize < 4 || deviceSize - 4 > n - at)
        return;
    at += deviceSize - 4;
    if (!next(aspect) || !next(lindex) || !next(advf) || !next(reserved) || !next(width) ||
        !next(height) || !next(size) || size > n - at)
        return;
    Presentation pres;
    pres.format = format;
    pres.width = LONG(width);
    pres.height = LONG(height);
    pres.data.assign(stream, at, size);
    if (format == kFormatDib) {
        CGlobalMem block = CGlobalMem::Alloc(size);
        if (block.IsNull())
            return;
        std::memcpy(block.Data(), pres.data.data(), size);
        pres.dib = std::make_shared<CDIB>();
        if (pres.dib->SetBits(block) != 0)
            return;
    } else if (format != kFormatMetafilePict && format != kFormatEnhMetafile) {
        return;
    }
    m_presentation = std::move(pres);
}

void COleClientItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (!m_leading.empty())
            ar.Write(m_leading.data(), UINT(m_leading.size()));
        ar << DWORD(m_storage.size());
        if (!m_storage.empty())
            ar.Write(m_storage.data(), UINT(m_storage.size()));
        return;
    }

    m_leading.clear();
    m_storage.clear();
    m_state = emptyState;
    // Byte by byte until the count and the signature of the storage have been seen: nothing
    // after the item's body is consumed.
    std::string head;
    std::size_t leading = std::string::npos;
    while (head.size() < std::size_t(kMaxLeadingBytes) + 12) {
        BYTE b = 0;
        ar >> b;
        head.push_back(char(b));
        if (head.size() >= 12 && std::memcmp(head.data() + head.size() - 8, kSignature, 8) == 0) {
            leading = head.size() - 12;
            break;
        }
    }
    if (leading == std::string::npos)
        ar.ThrowError(CArchiveException::badSchema);
    const DWORD count = Dword(reinterpret_cast<const BYTE*>(head.data()) + leading);
    if (count < kMinStorageBytes)
        ar.ThrowError(CArchiveException::badSchema);
    const qint64 left = ar.BytesRemaining();
    if (left >= 0 && qint64(count) - 8 > left)
        ar.ThrowError(CArchiveException::endOfFile);
    std::string storage;
    try {
        storage.resize(count);
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    std::memcpy(storage.data(), kSignature, 8);
    ar.ReadExact(storage.data() + 8, UINT(count - 8));
    if (!IsCompoundFile(reinterpret_cast<const BYTE*>(storage.data()), storage.size()))
        ar.ThrowError(CArchiveException::badSchema);
    m_leading = head.substr(0, leading);
    m_storage = std::move(storage);
    m_state = loadedState;
    ReadPresentation();
}

BOOL COleClientItem::GetExtent(SIZE* size) const
{
    if (!m_bHasExtent || !size)
        return FALSE;
    *size = m_extent;
    return TRUE;
}

void COleClientItem::SetExtent(const SIZE& size)
{
    m_extent = size;
    m_bHasExtent = true;
}

BOOL COleClientItem::SetStoredBytes(const std::string& leading, const std::string& storage)
{
    if (leading.size() > std::size_t(kMaxLeadingBytes) ||
        !IsCompoundFile(reinterpret_cast<const BYTE*>(storage.data()), storage.size()))
        return FALSE;
    m_leading = leading;
    m_storage = storage;
    m_state = loadedState;
    ReadPresentation();
    return TRUE;
}

BOOL COleClientItem::CloneItemFrom(const COleClientItem& source)
{
    try {
        m_leading = source.m_leading;
        m_storage = source.m_storage;
    } catch (const std::bad_alloc&) {
        m_leading.clear();
        m_storage.clear();
        return FALSE;
    }
    m_presentation = source.m_presentation;
    m_nDrawAspect = source.m_nDrawAspect;
    m_bHasExtent = source.m_bHasExtent;
    m_extent = source.m_extent;
    m_state = source.m_state == emptyState ? emptyState : loadedState;
    return TRUE;
}

BOOL COleClientItem::Draw(CDC* dc, const RECT& r)
{
    if (!dc || r.right <= r.left || r.bottom <= r.top)
        return FALSE;
    if (DrawPresentation(*dc, r))
        return TRUE;
    const int saved = dc->SaveDC();
    CPen pen(PS_SOLID, 1, RGB(96, 96, 96));
    CBrush brush(RGB(224, 224, 224));
    dc->SelectObject(&pen);
    dc->SelectObject(&brush);
    dc->Rectangle(&r);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right - 1, r.bottom - 1);
    dc->MoveTo(r.right - 1, r.top);
    dc->LineTo(r.left, r.bottom - 1);
    dc->RestoreDC(saved);
    return TRUE;
}

bool COleClientItem::DrawPresentation(CDC& dc, const RECT& r) const
{
    const Presentation& p = m_presentation;
    const auto* bytes = reinterpret_cast<const BYTE*>(p.data.data());
    switch (p.format) {
    case kFormatDib:
        if (!p.dib || p.dib->IsEmpty())
            return false;
        p.dib->Draw(&dc, r);
        return true;
    case kFormatMetafilePict: {
        const RECT box{0, 0, p.width > 0 ? p.width : r.right - r.left,
                       p.height > 0 ? p.height : r.bottom - r.top};
        return CMetafilePlayer::PlayWindowsMetafile(dc, bytes, p.data.size(), r, box);
    }
    case kFormatEnhMetafile:
        return CMetafilePlayer::PlayEnhancedMetafile(dc, bytes, p.data.size(), r);
    default: return false;
    }
}

BOOL COleClientItem::IsBlank() const
{
    return m_storage.empty() ? TRUE : FALSE;
}

void COleClientItem::OnChange(int, DWORD)
{ }

void COleClientItem::Delete(BOOL autoDelete)
{
    m_state = emptyState;
    if (autoDelete)
        delete this;
}
