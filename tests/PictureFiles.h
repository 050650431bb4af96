// Picture files of every kind the program reads (JPEG, PNG, TIFF, GIF, BMP) showing one simple
// pattern at any size, written row by row: a picture of 100 million pixels is made in a second or
// two without ever being held whole, and compresses to a small file. With declaredOnly a file
// holds only what a reader sees before it decodes (the size the picture declares), as a small
// damaged or hostile file may: the loaders must refuse such a picture before they allocate it.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QRgb>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace picturefiles {

// The pattern: four quadrants of their own colours, so that a picture turned, mirrored, cut or
// shifted shows it.
inline const QRgb* PatternColours()
{
    static const QRgb colours[4] = {qRgb(220, 40, 40), qRgb(40, 170, 70), qRgb(40, 70, 210),
                                    qRgb(240, 200, 40)};
    return colours;
}
inline int PatternIndex(long long x, long long y, long long w, long long h)
{
    return (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
}
inline QRgb PatternColour(long long x, long long y, long long w, long long h)
{
    return PatternColours()[PatternIndex(x, y, w, h)];
}

namespace detail {

inline void Put16(QByteArray& b, int v, bool big = false)
{
    if (big)
        b.append(char(v >> 8)).append(char(v));
    else
        b.append(char(v)).append(char(v >> 8));
}
inline void Put32(QByteArray& b, std::uint32_t v, bool big = false)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(big ? v >> (24 - 8 * i) : v >> (8 * i)));
}

// Row y of the pattern as RGB bytes.
inline void RgbRow(std::vector<unsigned char>& row, int y, int w, int h)
{
    row.resize(std::size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        const QRgb c = PatternColour(x, y, w, h);
        row[3 * std::size_t(x)] = uchar(qRed(c));
        row[3 * std::size_t(x) + 1] = uchar(qGreen(c));
        row[3 * std::size_t(x) + 2] = uchar(qBlue(c));
    }
}

// A zlib stream written through out in pieces.
class Deflater {
public:
    explicit Deflater(int level = 1) { deflateInit(&m_z, level); }
    ~Deflater() { deflateEnd(&m_z); }
    template <class Out>
    void Add(const unsigned char* data, std::size_t size, bool finish, Out&& out)
    {
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(size);
        int r = Z_OK;
        do {
            m_z.next_out = m_buffer;
            m_z.avail_out = sizeof m_buffer;
            r = deflate(&m_z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (const std::size_t n = sizeof m_buffer - m_z.avail_out)
                out(reinterpret_cast<const char*>(m_buffer), n);
        } while (m_z.avail_out == 0 || (finish && r == Z_OK));
    }

private:
    z_stream m_z{};
    unsigned char m_buffer[1 << 16];
};

// Makes the PNG or JPEG file in bytes (as these writers write them, or at any place of a larger
// block where one begins) declare a picture of w x h, in place; false when it is none.
inline bool DeclareSize(QByteArray& bytes, const char* kind, int w, int h, qsizetype at = 0)
{
    QByteArray size;
    if (QByteArray(kind) == "png") {
        if (bytes.mid(at + 12, 4) != "IHDR")
            return false;
        Put32(size, std::uint32_t(w), true);
        Put32(size, std::uint32_t(h), true);
        bytes.replace(at + 16, 8, size);
        const QByteArray checked = bytes.mid(at + 12, 17); // type and data
        QByteArray crc;
        Put32(crc, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(checked.constData()), 17)),
              true);
        bytes.replace(at + 29, 4, crc);
        return true;
    }
    // JPEG: the frame header (baseline) holds the height, then the width.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2), at);
    if (sof < 0 || sof + 9 > bytes.size())
        return false;
    Put16(size, h, true);
    Put16(size, w, true);
    bytes.replace(sof + 5, 4, size);
    return true;
}

