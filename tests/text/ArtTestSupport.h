// Helpers of the art-text engine tests: settings of a sample text, a picture with a DC on it,
// stored blocks and the comparison of renders with reference pictures in tests/data
// (QUORVI_WRITE_REFERENCES=1 writes the pictures anew).
#pragma once

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/ArtTextSettings.h"
#include "text/CArtShared.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <quorvi_paths.h>
#include <string>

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

// Replaces character i of a measured text by a space of the same width in bytes (a full-width
// space for a double-byte character), keeping the measured advances: the character is left out
// and the others keep their places.
inline void LeaveOut(ArtTextSettings& s, int i)
{
    for (int index = 0, n = 0; index < int(s.textBytes); ++n) {
        const bool two = cp932::IsLeadByte(static_cast<unsigned char>(s.text[index])) &&
            index + 1 < int(s.textBytes);
        if (n == i) {
            if (two) {
                s.text[index] = char(0x81);
                s.text[index + 1] = char(0x40);
            } else {
                s.text[index] = ' ';
            }
            return;
        }
        index += two ? 2 : 1;
    }
}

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

// Comparison of a render with a reference picture, relative to the ink (the pixels that are not
// white): a pixel differs when a channel is off by more than 40. The differing pixels may be at
// most a tenth of the reference's ink, and in every 16 x 16 tile at most a third of the ink
// either picture has there plus a few pixels (glyph edges fall differently between font
// versions). A missing character, an undeformed or a mirrored text fails the tile check even
// where it is a small part of the whole picture. Answers an empty text when the render matches,
// else what differs.
inline std::string ReferenceMismatch(const QImage& rendered, const QImage& reference)
{
    if (reference.size() != rendered.size())
        return "the sizes differ";
    constexpr int kTile = 16;
    const auto off = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))}) > 40;
    };
    const QRgb white = qRgb(255, 255, 255);
    int differing = 0, ink = 0;
    for (int ty = 0; ty < rendered.height(); ty += kTile)
        for (int tx = 0; tx < rendered.width(); tx += kTile) {
            int tileDiff = 0, tileRef = 0, tileOwn = 0;
            for (int y = ty; y < std::min(ty + kTile, rendered.height()); ++y)
                for (int x = tx; x < std::min(tx + kTile, rendered.width()); ++x) {
                    const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
                    tileDiff += off(a, b);
                    tileRef += off(b, white);
                    tileOwn += off(a, white);
                }
            differing += tileDiff;
            ink += tileRef;
            if (tileDiff > std::max(tileRef, tileOwn) / 3 + 4)
                return "tile at " + std::to_string(tx) + "," + std::to_string(ty) + ": " +
                    std::to_string(tileDiff) + " pixels differ, ink " + std::to_string(tileRef) +
                    " (reference) " + std::to_string(tileOwn);
        }
    if (differing > ink / 10)
        return std::to_string(differing) + " pixels differ, reference ink " + std::to_string(ink);
    return {};
}

inline QImage LoadReference(const char* name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

inline void CompareWithReference(const QImage& rendered, const char* name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    const QImage reference = LoadReference(name);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    EXPECT_EQ(ReferenceMismatch(rendered.convertToFormat(QImage::Format_RGB32), reference), "")
        << name;
}

// What a render may get wrong: a character left out (its place kept), the text without its shape
// (undeformed, or on a straight base line), the text mirrored.
enum class Fault { None, CharacterLeftOut, Unshaped, Mirrored };

// The sample text at 30 pt for a rendered case (shape, extrusion 30 mm deep, fill, direction),
// measured on dc, with its character leftOut left out for that fault.
inline ArtTextSettings CaseSettings(CDC& dc, int shape, int extrude, int horizontal, COLORREF fill,
                                    Fault fault, int leftOut)
{
    ArtTextSettings s = Sample("Art名刺", 300);
    s.shapeIndex = WORD(shape);
    s.extrude = DWORD(extrude);
    s.depthMm = 30.0;
    s.fillColor = fill;
    s.horizontal = BYTE(horizontal);
    CArtShared(96.0).GetGlyphMetrics(dc, s);
    if (fault == Fault::CharacterLeftOut)
        LeaveOut(s, leftOut);
    return s;
}

// A render of a case with a fault (leftOut: the character left out).
using FaultyRender = std::function<QImage(Fault fault, int leftOut)>;

// The correct render has ink and matches its reference.
inline void ExpectRenderMatches(const FaultyRender& render, const char* file)
{
    const QImage image = render(Fault::None, 0);
    EXPECT_GT(CountNonWhite(image), 500) << file;
    CompareWithReference(image, file);
}

// The reference rejects a render with any one of its characters left out, one without its shape
// and a mirrored one.
inline void ExpectWrongRendersRejected(const FaultyRender& render, const char* file, int chars)
{
    const QImage reference = LoadReference(file);
    for (int i = 0; i < chars; ++i)
        EXPECT_NE(ReferenceMismatch(render(Fault::CharacterLeftOut, i), reference), "")
            << file << " without character " << i;
    EXPECT_NE(ReferenceMismatch(render(Fault::Unshaped, 0), reference), "") << file;
    EXPECT_NE(ReferenceMismatch(render(Fault::Mirrored, 0), reference), "") << file;
}

} // namespace arttest
