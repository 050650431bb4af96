// What the fuzz targets share: the sanitizer settings, the application a target starts, the
// check that stops a run, files written from an input, seed files, a scratch folder, the switch
// of a target serving several readers, and reading a bitmap at its edges.
#pragma once

#include "graphics/CDIB.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

// Leaks are not looked for, as in the sanitizer build of the tests: Qt and fontconfig keep caches
// until the program ends, and the first input that fills them would end every run. ASAN_OPTIONS
// still overrides it. Each target is one source file, so the program has this definition once.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace fuzzsupport {

// An offscreen application for the run (fonts, pictures, drawing).
inline void StartApplication(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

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

// With the environment variable set to a folder, writes the target's seeds there and ends the
// run.
inline void WriteSeedsIfAsked(const char* variable, void (*write)(const QString& folder))
{
    if (const char* folder = std::getenv(variable)) {
        write(QString::fromLocal8Bit(folder));
        std::exit(0);
    }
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

// A target serving several readers: the first byte of an input picks one (modulo their
// number) and that reader gets the bytes after it. Force(variable) with variable=N in the
// environment gives every input to reader N (the first byte is then skipped but not used).
class ReaderSwitch {
public:
    using Reader = void (*)(const std::uint8_t* data, std::size_t size);

    ReaderSwitch(std::initializer_list<Reader> readers) : m_readers(readers) { }

    void Force(const char* variable)
    {
        if (const char* value = std::getenv(variable))
            m_forced = std::atoi(value) % int(m_readers.size());
    }

    int Run(const std::uint8_t* data, std::size_t size) const
    {
        if (size < 1)
            return 0;
        CMessageBoxScript::Clear();
        const int mode = m_forced >= 0 ? m_forced : data[0] % int(m_readers.size());
        m_readers[std::size_t(mode)](data + 1, size - 1);
        return 0;
    }

private:
    std::vector<Reader> m_readers;
    int m_forced = -1;
};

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
