// What the fuzz targets share: the check that stops a run, files written from an input, seed
// files, a scratch folder, the mode a target runs, and reading a bitmap at its edges.
#pragma once

#include "graphics/CDIB.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

inline void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A seed: the mode byte, then the reader's input.
inline void WriteSeed(const QString& folder, const char* name, int mode, const QByteArray& bytes)
{
    QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(1, char(mode)) + bytes);
}

// A folder for the files of one run, in memory where /dev/shm exists; removed again when the
// fuzzer exits normally.
inline QTemporaryDir* ScratchDir(const char* prefix)
{
    const QString name = QString::fromLatin1(prefix) + QStringLiteral("-XXXXXX");
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/") + name
                                 : QDir::tempPath() + QLatin1Char('/') + name);
    return &dir;
}

// The reader an environment variable forces (its number modulo modes), or -1.
inline int ForcedMode(const char* variable, int modes)
{
    const char* value = std::getenv(variable);
    return value ? std::atoi(value) % modes : -1;
}

// The first and last rows and columns of a bitmap, so that a block smaller than its header
// says shows up as an overrun (reading every pixel of a picture of many megapixels would take
// longer than loading it).
inline void TouchEdges(const CDIB& dib)
{
    volatile COLORREF sink = 0;
    const LONG w = dib.GetWidth(), h = dib.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    for (LONG y : {LONG(0), h - 1})
        for (LONG x = 0; x < w; ++x)
            sink = sink + dib.GetPixelColor(x, y);
    for (LONG x : {LONG(0), w - 1})
        for (LONG y = 0; y < h; ++y)
            sink = sink + dib.GetPixelColor(x, y);
}

} // namespace fuzzsupport
