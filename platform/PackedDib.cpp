#include "PackedDib.h"

#include <QHash>
#include <cstring>
#include <limits>

namespace dib {

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

int MaskShift(DWORD mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskBits(DWORD mask)
{
    mask >>= MaskShift(mask);
    int bits = 0;
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

int Channel(DWORD value, DWORD mask)
{
    if (!mask)
        return 0;
    const int bits = MaskBits(mask);
    const DWORD v = (value & mask) >> MaskShift(mask);
    if (bits >= 8)
        return int(v >> (bits - 8));
    const DWORD max = (DWORD(1) << bits) - 1;
    return int((v * 255 + max / 2) / max);
}

std::vector<QRgb> DefaultPalette(int bitsPixel)
{
    std::vector<QRgb> palette;
    if (bitsPixel == 1) {
        palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (bitsPixel == 4) {
        palette = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                   qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                   qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    } else {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(qRgb(r * 51, g * 51, b * 51));
        for (int i = 0; i < 40; ++i) {
            const int v = (i * 255 + 20) / 39;
            palette.push_back(qRgb(v, v, v));
        }
    }
    return palette;
}

} // namespace

int ColorCount(const BITMAPINFOHEADER& header)
{
    const int bits = header.biBitCount;
    if (header.biCompression == BI_BITFIELDS)
        return header.biSize == 40 ? 3 : 0;
    if (bits <= 8) {
        const DWORD max = DWORD(1) << bits;
        if (header.biClrUsed != 0 && header.biClrUsed < max)
            return int(header.biClrUsed);
        return int(max);
    }
    return header.biClrUsed <= 256 ? int(header.biClrUsed) : 0;
}

std::size_t BitsOffset(const BITMAPINFOHEADER& header)
{
    return std::size_t(header.biSize) + std::size_t(ColorCount(header)) * 4;
}

QImage ToImage(const BITMAPINFO* info, const void* bits, UINT usage, std::size_t bitsSize)
{
    if (!info || !bits)
        return QImage();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bpp = h.biBitCount;
    if (h.biSize < 40 || h.biSize > 1024 || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biHeight == std::numeric_limits<LONG>::min())
        return QImage();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return QImage();
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32)))
        return QImage();
    const int width = h.biWidth;
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    if (std::int64_t(width) * height > kMaxPixels)
        return QImage();

    const BYTE* tableBytes = reinterpret_cast<const BYTE*>(info) + h.biSize;
    // Colour table.
    std::vector<QRgb> table;
    if (bpp <= 8) {
        const int n = ColorCount(h);
        table.assign(std::size_t(1) << bpp, qRgb(0, 0, 0));
        for (int i = 0; i < n && i < int(table.size()); ++i) {
            if (usage == DIB_PAL_COLORS) {
                WORD index;
                std::memcpy(&index, tableBytes + 2 * i, 2);
                const int v = index & 255;
                table[i] = qRgb(v, v, v);
            } else {
                const BYTE* q = tableBytes + 4 * i;
                table[i] = qRgb(q[2], q[1], q[0]);
            }
        }
    }
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitfields) {
        const BYTE* m = h.biSize == 40 ? tableBytes : reinterpret_cast<const BYTE*>(info) + 40;
        std::memcpy(masks, m, 12);
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.fill(0xFF000000u);
    const std::int64_t stride = Stride(width, bpp);
    const auto* src = static_cast<const BYTE*>(bits);
    for (int row = 0; row < height; ++row) {
        if (bitsSize && std::uint64_t(stride) * (row + 1) > bitsSize)
            break;
        const BYTE* p = src + stride * row;
        const int y = bottomUp ? height - 1 - row : row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (bpp) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = table[(p[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = table[(x & 1) ? (p[x >> 1] & 15) : (p[x >> 1] >> 4)];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = table[p[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const DWORD v = DWORD(p[2 * x]) | (DWORD(p[2 * x + 1]) << 8);
                out[x] = qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
            break;
        default:
            if (!bitfields) {
                for (int x = 0; x < width; ++x)
                    out[x] = qRgb(p[4 * x + 2], p[4 * x + 1], p[4 * x]);
            } else {
                for (int x = 0; x < width; ++x) {
                    DWORD v;
                    std::memcpy(&v, p + 4 * x, 4);
                    out[x] = qRgb(Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2]));
                }
            }
            break;
        }
    }
    return image;
}

QImage PackedToImage(const void* packedDib, std::size_t size)
{
    if (!packedDib)
        return QImage();
    if (size && size < 40)
        return QImage();
    BITMAPINFOHEADER header;
    std::memcpy(&header, packedDib, sizeof header);
    if (header.biSize < 40 || header.biSize > 1024)
        return QImage();
    const std::size_t offset = BitsOffset(header);
    if (size && offset > size)
        return QImage();
    return ToImage(static_cast<const BITMAPINFO*>(packedDib),
                   static_cast<const BYTE*>(packedDib) + offset, DIB_RGB_COLORS,
                   size ? size - offset : 0);
}

std::vector<BYTE> FromImage(const QImage& source, int bitsPixel, const std::vector<QRgb>& palette)
{
    if (source.isNull() ||
        (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8 && bitsPixel != 24 && bitsPixel != 32))
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    std::vector<QRgb> table;
    if (bitsPixel <= 8) {
        table = palette.empty() ? DefaultPalette(bitsPixel) : palette;
        table.resize(std::min<std::size_t>(table.size(), std::size_t(1) << bitsPixel));
        if (table.empty())
            table.push_back(qRgb(0, 0, 0));
    }
    const std::int64_t stride = Stride(width, bitsPixel);
    const std::size_t bitsOffset = 40 + table.size() * 4;
    std::vector<BYTE> out(bitsOffset + std::size_t(stride) * height, 0);
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = WORD(bitsPixel);
    header.biSizeImage = DWORD(stride * height);
    header.biClrUsed = bitsPixel <= 8 ? DWORD(table.size()) : 0;
    std::memcpy(out.data(), &header, 40);
    for (std::size_t i = 0; i < table.size(); ++i) {
        BYTE* q = out.data() + 40 + 4 * i;
        q[0] = BYTE(qBlue(table[i]));
        q[1] = BYTE(qGreen(table[i]));
        q[2] = BYTE(qRed(table[i]));
        q[3] = 0;
    }
    QHash<QRgb, int> nearest;
    auto indexOf = [&](QRgb c) {
        c |= 0xFF000000u;
        auto it = nearest.constFind(c);
        if (it != nearest.constEnd())
            return it.value();
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const int dr = qRed(c) - qRed(table[i]);
            const int dg = qGreen(c) - qGreen(table[i]);
            const int db = qBlue(c) - qBlue(table[i]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        nearest.insert(c, best);
        return best;
    };
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        BYTE* p = out.data() + bitsOffset + std::size_t(stride) * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = in[x];
            switch (bitsPixel) {
            case 1:
                if (indexOf(c))
                    p[x >> 3] |= BYTE(0x80 >> (x & 7));
                break;
            case 4: p[x >> 1] |= BYTE((x & 1) ? indexOf(c) : indexOf(c) << 4); break;
            case 8: p[x] = BYTE(indexOf(c)); break;
            case 24:
                p[3 * x] = BYTE(qBlue(c));
                p[3 * x + 1] = BYTE(qGreen(c));
                p[3 * x + 2] = BYTE(qRed(c));
                break;
            default:
                p[4 * x] = BYTE(qBlue(c));
                p[4 * x + 1] = BYTE(qGreen(c));
                p[4 * x + 2] = BYTE(qRed(c));
                break;
            }
        }
    }
    return out;
}

} // namespace dib
