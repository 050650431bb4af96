// The metafile player's bitmaps: DIBs carried in records checked and copied into one block, and
// the blit, stretch and set-to-device records of both kinds of metafile that draw them.

#include "MetafilePlayerInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace metafileplayerdetail {

namespace {

// The side limit of 65536 and the 256 MB limit on the rows bound what a record's header can make
// CopyDib allocate; 64-bit values keep the products from overflowing.
constexpr std::int64_t kMaxDibSide = 0x10000;
constexpr std::int64_t kMaxDibBytes = std::int64_t(256) << 20;

} // namespace

// Rebuilds a DIB as one block: a 40-byte header, then three masks or 4-byte colours, then the
// rows. With bits null the rows follow the colour table inside header. All checks come before the
// first write to out, so a refused bitmap leaves it unchanged.
bool CopyDib(const ByteReader& header, const ByteReader* bits, UINT usage, DibCopy& out)
{
    const DWORD infoSize = header.U32(0);
    if (!header.Ok())
        return false;
    std::int64_t width, height;
    int bpp;
    DWORD compression = BI_RGB, clrUsed = 0;
    // With DIB_PAL_COLORS the table holds 2-byte palette indices in place of 4-byte colours.
    std::size_t entrySize = usage == DIB_PAL_COLORS ? 2 : 4;
    std::size_t tableAt = infoSize;
    // The old 12-byte header has unsigned 16-bit sides, 3-byte colours and no colour count, so
    // clrUsed stays 0 and means a full table.
    if (infoSize == 12) {
        width = header.U16(4);
        height = header.U16(6);
        bpp = header.U16(10);
        if (usage != DIB_PAL_COLORS)
            entrySize = 3;
    } else if (infoSize >= 40 && infoSize <= 1024) {
        width = header.S32(4);
        // A negative height marks rows stored from the top down; the sign is kept and only the
        // magnitude is limited.
        height = header.S32(8);
        bpp = header.U16(14);
        compression = header.U32(16);
        clrUsed = header.U32(32);
    } else {
        return false;
    }
    if (!header.Ok() || width <= 0 || width > kMaxDibSide || height == 0 ||
        std::abs(height) > kMaxDibSide)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    DWORD masks[3] = {0, 0, 0};
    bool bitfields = false;
    if (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        bitfields = true;
        // In a 40-byte header the masks follow it; larger headers hold them.
        for (int i = 0; i < 3; ++i)
            masks[i] = header.U32(40 + 4 * i);
        if (infoSize == 40)
            tableAt += 12;
    } else if (compression != BI_RGB) {
        // Compressed rows are refused, since the row size worked out below holds only for
        // uncompressed ones.
        return false;
    }
    std::size_t entries = 0;
    // At 8 bits a count of 0 or 300 gives 256 entries and a count of 16 gives 16. Deeper bitmaps
    // get no table.
    if (bpp <= 8) {
        const std::size_t full = std::size_t(1) << bpp;
        entries = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
    }
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 units, so
    // 32 bytes.
    const std::int64_t stride = ((width * bpp + 31) / 32) * 4;
    const std::int64_t rowBytes = stride * std::abs(height);
    if (rowBytes > kMaxDibBytes)
        return false;
    const BYTE* table = header.Bytes(tableAt, entries * entrySize);
    // A null table is a failure only when entries were expected.
    if (!table && entries)
        return false;
    const BYTE* rows;
    if (bits)
        rows = bits->Bytes(0, std::size_t(rowBytes));
    else
        rows = header.Bytes(tableAt + entries * entrySize, std::size_t(rowBytes));
    if (!rows || !header.Ok())
        return false;

    // An 8-bit bitmap of 10 by 10 with 256 colours takes 40 + 1024 + 120 = 1184 bytes; the block
    // is sized in units of 4 bytes, rounded up, here 296.
    const std::size_t tableBytes = bitfields ? 12 : entries * 4;
    const std::size_t total = 40 + tableBytes + std::size_t(rowBytes);
    out.block.assign((total + 3) / 4, 0);
    BYTE* p = reinterpret_cast<BYTE*>(out.block.data());
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(bpp);
    h.biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = DWORD(rowBytes);
    h.biClrUsed = DWORD(entries);
    std::memcpy(p, &h, sizeof h);
    BYTE* t = p + 40;
    if (bitfields) {
        std::memcpy(t, masks, 12);
    } else {
        for (std::size_t i = 0; i < entries; ++i) {
            BYTE* e = t + 4 * i;
            // The palette the indices refer to is not consulted, so a grey ramp stands in: of 16
            // entries index 5 becomes 5 * 255 / 15 = 85. Indices past the table wrap round, and a
            // table of one entry is black, which avoids a division by 0.
            if (usage == DIB_PAL_COLORS) {
                const int index = table[2 * i] | (table[2 * i + 1] << 8);
                const BYTE grey = BYTE(entries > 1 ? (index % entries) * 255 / (entries - 1) : 0);
                e[0] = e[1] = e[2] = grey;
            } else {
                // A 3-byte colour fills the first three bytes, and the fourth is cleared in either
                // case.
                std::memcpy(e, table + entrySize * i, entrySize == 3 ? 3 : 4);
                e[3] = 0;
            }
        }
    }
    out.bitsOffset = 40 + tableBytes;
    std::memcpy(p + out.bitsOffset, rows, std::size_t(rowBytes));
    out.width = LONG(width);
    out.height = LONG(height);
    return true;
}

