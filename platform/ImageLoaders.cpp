#include "ImageLoaders.h"

#include "RegularFile.h"
#include "WinDib.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <mutex>

namespace {

// Memory Qt may take for one decoded picture, in MiB: the largest picture the rule takes at 8
// bytes a pixel (16 bits a channel with alpha, the widest form Qt's readers decode into).
constexpr int kAllocationLimitMiB = int((kMaxPicturePixels * 8 + (1 << 20) - 1) >> 20);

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
// 256 colours, so that it is held with 1, 4 or 8 bits (without a second copy at full depth).
QImage ToPalette(const QImage& source)
{
    if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono)
        return source;
    // Rows of another form are converted one at a time.
    const bool direct =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    QHash<QRgb, int> index;
    QList<QRgb> table;
    QImage out(source.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return source;
    QImage row;
    for (int y = 0; y < source.height(); ++y) {
        if (!direct)
            row = source.copy(0, y, source.width(), 1).convertToFormat(QImage::Format_ARGB32);
        const QRgb* s =
            reinterpret_cast<const QRgb*>(direct ? source.constScanLine(y) : row.constScanLine(0));
        uchar* d = out.scanLine(y);
        QRgb last = 0;
        int lastIndex = -1;
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(s[x]); // 255 throughout a picture without transparency
            const QRgb c =
                qRgb(OnWhite(qRed(s[x]), a), OnWhite(qGreen(s[x]), a), OnWhite(qBlue(s[x]), a));
            if (lastIndex < 0 || c != last) {
                auto it = index.constFind(c);
                if (it == index.constEnd()) {
                    if (table.size() == 256)
                        return source; // more colours than a palette holds
                    it = index.insert(c, int(table.size()));
                    table.append(c);
                }
                last = c;
                lastIndex = it.value();
            }
            d[x] = uchar(lastIndex);
        }
    }
    out.setColorTable(table);
    return out;
}

// What a failed read of the reader means as a loader result.
int ReadFailure(const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError: return LOAD_READERROR;
    case QImageReader::UnsupportedFormatError: return LOAD_NOTKIND;
    default: return LOAD_BADFORMAT;
    }
}

// Decodes under the rule into image; a loader result.
int DecodeImage(QIODevice& device, const QByteArray& format, QImage& image, QByteArray& kind)
{
    // Qt keeps one allocation limit for the whole process, a guard of its readers against
    // pictures that declare more than they hold; its default is far below what the rule
    // takes. Each decode sets the limit the rule needs and puts back what it found, one at a
    // time: no decode depends on what another part of the program did before.
    static std::mutex decoding;
    const std::lock_guard<std::mutex> lock(decoding);
    const int found = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    const struct Restore {
        int limit;
        ~Restore() { QImageReader::setAllocationLimit(limit); }
    } restore{found};

    QImageReader reader(&device, format);
    reader.setDecideFormatFromContent(format.isEmpty());
    if (!reader.canRead())
        return ReadFailure(reader) == LOAD_BADFORMAT ? LOAD_NOTKIND : ReadFailure(reader);
    kind = reader.format();
    // The size the picture declares, where its reader tells it before decoding.
    const QSize size = reader.size();
    if (size.isValid() && !PictureSizeAllowed(size.width(), size.height()))
        return LOAD_TOOLARGE;
    if (!reader.read(&image))
        return ReadFailure(reader);
    if (image.isNull())
        return LOAD_BADFORMAT;
    return PictureSizeAllowed(image.width(), image.height()) ? LOAD_OK : LOAD_TOOLARGE;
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
    return DecodePicture(file, format, dib);
}

} // namespace

int DecodePicture(QIODevice& device, const QByteArray& format, CGlobalMem& dib)
{
    dib.Free();
    QImage image;
    QByteArray kind;
    const int result = DecodeImage(device, format, image, kind);
    if (result != LOAD_OK)
        return result;
    if (kind == "gif")
        image = ToPalette(image);
    dib = PackedDibFromImage(image);
    return dib ? LOAD_OK : LOAD_NOMEMORY;
}

int DecodePicture(const QByteArray& bytes, const QByteArray& format, CGlobalMem& dib)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        dib.Free();
        return LOAD_OTHER;
    }
    return DecodePicture(buffer, format, dib);
}

CGlobalMem PackedDibFromImage(const QImage& source, bool palette8)
{
    if (source.isNull() || !PictureSizeAllowed(source.width(), source.height()))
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
