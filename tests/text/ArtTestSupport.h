// Helpers of the art-text engine tests: settings of a sample text, a picture with a DC on it,
// stored blocks and the tolerant comparison of renders with reference pictures in tests/data
// (QUORVI_WRITE_REFERENCES=1 writes the pictures anew).
#pragma once

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/ArtTextSettings.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <quorvi_paths.h>

namespace arttest {

inline ArtTextSettings Sample(const char* utf8 = "Art名刺", int size10pt = 300)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8(utf8));
    s.size10pt = WORD(size10pt);
    return s;
}

// A white picture with a DC of one unit per pixel (96 per inch).
struct Canvas {
    QImage image;
    CDC dc;
    Canvas(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
};

class VersionDoc : public CArchiveDocument {
public:
    explicit VersionDoc(int version) : m_version(version) { }
    int GetFileVersion() const override { return m_version; }

private:
    int m_version;
};

inline QByteArray Stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    write(ar);
    ar.Close();
    return bytes;
}

inline void Loaded(const QByteArray& bytes, const std::function<void(CArchive&)>& read,
                   int version = CArchive::kCurrentFileVersion)
{
    VersionDoc doc(version);
    CArchive ar(bytes.constData(), std::size_t(bytes.size()));
    ar.m_pDocument = &doc;
    read(ar);
}

inline int CountNonWhite(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// A pixel differs when a channel is off by more than 40; at most 2 % of the pixels may differ
// (glyph edges fall differently between font versions).
inline void CompareWithReference(const QImage& rendered, const char* name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), rendered.size());
    int differing = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            differing += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))}) > 40;
        }
    EXPECT_LE(differing, rendered.width() * rendered.height() / 50) << name;
}

} // namespace arttest
