// Small helpers of the paper definition tests: CP932 lines from UTF-8 text, files written in
// CP932 with CR LF.
#pragma once

#include "model/CPaperInfo.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>

namespace papertest {

inline std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// The lines of a UTF-8 text, each in CP932 and (as a file read on Linux would give them) with
// a trailing carriage return.
inline std::vector<std::string> CrLines(const char* utf8)
{
    std::vector<std::string> lines;
    std::string text = cp932::FromUtf8(utf8);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start) + "\r");
        start = end + 1;
    }
    return lines;
}

inline void WriteCp932File(const QString& path, const char* utf8)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    std::string text = cp932::FromUtf8(utf8);
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    f.write(out.data(), qint64(out.size()));
}

// A record with one fixed block of columns x rows labels.
inline CPaperInfo FixedSheet(std::vector<double> columns, std::vector<double> rows, double w,
                             double h, double sheetW = 2100, double sheetH = 2970)
{
    CPaperInfo p;
    p.m_nLayoutKind = kPaperLayoutFixed;
    p.m_dWidth = sheetW;
    p.m_dHeight = sheetH;
    CPaperFixedBlock b;
    b.m_dWidth = w;
    b.m_dHeight = h;
    b.m_HorzPos.assign(columns.begin(), columns.end());
    b.m_VertPos.assign(rows.begin(), rows.end());
    p.m_Front.m_Blocks.push_back(b);
    return p;
}

inline CPaperInfo FreeSheet(double x, double y, double w, double h, double sheetW = 2100,
                            double sheetH = 2970)
{
    CPaperInfo p;
    p.m_nLayoutKind = kPaperLayoutFree;
    p.m_dWidth = sheetW;
    p.m_dHeight = sheetH;
    CPaperFreeLabel l;
    l.m_dX = x;
    l.m_dY = y;
    l.m_dWidth = w;
    l.m_dHeight = h;
    p.m_Front.m_Labels.push_back(l);
    return p;
}

} // namespace papertest
