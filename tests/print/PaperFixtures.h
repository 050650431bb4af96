// Small paper definition files for the paper dialog tests, written in CP932 with CR LF.
#pragma once

#include "platform/Cp932.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

namespace paperfix {

inline std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// Writes text (UTF-8, "\n" line ends) as CP932 with CR LF; mtimeOffset seconds moves the file's
// modification time (0: now).
inline void WriteVli(const QString& path, const std::string& utf8, int mtimeOffset = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    std::string out;
    for (char c : cp932::FromUtf8(utf8)) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    f.write(out.data(), qint64(out.size()));
    if (mtimeOffset)
        f.setFileTime(QDateTime::currentDateTime().addSecs(mtimeOffset),
                      QFileDevice::FileModificationTime);
}

// One record: a fixed grid of cols x rows labels of w x h (1/10 mm) on an A4 sheet, or one
// label covering most of the sheet when cols is 0.
inline std::string Record(const std::string& group, const std::string& maker,
                          const std::string& product, int cols = 2, int rows = 5, int landscape = 0)
{
    std::string r = "GroupName = " + group + "\nCompanyName = " + maker +
        "\nProductName = " + product + "\nSheetUse = test\nSheetSurfaces = 両面\n";
    if (cols == 0)
        return r + "SheetType = 2,2,2," + std::to_string(landscape) +
            "\nSheetSize = 2100.000,2970.000\nFree = 0,1800.000,2500.000\nFreePos = "
            "150.000,200.000\n\n";
    r += "SheetType = 2,1,2," + std::to_string(landscape) +
        "\nSheetSize = 2100.000,2970.000\nFixed = 0,910.000,550.000\nFixedHorzPos = ";
    for (int c = 0; c < cols; ++c)
        r += (c ? ", " : "") + std::to_string(140 + 910 * c) + ".000";
    r += "\nFixedVertPos = ";
    for (int i = 0; i < rows; ++i)
        r += (i ? ", " : "") + std::to_string(110 + 550 * i) + ".000";
    return r + "\n\n";
}

inline std::string File(const std::string& idLine, const std::string& records)
{
    return ";comment\n" + idLine + "\n\n" + records + "END\n";
}

} // namespace paperfix
