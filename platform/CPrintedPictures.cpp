#include "CPrintedPictures.h"

#include "ContentDigest.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <zlib.h>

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

// A number as a PDF page's content takes it: at most three decimals (of a coordinate; four of a
// colour), no trailing zeros.
void PutNumber(QByteArray& out, double value, int decimals = 3)
{
    const long long scale = decimals == 4 ? 10000 : 1000;
    const long long scaled = std::llround(value * double(scale));
    if (scaled < 0)
        out += '-';
    const unsigned long long a = static_cast<unsigned long long>(std::llabs(scaled));
    out += QByteArray::number(a / scale);
    unsigned long long frac = a % scale;
    if (frac != 0) {
        char digits[4] = {};
        for (int i = decimals - 1; i >= 0; --i, frac /= 10)
            digits[i] = char('0' + frac % 10);
        int n = decimals;
        while (digits[n - 1] == '0')
            --n;
        out += '.';
        out.append(digits, n);
    }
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
    // Unbuffered: a picture the file cannot take (a full disk) is known at once, and drawn as it
    // is, rather than missing when the file is read.
    m_bWritable = m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered);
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
    encoded.width = picture.width();
    encoded.height = picture.height();
    encoded.digest[0] = hash[0];
    encoded.digest[1] = hash[1];
    if (!Store(jpeg, &encoded))
        return {};
    const QImage standIn = NewStandIn(encoded);
    m_recent.insert(m_recent.begin(), Recent{key, picture.size(), {hash[0], hash[1]}, standIn});
    if (m_recent.size() > kRecentKept)
        m_recent.pop_back();
    return standIn;
}

bool CPrintedPictures::Store(const QByteArray& bytes, Encoded* encoded)
{
    encoded->offset = m_nEnd;
    encoded->size = bytes.size();
    if (!m_file.seek(encoded->offset) || m_file.write(bytes) != bytes.size())
        return false;
    m_nEnd += bytes.size();
    return true;
}

QImage CPrintedPictures::NewStandIn(const Encoded& encoded)
{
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
    return standIn;
}

QImage CPrintedPictures::ShapeStandIn(const QByteArray& shape, const QRectF& box, QRgb color)
{
    if (!m_bWritable || shape.isEmpty() || !box.isValid())
        return {};
    // The fill colour as the PDF writer gives it (its /CSp colour space is DeviceRGB).
    QByteArray content;
    content.reserve(shape.size() + 24);
    PutNumber(content, qRed(color) / 255.0, 4);
    content += ' ';
    PutNumber(content, qGreen(color) / 255.0, 4);
    content += ' ';
    PutNumber(content, qBlue(color) / 255.0, 4);
    content += " rg\n";
    content += shape;
    const double corners[4] = {box.x(), box.y(), box.width(), box.height()};
    const contentdigest::Digest hash =
        contentdigest::Of(content.constData(), std::size_t(content.size()),
                          contentdigest::Of(corners, sizeof corners));
    const auto key = std::make_pair(hash[0], hash[1]);
    if (const auto it = m_shapes.find(key); it != m_shapes.end()) {
        ++m_pictures[it->second.index].draws;
        return it->second.standIn;
    }

    uLongf size = compressBound(uLong(content.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(content.constData()), uLong(content.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    packed.truncate(qsizetype(size));
    Encoded encoded;
    encoded.digest[0] = hash[0];
    encoded.digest[1] = hash[1];
    encoded.shape = true;
    std::copy(std::begin(corners), std::end(corners), encoded.box);
    encoded.contentSize = content.size();
    encoded.draws = 1;
    if (!Store(packed, &encoded))
        return {};
    const std::size_t index = m_pictures.size();
    const QImage standIn = NewStandIn(encoded);
    m_shapes.emplace(key, Shape{index, standIn});
    return standIn;
}

QByteArray CPrintedPictures::PathContent(const QPainterPath& path)
{
    QByteArray out;
    out.reserve(path.elementCount() * 16 + 4);
    const auto point = [&out](double x, double y) {
        PutNumber(out, x);
        out += ' ';
        PutNumber(out, y);
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            point(e.x, e.y);
            out += "m\n";
            break;
        case QPainterPath::LineToElement:
            point(e.x, e.y);
            out += "l\n";
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < path.elementCount()) {
                const QPainterPath::Element c = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                point(e.x, e.y);
                point(c.x, c.y);
                point(end.x, end.y);
                out += "c\n";
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement: break;
        }
    }
    out += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
    return out;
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

QByteArray CPrintedPictures::ReadShape(const Encoded& shape)
{
    const QByteArray packed = Read(shape);
    if (!shape.shape || packed.isEmpty() || shape.contentSize <= 0)
        return {};
    QByteArray content(qsizetype(shape.contentSize), Qt::Uninitialized);
    uLongf size = uLongf(content.size());
    if (uncompress(reinterpret_cast<Bytef*>(content.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.constData()),
                   uLong(packed.size())) != Z_OK ||
        size != uLongf(content.size()))
        return {};
    return content;
}