// alpha below 255: every pixel of that opacity (8-bit RGBA).
inline bool Png(QIODevice& out, int w, int h, bool declaredOnly, int alpha = 255)
{
    out.write("\x89PNG\r\n\x1A\n", 8);
    const auto chunk = [&](const char* type, const QByteArray& data) {
        QByteArray c(type, 4);
        c += data;
        QByteArray b;
        Put32(b, std::uint32_t(data.size()), true);
        b += c;
        Put32(
            b,
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.constData()), uInt(c.size()))),
            true);
        return out.write(b) == b.size();
    };
    QByteArray ihdr;
    Put32(ihdr, std::uint32_t(w), true);
    Put32(ihdr, std::uint32_t(h), true);
    ihdr.append(char(8)).append(char(alpha < 255 ? 6 : 2)); // 8-bit RGB or RGBA
    ihdr.append('\0').append('\0').append('\0');
    bool ok = chunk("IHDR", ihdr);
    Deflater z;
    QByteArray idat;
    const auto flush = [&](bool all) {
        while (ok && (idat.size() >= (1 << 20) || (all && !idat.isEmpty()))) {
            ok = chunk("IDAT", idat.left(1 << 20));
            idat.remove(0, std::min<qsizetype>(idat.size(), 1 << 20));
        }
    };
    std::vector<unsigned char> row;
    for (int y = 0; y < (declaredOnly ? 1 : h) && ok; ++y) {
        RgbRow(row, y, w, h);
        if (alpha < 255) {
            std::vector<unsigned char> rgba(std::size_t(w) * 4);
            for (std::size_t x = 0; x < std::size_t(w); ++x) {
                std::copy_n(&row[3 * x], 3, &rgba[4 * x]);
                rgba[4 * x + 3] = uchar(alpha);
            }
            row.swap(rgba);
        }
        row.insert(row.begin(), 0); // filter: none
        z.Add(row.data(), row.size(), y == h - 1 || declaredOnly,
              [&](const char* d, std::size_t n) { idat.append(d, qsizetype(n)); });
        flush(false);
    }
    flush(true);
    return ok && chunk("IEND", QByteArray());
}

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// The file is made in memory (a picture of the pattern compresses to a few megabytes). Declared
// only: a small picture whose frame header is then made to declare w x h.
inline bool Jpeg(QIODevice& out, int w, int h, bool declaredOnly)
{
    const int cw = declaredOnly ? 16 : w, ch = declaredOnly ? 16 : h;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr i) {
        std::longjmp(reinterpret_cast<JpegError*>(i->err)->back, 1);
    };
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        std::free(bytes);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = JDIMENSION(cw);
    info.image_height = JDIMENSION(ch);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row;
    for (int y = 0; y < ch; ++y) {
        RgbRow(row, y, cw, ch);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray file(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    if (declaredOnly && !DeclareSize(file, "jpeg", w, h))
        return false;
    return out.write(file) == file.size();
}

// LZW codes of a GIF of four colours (2-bit pixels, codes from 3 bits up to 12).
inline bool Gif(QIODevice& out, int w, int h, bool declaredOnly)
{
    QByteArray head("GIF89a");
    Put16(head, w);
    Put16(head, h);
    head.append(char(0x81)).append('\0').append('\0'); // global table of 4 colours
    for (int i = 0; i < 4; ++i) {
        const QRgb c = PatternColours()[i];
        head.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    head.append(char(0x2C));
    Put16(head, 0);
    Put16(head, 0);
    Put16(head, w);
    Put16(head, h);
    head.append('\0').append(char(2)); // minimum code size 2
    if (out.write(head) != head.size())
        return false;
    constexpr int kClear = 4, kEnd = 5, kColours = 4;
    std::vector<std::int16_t> next(4096 * kColours, -1);
    int nextCode = kEnd + 1, codeBits = 3;
    QByteArray block;
    std::uint32_t acc = 0;
    int bits = 0;
    bool ok = true;
    const auto flushBlocks = [&](bool all) {
        while (ok && (block.size() >= 255 || (all && !block.isEmpty()))) {
            const QByteArray b = block.left(255);
            ok = out.putChar(char(b.size())) && out.write(b) == b.size();
            block.remove(0, b.size());
        }
    };
    const auto put = [&](int code) {
        acc |= std::uint32_t(code) << bits;
        bits += codeBits;
        while (bits >= 8) {
            block.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
        flushBlocks(false);
    };
    put(kClear);
    int prefix = -1;
    const long long pixels = declaredOnly ? 1 : (long long)w * h;
    for (long long i = 0; i < pixels && ok; ++i) {
        const int c = PatternIndex(i % w, i / w, w, h);
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        const int found = next[std::size_t(prefix) * kColours + std::size_t(c)];
        if (found >= 0) {
            prefix = found;
            continue;
        }
        put(prefix);
        if (nextCode < 4096) {
            next[std::size_t(prefix) * kColours + std::size_t(c)] = std::int16_t(nextCode++);
            if (nextCode > (1 << codeBits) && codeBits < 12)
                ++codeBits;
        } else {
            put(kClear);
            std::fill(next.begin(), next.end(), std::int16_t(-1));
            nextCode = kEnd + 1;
            codeBits = 3;
        }
        prefix = c;
    }
    if (prefix >= 0)
        put(prefix);
    // A clear before the end: the reader's code size then is the smallest again.
    put(kClear);
    codeBits = 3;
    put(kEnd);
    if (bits > 0)
        block.append(char(acc & 0xFF));
    flushBlocks(true);
    return ok && out.putChar('\0') && out.putChar(char(0x3B));
}

// An 8-bit bitmap of four colours, compressed by runs (RLE8).
inline bool Bmp(QIODevice& out, int w, int h, bool declaredOnly)
{
    QByteArray data;
    for (int y = h - 1; y >= (declaredOnly ? h - 1 : 0); --y) { // bottom row first
        for (int x = 0; x < w;) {
            const int c = PatternIndex(x, y, w, h);
            int run = 1;
            while (run < 255 && x + run < w && PatternIndex(x + run, y, w, h) == c)
                ++run;
            data.append(char(run)).append(char(c));
            x += run;
        }
        data.append('\0').append('\0'); // end of row
    }
    data.append('\0').append(char(1)); // end of bitmap
    QByteArray head("BM");
    const int offBits = 14 + 40 + 4 * 4;
    Put32(head, std::uint32_t(offBits + data.size()));
    Put32(head, 0);
    Put32(head, std::uint32_t(offBits));
    Put32(head, 40);
    Put32(head, std::uint32_t(w));
    Put32(head, std::uint32_t(h));
    Put16(head, 1);
    Put16(head, 8);
    Put32(head, 1); // BI_RLE8
    Put32(head, std::uint32_t(data.size()));
    Put32(head, 3780);
    Put32(head, 3780);
    Put32(head, 4);
    Put32(head, 4);
    for (int i = 0; i < 4; ++i) {
        const QRgb c = PatternColours()[i];
        head.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    return out.write(head) == head.size() && out.write(data) == data.size();
}

// 8-bit RGB in strips of 256 rows, each a zlib stream (compression 8).
inline bool Tiff(QIODevice& out, int w, int h, bool declaredOnly)
{
    constexpr int kRowsPerStrip = 256;
    const int strips = (h + kRowsPerStrip - 1) / kRowsPerStrip;
    QByteArray head("II*\0", 4);
    Put32(head, 0); // the directory's place, written at the end
    if (out.write(head) != head.size())
        return false;
    std::vector<std::uint32_t> offsets, counts;
    std::vector<unsigned char> row;
    for (int s = 0; s < (declaredOnly ? 0 : strips); ++s) {
        const qint64 at = out.pos();
        Deflater z;
        bool ok = true;
        const int last = std::min(h, (s + 1) * kRowsPerStrip);
        for (int y = s * kRowsPerStrip; y < last && ok; ++y) {
            RgbRow(row, y, w, h);
            z.Add(row.data(), row.size(), y == last - 1, [&](const char* d, std::size_t n) {
                ok = ok && out.write(d, qint64(n)) == qint64(n);
            });
        }
        if (!ok)
            return false;
        offsets.push_back(std::uint32_t(at));
        counts.push_back(std::uint32_t(out.pos() - at));
    }
    if (declaredOnly) { // strips said to be there, holding nothing
        offsets.assign(std::size_t(strips), 8);
        counts.assign(std::size_t(strips), 0);
    }
    // The arrays the directory points to, then the directory, on even offsets.
    if ((out.pos() & 1) && !out.putChar('\0'))
        return false;
    const std::uint32_t bitsAt = std::uint32_t(out.pos());
    QByteArray tail;
    Put16(tail, 8);
    Put16(tail, 8);
    Put16(tail, 8);
    const std::uint32_t offsetsAt = bitsAt + std::uint32_t(tail.size());
    for (std::uint32_t o : offsets)
        Put32(tail, o);
    const std::uint32_t countsAt = bitsAt + std::uint32_t(tail.size());
    for (std::uint32_t c : counts)
        Put32(tail, c);
    const std::uint32_t directoryAt = bitsAt + std::uint32_t(tail.size());
    struct Entry {
        int tag, type;
        std::uint32_t count, value;
    };
    const bool one = strips == 1;
    const Entry entries[] = {
        {256, 4, 1, std::uint32_t(w)},
        {257, 4, 1, std::uint32_t(h)},
        {258, 3, 3, bitsAt},
        {259, 3, 1, 8},
        {262, 3, 1, 2},
        {273, 4, std::uint32_t(strips), one ? offsets[0] : offsetsAt},
        {277, 3, 1, 3},
        {278, 4, 1, kRowsPerStrip},
        {279, 4, std::uint32_t(strips), one ? counts[0] : countsAt},
        {284, 3, 1, 1},
    };
    Put16(tail, int(std::size(entries)));
    for (const Entry& e : entries) {
        Put16(tail, e.tag);
        Put16(tail, e.type);
        Put32(tail, e.count);
        Put32(tail, e.value);
    }
    Put32(tail, 0);
    if (out.write(tail) != tail.size() || !out.seek(4))
        return false;
    QByteArray at;
    Put32(at, directoryAt);
    return out.write(at) == at.size() && out.seek(out.size());
}

} // namespace detail

using detail::DeclareSize;

// Writes a picture of kind ("jpeg", "png", "tiff", "gif", "bmp") of w x h pixels showing the
// pattern into out; false when it cannot be written.
inline bool WritePattern(QIODevice& out, const char* kind, int w, int h, bool declaredOnly = false)
{
    const QByteArray k(kind);
    if (k == "png")
        return detail::Png(out, w, h, declaredOnly);
    if (k == "jpeg")
        return detail::Jpeg(out, w, h, declaredOnly);
    if (k == "gif")
        return detail::Gif(out, w, h, declaredOnly);
    if (k == "bmp")
        return detail::Bmp(out, w, h, declaredOnly);
    if (k == "tiff")
        return detail::Tiff(out, w, h, declaredOnly);
    return false;
}

// A PNG of the pattern, every pixel of opacity alpha (0..255): partly see-through.
inline bool WriteSeeThroughPattern(QIODevice& out, int w, int h, int alpha)
{
    return detail::Png(out, w, h, false, alpha);
}

} // namespace picturefiles
