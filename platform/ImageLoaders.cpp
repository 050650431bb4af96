#include "ImageLoaders.h"

#include "RegularFile.h"
#include "WinDib.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cstring>

namespace {

// Pictures larger than this many pixels a side are refused (as a bitmap could not hold them).
constexpr int kMaxSide = 0x10000;
// Memory Qt may use for one decoded picture, in MiB.
constexpr int kAllocationLimitMiB = 512;

BYTE OnWhite(int c, int alpha)
{
    return BYTE((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

CGlobalMem MakeDib(int width, int height, int bpp, const std::vector<QRgb>& table)
{
    const std::int64_t stride = DibStride(width, bpp);
    const std::uint64_t size =
        40 + 4 * table.size() + std::uint64_t(stride) * std::uint64_t(height);
    if (size > CGlobalMem::kMaxSize)
        return {};
    CGlobalMem dib = CGlobalMem::Alloc(std::size_t(size));
    if (!dib)
        return {};
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bpp);
    h.biSizeImage = DWORD(stride * height);
    h.biXPelsPerMeter = h.biYPelsPerMeter = 3780; // 96 dots per inch
    h.biClrUsed = bpp <= 8 ? DWORD(table.size()) : 0;
    WriteInfoHeader(dib.Data(), h);
    BYTE* t = dib.Data() + 40;
    for (QRgb c : table) {
        const int a = qAlpha(c);
        *t++ = OnWhite(qBlue(c), a);
        *t++ = OnWhite(qGreen(c), a);
        *t++ = OnWhite(qRed(c), a);
        *t++ = 0;
    }
    return dib;
}

// Signature of each kind of file, tested before decoding.
bool HasSignature(const QByteArray& head, const QByteArray& format)
{
    auto starts = [&](const char* sig, int n) {
        return head.size() >= n && std::memcmp(head.constData(), sig, std::size_t(n)) == 0;
    };
    if (format == "jpeg")
        return starts("\xFF\xD8\xFF", 3);
    if (format == "png")
        return starts("\x89PNG\r\n\x1A\n", 8);
    if (format == "gif")
        return starts("GIF87a", 6) || starts("GIF89a", 6);
    if (format == "tiff")
        return starts("II*\0", 4) || starts("MM\0*", 4);
    return false;
}

// A GIF comes as a true-colour picture: laid on white and given back its palette of at most
// 256 colours, so that it is held with 1, 4 or 8 bits.
QImage ToPalette(const QImage& source)
{
    if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono)
        return source;
    QImage rgb(source.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter p(&rgb);
        p.drawImage(0, 0, source);
    }
    QHash<QRgb, int> index;
    QList<QRgb> table;
    QImage out(rgb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* d = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            auto it = index.constFind(s[x]);
            if (it == index.constEnd()) {
                if (table.size() == 256)
                    return rgb; // more colours than a palette holds
                it = index.insert(s[x], int(table.size()));
                table.append(s[x]);
            }
            d[x] = uchar(it.value());
        }
    }
    out.setColorTable(table);
    return out;
}

int Load(const QString& path, const QByteArray& format, CGlobalMem& dib)
{
    dib.Free();
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return LOAD_READERROR;
    if (!HasSignature(file.peek(8), format))
        return LOAD_NOTKIND;
    if (!QImageReader::supportedImageFormats().contains(format))
        return LOAD_OTHER;
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QImageReader reader(&file, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid() &&
        (size.width() > kMaxSide || size.height() > kMaxSide ||
         !PictureSizeAllowed(size.width(), size.height())))
        return LOAD_BADFORMAT;
    QImage image;
    if (!reader.read(&image)) {
        switch (reader.error()) {
        case QImageReader::FileNotFoundError:
        case QImageReader::DeviceError: return LOAD_READERROR;
        case QImageReader::UnsupportedFormatError: return LOAD_NOTKIND;
        default: return LOAD_BADFORMAT;
        }
    }
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide ||
        !PictureSizeAllowed(image.width(), image.height()))
        return LOAD_BADFORMAT;
    if (format == "gif")
        image = ToPalette(image);
    dib = PackedDibFromImage(image);
    return dib ? LOAD_OK : LOAD_NOMEMORY;
}

} // namespace

CGlobalMem PackedDibFromImage(const QImage& source, bool palette8)
{
    if (source.isNull() || source.width() > kMaxSide || source.height() > kMaxSide)
        return {};
    const int w = source.width();
    const int h = source.height();

    // Palette pictures keep their indices: 1, 4 or 8 bits by the size of the palette.
    if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB ||
        source.format() == QImage::Format_Indexed8) {
        QImage img = source.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> colors = img.colorTable();
        std::vector<QRgb> table(colors.begin(), colors.end());
        if (!table.empty() && table.size() <= 256) {
            const int bpp = palette8 ? 8 : table.size() <= 2 ? 1 : table.size() <= 16 ? 4 : 8;
            CGlobalMem dib = MakeDib(w, h, bpp, table);
            if (!dib)
                return {};
            const std::size_t stride = std::size_t(DibStride(w, bpp));
            BYTE* bits = dib.Data() + 40 + 4 * table.size();
            for (int y = 0; y < h; ++y) {
                const uchar* s = img.constScanLine(y);
                BYTE* d = bits + std::size_t(h - 1 - y) * stride;
                for (int x = 0; x < w; ++x) {
                    const int v = std::min<int>(s[x], int(table.size()) - 1);
                    if (bpp == 8)
                        d[x] = BYTE(v);
                    else if (bpp == 4)
                        d[x / 2] |= BYTE((x & 1) ? v : (v << 4));
                    else if (v)
                        d[x / 8] |= BYTE(0x80 >> (x & 7));
                }
            }
            return dib;
        }
    }

    // Grey pictures: 8 bits with a grey palette.
    if (source.format() == QImage::Format_Grayscale8 ||
        source.format() == QImage::Format_Grayscale16) {
        QImage img = source.convertToFormat(QImage::Format_Grayscale8);
        std::vector<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[std::size_t(i)] = qRgb(i, i, i);
        CGlobalMem dib = MakeDib(w, h, 8, table);
        if (!dib)
            return {};
        const std::size_t stride = std::size_t(DibStride(w, 8));
        BYTE* bits = dib.Data() + 40 + 4 * 256;
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + std::size_t(h - 1 - y) * stride, img.constScanLine(y),
                        std::size_t(w));
        return dib;
    }

    // Everything else: 24 bits, transparent pixels laid on white.
    QImage img = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    CGlobalMem dib = MakeDib(w, h, 24, {});
    if (!dib)
        return {};
    const std::size_t stride = std::size_t(DibStride(w, 24));
    BYTE* bits = dib.Data() + 40;
    const bool alpha = img.hasAlphaChannel();
    for (int y = 0; y < h; ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        BYTE* d = bits + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x, d += 3) {
            const QRgb c = s[x];
            const int a = alpha ? qAlpha(c) : 255;
            d[0] = OnWhite(qBlue(c), a);
            d[1] = OnWhite(qGreen(c), a);
            d[2] = OnWhite(qRed(c), a);
        }
    }
    return dib;
}

int LoadJPEG(const QString& path, CGlobalMem& dib)
{
    return Load(path, "jpeg", dib);
}

int LoadPNG(const QString& path, CGlobalMem& dib)
{
    return Load(path, "png", dib);
}

int LoadTIFF(const QString& path, CGlobalMem& dib)
{
    return Load(path, "tiff", dib);
}

int LoadGIF(const QString& path, CGlobalMem& dib)
{
    return Load(path, "gif", dib);
}
