#include "PhotoCdLibrary.h"

#include "ImageLoaders.h"
#include "RegularFile.h"

#include <QFile>
#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

// The image pack file is made of 2048-byte sectors. Sector 1 begins with the signature
// "PCD_IPI"; byte 0x602 of that sector holds the picture's orientation in its low two bits
// (quarter turns). The three base images follow uncompressed, each after one sector of its own
// header: Base/16 at sector 4, Base/4 at sector 23, Base at sector 96. Each is stored landscape,
// in pairs of rows: two rows of luma (one byte a pixel), then one row of each chroma channel at
// half the width (one chroma sample for each 2 x 2 block of pixels). Higher resolutions follow
// the Base image, compressed.

namespace {

constexpr std::int64_t kSignatureOffset = 0x800;
constexpr std::int64_t kOrientationOffset = 0x800 + 0x602;

const CPhotoCdDecoder::BaseImage kBases[] = {
    {PCD_RES_BASE16, 192, 128, 4 * CPhotoCdDecoder::kSector},
    {PCD_RES_BASE4, 384, 256, 23 * CPhotoCdDecoder::kSector},
    {PCD_RES_BASE, 768, 512, 96 * CPhotoCdDecoder::kSector},
};

std::int64_t BaseBytes(const CPhotoCdDecoder::BaseImage& b)
{
    return std::int64_t(b.width) * b.height * 3 / 2;
}

BYTE Clamp(double v)
{
    return v <= 0.0 ? 0 : v >= 255.0 ? 255 : BYTE(v + 0.5);
}

CPhotoCdLibrary* g_current = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------

CPhotoCdLibrary& CPhotoCdLibrary::Current()
{
    static CPhotoCdDecoder decoder;
    return g_current ? *g_current : decoder;
}

void CPhotoCdLibrary::SetCurrent(CPhotoCdLibrary* library)
{
    g_current = library;
}

// ---------------------------------------------------------------------------------------------

struct CPhotoCdDecoder::Image {
    QFile file;
    std::int64_t length = 0;
    int orientation = 0;
    int resolution = PCD_RES_BASE;
    int format = PCD_FMT_RGB24;
};

struct CPhotoCdDecoder::Images {
    std::map<PcdImage, std::unique_ptr<Image>> open;
    PcdImage next = 1;
};

CPhotoCdDecoder::CPhotoCdDecoder() : m_images(new Images)
{ }

CPhotoCdDecoder::~CPhotoCdDecoder()
{
    delete m_images;
}

const CPhotoCdDecoder::BaseImage* CPhotoCdDecoder::FindBase(int resolution)
{
    for (const BaseImage& b : kBases)
        if (b.resolution == resolution)
            return &b;
    return nullptr;
}

CPhotoCdDecoder::Image* CPhotoCdDecoder::Find(PcdImage image)
{
    auto it = m_images->open.find(image);
    return it == m_images->open.end() ? nullptr : it->second.get();
}

int CPhotoCdDecoder::Open(const QString& path, PcdImage& image)
{
    image = 0;
    auto img = std::make_unique<Image>();
    img->file.setFileName(path);
    if (OpenRegularFile(img->file) != 0)
        return PCD_ERR_OPEN;
    img->length = img->file.size();
    char sig[7] = {};
    if (!img->file.seek(kSignatureOffset) || img->file.read(sig, 7) != 7 ||
        std::memcmp(sig, "PCD_IPI", 7) != 0)
        return PCD_ERR_NOT_PCD;
    char orientation = 0;
    if (img->file.seek(kOrientationOffset) && img->file.read(&orientation, 1) == 1)
        img->orientation = orientation & 3;
    image = m_images->next++;
    m_images->open.emplace(image, std::move(img));
    return PCD_OK;
}

int CPhotoCdDecoder::QueryResolutions(PcdImage image, std::uint32_t& mask, std::uint32_t& other)
{
    mask = 0;
    other = 0;
    Image* img = Find(image);
    if (!img)
        return PCD_ERR_BAD_HANDLE;
    for (const BaseImage& b : kBases)
        if (img->length >= b.offset + BaseBytes(b))
            mask |= 1u << b.resolution;
    const BaseImage& base = kBases[2];
    if (img->length > base.offset + BaseBytes(base) + kSector)
        mask |= 1u << PCD_RES_4BASE; // present, compressed
    return PCD_OK;
}

int CPhotoCdDecoder::SetResolution(PcdImage image, int resolution)
{
    Image* img = Find(image);
    if (!img)
        return PCD_ERR_BAD_HANDLE;
    if (resolution == PCD_RES_4BASE || resolution == PCD_RES_16BASE)
        return PCD_ERR_UNSUPPORTED;
    const BaseImage* b = FindBase(resolution);
    if (!b)
        return PCD_ERR_BAD_ARGUMENT;
    if (img->length < b->offset + BaseBytes(*b))
        return PCD_ERR_NO_RESOLUTION;
    img->resolution = resolution;
    return PCD_OK;
}

int CPhotoCdDecoder::SetFormat(PcdImage image, int format)
{
    Image* img = Find(image);
    if (!img)
        return PCD_ERR_BAD_HANDLE;
    if (format != PCD_FMT_GREY && format != PCD_FMT_RGB24 && format != PCD_FMT_PALETTE8)
        return PCD_ERR_BAD_ARGUMENT;
    img->format = format;
    return PCD_OK;
}

int CPhotoCdDecoder::Read(PcdImage image, int, CGlobalMem& dib)
{
    dib.Free();
    Image* img = Find(image);
    if (!img)
        return PCD_ERR_BAD_HANDLE;
    const BaseImage* b = FindBase(img->resolution);
    if (!b)
        return PCD_ERR_UNSUPPORTED;
    const int w = b->width;
    const int h = b->height;
    QByteArray data;
    if (!img->file.seek(b->offset))
        return PCD_ERR_READ;
    data = img->file.read(BaseBytes(*b));
    if (data.size() != BaseBytes(*b))
        return PCD_ERR_READ;
    const auto* p = reinterpret_cast<const BYTE*>(data.constData());

    const bool grey = img->format == PCD_FMT_GREY;
    QImage picture(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (picture.isNull())
        return PCD_ERR_NO_MEMORY;
    const std::size_t pairBytes = std::size_t(w) * 3; // two luma rows and two half chroma rows
    for (int y = 0; y < h; ++y) {
        const BYTE* pair = p + std::size_t(y / 2) * pairBytes;
        const BYTE* luma = pair + std::size_t(y & 1) * std::size_t(w);
        const BYTE* c1 = pair + 2 * std::size_t(w);
        const BYTE* c2 = c1 + std::size_t(w / 2);
        uchar* out = picture.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Photo YCC to RGB.
            const double l = 1.3584 * luma[x];
            if (grey) {
                out[x] = Clamp(l);
                continue;
            }
            const double cb = 2.2179 * (double(c1[x / 2]) - 156.0);
            const double cr = 1.8215 * (double(c2[x / 2]) - 137.0);
            out[3 * x] = Clamp(l + cr);
            out[3 * x + 1] = Clamp(l - 0.194 * cb - 0.509 * cr);
            out[3 * x + 2] = Clamp(l + cb);
        }
    }
    if (img->orientation != 0)
        picture = picture.transformed(QTransform().rotate(-90.0 * img->orientation));
    if (img->format == PCD_FMT_PALETTE8)
        picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    if (picture.isNull())
        return PCD_ERR_NO_MEMORY;
    dib = PackedDibFromImage(picture, img->format == PCD_FMT_PALETTE8);
    return dib ? PCD_OK : PCD_ERR_NO_MEMORY;
}

int CPhotoCdDecoder::Close(PcdImage image)
{
    return m_images->open.erase(image) ? PCD_OK : PCD_ERR_BAD_HANDLE;
}