// Pattern blits and device-independent bitmaps.
bool Player::WindowsBitmaps(const metafile::WmfRecord& rec)
{
    // Arguments run last to first here too: the raster operation comes at the front and the
    // target's x at the end of the fixed part.
    const ByteReader& p = rec.params;
    switch (rec.function) {
    case 0x061D: // pattern blit
        if (p.Has(0, 12))
            m_dc.PatBlt(p.S16(10), p.S16(8), p.S16(6), p.S16(4), p.U32(0));
        break;
    case 0x0940: {            // DIB bit blit
        if (p.Size() == 18) { // without a bitmap: a pattern blit
            m_dc.PatBlt(p.S16(16), p.S16(14), p.S16(10), p.S16(8), p.U32(0));
            break;
        }
        // This check also keeps the subtraction in the next step from going below 0.
        if (!p.Has(0, 16))
            break;
        DibCopy dib;
        if (!CopyDib(p.Sub(16, p.Size() - 16), nullptr, DIB_RGB_COLORS, dib))
            break;
        // A bit blit does not scale, so the source takes the target's width and height.
        const int w = p.S16(10), h = p.S16(8);
        StretchDib(p.S16(14), p.S16(12), w, h, p.S16(6), p.S16(4), w, h, dib, p.U32(0));
        break;
    }
    case 0x0B41: { // DIB stretch blit
        // At exactly 22 bytes there is no bitmap. An unused word at 12 then moves the target's
        // fields up by 2 compared with the form that carries one.
        if (p.Size() == 22) {
            m_dc.PatBlt(p.S16(20), p.S16(18), p.S16(16), p.S16(14), p.U32(0));
            break;
        }
        if (!p.Has(0, 20))
            break;
        DibCopy dib;
        if (!CopyDib(p.Sub(20, p.Size() - 20), nullptr, DIB_RGB_COLORS, dib))
            break;
        StretchDib(p.S16(18), p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8), p.S16(6),
                   p.S16(4), dib, p.U32(0));
        break;
    }
    case 0x0F43: { // stretch DIB
        if (!p.Has(0, 22))
            break;
        DibCopy dib;
        // The word at 4 says whether the colour table holds colours or palette indices, which
        // CopyDib has to know to size it.
        if (!CopyDib(p.Sub(22, p.Size() - 22), nullptr, p.U16(4), dib))
            break;
        StretchDib(p.S16(20), p.S16(18), p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8),
                   p.S16(6), dib, p.U32(0));
        break;
    }
    case 0x0D33: { // set DIB to device
        if (!p.Has(0, 18))
            break;
        DibCopy dib;
        if (!CopyDib(p.Sub(18, p.Size() - 18), nullptr, p.U16(0), dib))
            break;
        // The number of lines stands at 2 and the first scan line at 4, so they are passed in the
        // opposite order.
        SetDibToDevice(p.S16(16), p.S16(14), p.S16(12), p.S16(10), p.S16(8), p.S16(6), p.U16(4),
                       p.U16(2), dib);
        break;
    }
    default: return false;
    }
    return true;
}

