#include "CBitmap.h"

#include "CDC.h"
#include "PackedDib.h"

#include <cstring>

namespace {

// Largest bitmap made: 2^28 pixels (1 GiB of RGB32).
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

} // namespace

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxPixels)
        return FALSE;
    const int depth = int(planes * bitsPixel);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return FALSE;
    auto data = std::make_shared<BitmapData>();
    data->image = QImage(width, height, QImage::Format_RGB32);
    if (data->image.isNull())
        return FALSE;
    data->image.fill(depth == 1 ? 0xFF000000u : 0xFF000000u);
    data->bitsPixel = depth;
    if (bits) {
        // Rows top first, padded to 2 bytes.
        const std::int64_t stride = ((std::int64_t(width) * depth + 15) / 16) * 2;
        const auto* src = static_cast<const BYTE*>(bits);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = src + stride * y;
            auto* out = reinterpret_cast<QRgb*>(data->image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                switch (depth) {
                case 1:
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
                    break;
                case 4: {
                    const int v = (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
                    out[x] = qRgb(v * 17, v * 17, v * 17);
                    break;
                }
                case 8: out[x] = qRgb(row[x], row[x], row[x]); break;
                case 16: {
                    const int v = row[2 * x] | (row[2 * x + 1] << 8);
                    out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                                  (v & 31) * 255 / 31);
                    break;
                }
                case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
                }
            }
        }
    }
    Adopt(std::move(data));
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    int depth = dc ? dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) : 32;
    if (depth <= 0)
        depth = 32;
    if (width <= 0 || height <= 0)
        return CreateBitmap(1, 1, 1, 1, nullptr);
    if (!CreateBitmap(width, height, 1, depth == 1 ? 1 : 32, nullptr))
        return FALSE;
    static_cast<BitmapData*>(m_data.get())->bitsPixel = depth;
    return TRUE;
}

BOOL CBitmap::CreateFromImage(const QImage& image, int bitsPixel)
{
    if (image.isNull())
        return FALSE;
    auto data = std::make_shared<BitmapData>();
    data->image = image.convertToFormat(QImage::Format_RGB32);
    if (data->image.isNull())
        return FALSE;
    data->bitsPixel = bitsPixel;
    Adopt(std::move(data));
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const
{
    const auto* data = static_cast<const BitmapData*>(m_data.get());
    if (!data || !bitmap)
        return 0;
    bitmap->bmType = 0;
    bitmap->bmWidth = data->image.width();
    bitmap->bmHeight = data->image.height();
    bitmap->bmWidthBytes =
        LONG(((std::int64_t(data->image.width()) * data->bitsPixel + 15) / 16) * 2);
    bitmap->bmPlanes = 1;
    bitmap->bmBitsPixel = WORD(data->bitsPixel);
    bitmap->bmBits = nullptr;
    return int(sizeof(BITMAP));
}

SIZE CBitmap::GetSize() const
{
    const auto* data = static_cast<const BitmapData*>(m_data.get());
    if (!data)
        return SIZE{};
    return SIZE{data->image.width(), data->image.height()};
}

QImage* CBitmap::Image()
{
    auto* data = static_cast<BitmapData*>(m_data.get());
    return data ? &data->image : nullptr;
}

const QImage* CBitmap::Image() const
{
    const auto* data = static_cast<const BitmapData*>(m_data.get());
    return data ? &data->image : nullptr;
}
