// Small fixtures of the catalogue tests: packed bitmaps, picture files, a folder of pictures whose
// names fix the order they are listed in, the names a thumbnail cache holds, and a catalogue built
// in a temporary folder with the packer.
#pragma once

#include "TestFolders.h"
#include "quorvi_paths.h"

#include "catalog/CataloguePackage.h"
#include "catalog/CataloguePacker.h"
#include "catalog/ThumbCache.h"
#include "platform/Cp932.h"
#include "platform/WinDib.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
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

// Pictures named in mixed case, with numbers and in Japanese, in the order a folder of them is
// listed: by the names upper-cased, character by character by code point (_ after the capitals,
// p10 before p2, kana before kanji, full-width letters without regard to case, a character
// beyond the 16-bit plane last); a name that differs from another only in case follows it.
inline const QStringList& NamesInListingOrder()
{
    static const QStringList names = {
        QStringLiteral("A.PNG"),        QStringLiteral("a.png"),        QStringLiteral("b.png"),
        QStringLiteral("B1.png"),       QStringLiteral("p1.png"),       QStringLiteral("p10.png"),
        QStringLiteral("p2.png"),       QStringLiteral("P3.png"),       QStringLiteral("_x.png"),
        QStringLiteral("しゃしん.png"), QStringLiteral("シャシン.png"), QStringLiteral("写真.png"),
        QStringLiteral("ａ.png"),       QStringLiteral("Ｂ.png"),       QStringLiteral("ｼｬｼﾝ.png"),
        QStringLiteral("𠮷.png")};
    return names;
}

// The colour of the picture NamesInListingOrder()[i].
inline QRgb ListingColour(int i)
{
    return QColor::fromHsv(i * 22, 255, 230).rgb();
}

// Writes the pictures of NamesInListingOrder into folder, one after another in an order that is
// not theirs.
inline void WriteNamedPictures(const QString& folder)
{
    const QStringList& names = NamesInListingOrder();
    const int n = int(names.size());
    for (int k = 0; k < n; ++k) {
        const int i = (k * 7 + 3) % n;
        WritePicture(folder + QLatin1Char('/') + names[i], 12, 10, QColor(ListingColour(i)));
    }
}

// names as a test's message shows them.
inline std::string Joined(const QStringList& names)
{
    return names.join(QStringLiteral(" | ")).toStdString();
}

// names as a thumbnail cache or a package keeps them (CP932: a character it lacks is a '?').
inline QStringList StoredNames(const QStringList& names)
{
    QStringList stored;
    for (const QString& name : names)
        stored << cp932::ToQString(cp932::FromQString(name));
    return stored;
}

// The file names of the thumbnail cache at path, in its order.
inline QStringList CachedNames(const QString& path)
{
    catalogue::NewAlbumList cached;
    EXPECT_EQ(catalogue::ReadThumbCache(path, cached), 1) << path.toStdString();
    QStringList names;
    for (const auto& item : cached)
        names << QFileInfo(item->m_strName).fileName();
    return names;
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