// Blits and device-independent bitmaps.
bool Player::EnhancedBitmaps(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    case 76:
    case 77: { // bit blit, stretch blit
        if (!p.Has(0, rec.type == 76 ? 92 : 100))
            break;
        const int x = p.S32(16), y = p.S32(20), cx = p.S32(24), cy = p.S32(28);
        const DWORD rop = p.U32(32);
        const DWORD cbBmi = p.U32(80);
        // No bitmap header means that the operation uses only the brush and the target.
        if (cbBmi == 0) {
            m_dc.PatBlt(x, y, cx, cy, rop);
            break;
        }
        DibCopy dib;
        if (!DibAt(rec.whole, p.U32(76), cbBmi, p.U32(84), p.U32(88), p.U32(72), dib))
            break;
        // Only the stretch blit carries a source size; the bit blit copies one to one.
        const int sw = rec.type == 77 ? p.S32(92) : cx;
        const int sh = rec.type == 77 ? p.S32(96) : cy;
        StretchDib(x, y, cx, cy, p.S32(36), p.S32(40), sw, sh, dib, rop);
        break;
    }
    case 81: { // stretch DIB bits
        if (!p.Has(0, 64))
            break;
        DibCopy dib;
        if (!DibAt(rec.whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52), p.U32(56), dib))
            break;
        // The target's size is stored last, at 64 and 68, after the source rectangle and the
        // bitmap's offsets.
        StretchDib(p.S32(16), p.S32(20), p.S32(64), p.S32(68), p.S32(24), p.S32(28), p.S32(32),
                   p.S32(36), dib, p.U32(60));
        break;
    }
    case 80: { // set DIB bits to device
        if (!p.Has(0, 60))
            break;
        DibCopy dib;
        if (!DibAt(rec.whole, p.U32(40), p.U32(44), p.U32(48), p.U32(52), p.U32(56), dib))
            break;
        SetDibToDevice(p.S32(16), p.S32(20), p.S32(32), p.S32(36), p.S32(24), p.S32(28), p.U32(60),
                       p.U32(64), dib);
        break;
    }
    default: return false;
    }
    return true;
}

// A bitmap's copy goes only where its device size is sensible.
bool Player::SensibleSize(int w, int h) const
{
    // Measures the box after mapping and world transform. 1000 units at 100 pixels each would be
    // 100000 pixels and are refused. Taking the difference of two points cancels the origin.
    double x0, y0, x1, y1;
    m_dc.LPtoDPF(0, 0, &x0, &y0);
    m_dc.LPtoDPF(w, h, &x1, &y1);
    return std::fabs(x1 - x0) <= 65536 && std::fabs(y1 - y0) <= 65536;
}

// Negative sizes pass, as they mirror the picture; zero sizes draw nothing. CopyDib has already
// turned palette indices into colours, so the usage is DIB_RGB_COLORS whatever the record said.
void Player::StretchDib(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        const DibCopy& dib, DWORD rop)
{
    if (w == 0 || h == 0 || sw == 0 || sh == 0 || !SensibleSize(w, h))
        return;
    m_dc.StretchDIBits(x, y, w, h, sx, sy, sw, sh, dib.Bits(), dib.Info(), DIB_RGB_COLORS, rop);
}

void Player::SetDibToDevice(int x, int y, int w, int h, int sx, int sy, UINT startScan, UINT lines,
                            const DibCopy& dib)
{
    // Width and height are handed over as unsigned numbers, so a negative one would turn into a
    // huge size.
    if (w <= 0 || h <= 0 || !SensibleSize(w, h))
        return;
    // The rows held are those of the whole bitmap: only what they hold is copied.
    const UINT total = UINT(std::abs(dib.height));
    // With 100 rows, a start of 90 and 20 lines, 10 lines are left. Leaving early when the start
    // is past the end keeps the subtraction from wrapping.
    if (startScan >= total)
        return;
    lines = std::min(lines, total - startScan);
    m_dc.SetDIBitsToDevice(x, y, DWORD(w), DWORD(h), sx, sy, startScan, lines, dib.Bits(),
                           dib.Info(), DIB_RGB_COLORS);
}

// A DIB whose header and rows lie at offsets inside the record.
bool Player::DibAt(const ByteReader& whole, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits,
                   DWORD usage, DibCopy& out)
{
    // The offsets count from the start of the whole record, not from its parameters. 12 bytes is
    // the smallest header CopyDib accepts.
    if (!whole.Has(offBmi, cbBmi) || !whole.Has(offBits, cbBits) || cbBmi < 12)
        return false;
    const ByteReader header = whole.Sub(offBmi, cbBmi);
    const ByteReader bits = whole.Sub(offBits, cbBits);
    return CopyDib(header, &bits, usage, out);
}

} // namespace metafileplayerdetail
