#include "CPrintedPictures.h"

#include "ContentDigest.h"

#include <QPainter>
#include <QRandomGenerator>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr char kMagic[8] = {'Q', 'v', 'P', 'i', 'c', 't', 'R', 'f'};
constexpr std::size_t kRecentKept = 4;

void PutLittle(unsigned char* at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t GetLittle(const unsigned char* at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(at[i]) << (8 * i);
    return value;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr)
{ }

} // namespace

CPrintedPictures::CPrintedPictures(const QString& file) : m_file(file)
{
    m_bWritable = m_file.open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_nonce = QRandomGenerator::global()->generate64();
}

CPrintedPictures::~CPrintedPictures() = default;

QByteArray CPrintedPictures::EncodeJpeg(const QImage& picture, int quality)
{
    if (picture.isNull())
        return {};
    // The rows as they are in memory: blue, green, red and a spare byte (Format_RGB32).
    QImage image = picture;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        return {};

    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.output_message = JpegQuiet;
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // Nothing with a destructor is made between here and the last libjpeg call. After a
    // failure (memory) the output buffer may have moved: it is left, not freed twice.
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 rows read as BGRX");
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Colours at the resolution of the brightness.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return out;
}

QImage CPrintedPictures::StandIn(const QImage& picture)
{
    if (!m_bWritable || picture.isNull() || picture.width() < kMinWidth)
        return {};
    const qint64 key = picture.cacheKey();
    for (const Recent& recent : m_recent)
        if (recent.key == key)
            return recent.standIn;
    // The same pixels drawn again (a label like the one before): known by a digest of them.
    const QImage rgb = picture.format() == QImage::Format_RGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32);
    const contentdigest::Digest hash =
        contentdigest::Of(rgb.constBits(), std::size_t(rgb.sizeInBytes()),
                          {std::uint64_t(rgb.width()), std::uint64_t(rgb.height())});
    for (Recent& recent : m_recent) {
        if (recent.size == picture.size() && recent.hash[0] == hash[0] &&
            recent.hash[1] == hash[1]) {
            recent.key = key;
            return recent.standIn;
        }
    }

    const QByteArray jpeg = EncodeJpeg(picture);
    if (jpeg.isEmpty())
        return {};
    Encoded encoded;
    encoded.offset = m_nEnd;
    encoded.size = jpeg.size();
    encoded.width = picture.width();
    encoded.height = picture.height();
    encoded.digest[0] = hash[0];
    encoded.digest[1] = hash[1];
    if (!m_file.seek(encoded.offset) || m_file.write(jpeg) != jpeg.size())
        return {};
    m_nEnd += jpeg.size();

    // A one-bit picture, black and white as a PDF writer takes it for a grey picture of one
    // bit: its row goes into the file as it is, starting with the mark. A PDF draws a picture
    // over its rectangle whatever its number of pixels: one row will do.
    QImage standIn(kMinWidth, 1, QImage::Format_Mono);
    standIn.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    standIn.fill(0);
    unsigned char* row = standIn.scanLine(0);
    std::memcpy(row, kMagic, sizeof kMagic);
    PutLittle(row + 8, m_nonce, 8);
    PutLittle(row + 16, std::uint64_t(m_pictures.size()), 4);
    m_pictures.push_back(encoded);

    m_recent.insert(m_recent.begin(), Recent{key, picture.size(), {hash[0], hash[1]}, standIn});
    if (m_recent.size() > kRecentKept)
        m_recent.pop_back();
    return standIn;
}

bool CPrintedPictures::Find(const unsigned char* row, std::size_t size, Encoded* out) const
{
    if (!row || size < std::size_t(kMarkBytes) || std::memcmp(row, kMagic, sizeof kMagic) != 0 ||
        GetLittle(row + 8, 8) != m_nonce)
        return false;
    const std::uint64_t index = GetLittle(row + 16, 4);
    if (index >= m_pictures.size())
        return false;
    if (out)
        *out = m_pictures[std::size_t(index)];
    return true;
}

QByteArray CPrintedPictures::Read(const Encoded& picture)
{
    if (!m_file.isOpen() || picture.size <= 0 || !m_file.seek(picture.offset))
        return {};
    QByteArray bytes = m_file.read(picture.size);
    return bytes.size() == picture.size ? bytes : QByteArray();
}
