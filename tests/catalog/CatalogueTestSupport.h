// Small fixtures of the catalogue tests: packed bitmaps, picture files and a catalogue built in a
// temporary folder with the packer.
#pragma once

#include "TestFolders.h"
#include "quorvi_paths.h"

#include "catalog/CataloguePackage.h"
#include "catalog/CataloguePacker.h"
#include "platform/WinDib.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstring>
#include <vector>

namespace cattest {

// A path as the kernel writes it into a field of the mount table (/proc/self/mounts): a space, a
// tab, a newline and a backslash as the octal escapes \040, \011, \012 and \134.
inline QByteArray MountTableField(const QString& path)
{
    QByteArray field;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            field += '\\' + QByteArray::number(int(c), 8).rightJustified(3, '0');
        else
            field += c;
    }
    return field;
}

// The program's data folder in the source tree (the sample catalogue).
inline QString DataDir()
{
    return QString::fromUtf8(QUORVI_DATA_DIR);
}

// An uncompressed packed DIB of w x h at 24 bits, filled with one colour.
inline std::vector<unsigned char> Dib24(int w, int h, QRgb colour = 0xFF3366)
{
    const std::size_t stride = std::size_t(DibStride(w, 24));
    std::vector<unsigned char> dib(40 + stride * std::size_t(h));
    BITMAPINFOHEADER header;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 24;
    header.biSizeImage = DWORD(stride * std::size_t(h));
    WriteInfoHeader(dib.data(), header);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = dib.data() + 40 + std::size_t(y) * stride + 3 * std::size_t(x);
            p[0] = qBlue(colour);
            p[1] = qGreen(colour);
            p[2] = qRed(colour);
        }
    return dib;
}

// A picture file (the format follows the suffix).
inline void WritePicture(const QString& path, int w, int h, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
}

// A catalogue in root: illust.idx with a group album (shapes, 2 pictures), a group with two
// subgroups (nature\flowers 3 pictures, nature\sky 1 picture); packages MISVIEW.MV1.
inline void MakeCatalogue(const QString& root,
                          const QString& package = QStringLiteral("MISVIEW.MV1"),
                          const QString& index = QStringLiteral("illust.idx"))
{
    WritePicture(root + QStringLiteral("/shapes/star.png"), 40, 30, Qt::yellow);
    WritePicture(root + QStringLiteral("/shapes/heart.png"), 30, 30, Qt::red);
    WritePicture(root + QStringLiteral("/nature/flowers/rose.png"), 200, 100, Qt::magenta);
    WritePicture(root + QStringLiteral("/nature/flowers/lily.bmp"), 50, 60, Qt::white);
    WritePicture(root + QStringLiteral("/nature/flowers/tulip.jpg"), 64, 64, Qt::red);
    WritePicture(root + QStringLiteral("/nature/sky/sun.png"), 20, 20, Qt::yellow);
    QStringList report;
    catalogue::PackCatalogue(
        root, index, package,
        {{"図形", "", "shapes"}, {"自然", "花", "nature\\flowers"}, {"自然", "空", "nature\\sky"}},
        120, &report);
}

} // namespace cattest
