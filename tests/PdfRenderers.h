// A PDF page as the three renderers a printed file meets show it (poppler, what viewers and
// CUPS filters often use; MuPDF; Ghostscript, what a CUPS queue may rasterise with), and the
// faint lines a renderer that smooths edges leaves inside black where two fills meet.
#pragma once

#include "TestTime.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace pdfrenderers {

struct Renderer {
    const char* name;
    const char* program;
};

inline const std::vector<Renderer>& All()
{
    static const std::vector<Renderer> renderers = {
        {"poppler", "pdftoppm"}, {"mupdf", "mutool"}, {"ghostscript", "gs"}};
    return renderers;
}

// The renderers that are not installed, by program name (empty when all are).
inline std::string Missing()
{
    std::string missing;
    for (const Renderer& r : All())
        if (QStandardPaths::findExecutable(QString::fromLatin1(r.program)).isEmpty())
            missing += std::string(missing.empty() ? "" : ", ") + r.program;
    return missing;
}

// Page 1 of pdf rendered by the renderer at dpi, in grey, smoothed as each renders by default
// (Ghostscript smoothed as well, as a print filter asks it to); the picture goes to stem.png.
// A null image when the renderer fails. The renderer runs in the picture's folder and names it
// from there: Ghostscript and MuPDF read a "%" in the name of what they write as a page number,
// and a temporary folder's path may hold one.
inline QImage Render(const Renderer& renderer, const QString& pdf, int dpi, const QString& stem)
{
    const QString r = QString::number(dpi), input = QFileInfo(pdf).absoluteFilePath();
    const QFileInfo out(stem + QStringLiteral(".png"));
    const QString png = out.fileName(), stemName = QFileInfo(stem).fileName();
    QStringList args;
    const std::string name = renderer.name;
    if (name == "poppler")
        args = {QStringLiteral("-r"),
                r,
                QStringLiteral("-f"),
                QStringLiteral("1"),
                QStringLiteral("-l"),
                QStringLiteral("1"),
                QStringLiteral("-singlefile"),
                QStringLiteral("-gray"),
                QStringLiteral("-png"),
                input,
                stemName};
    else if (name == "mupdf")
        args = {QStringLiteral("draw"),
                QStringLiteral("-q"),
                QStringLiteral("-r"),
                r,
                QStringLiteral("-c"),
                QStringLiteral("gray"),
                QStringLiteral("-o"),
                png,
                input,
                QStringLiteral("1")};
    else
        args = {QStringLiteral("-q"),
                QStringLiteral("-dSAFER"),
                QStringLiteral("-dBATCH"),
                QStringLiteral("-dNOPAUSE"),
                QStringLiteral("-sDEVICE=pnggray"),
                QStringLiteral("-dGraphicsAlphaBits=4"),
                QStringLiteral("-dTextAlphaBits=4"),
                QStringLiteral("-r") + r,
                QStringLiteral("-dFirstPage=1"),
                QStringLiteral("-dLastPage=1"),
                QStringLiteral("-sOutputFile=") + png,
                input};
    QFile::remove(out.absoluteFilePath());
    QProcess p;
    p.setWorkingDirectory(out.absolutePath());
    p.start(QString::fromLatin1(renderer.program), args);
    if (!p.waitForFinished(testtime::Left(testtime::Ms(150000))) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return QImage();
    return QImage(out.absoluteFilePath()).convertToFormat(QImage::Format_Grayscale8);
}

// Pixels inside black that are not black: a pixel lighter than black with two black pixels on
// each side of it along a row or a column. A seam is a line one pixel wide inside solid black;
// an edge of a white space of a code (more than two pixels wide) runs through the pixels beside
// the one it crosses as well, leaving none of them solid black. The first one found goes to
// first.
inline int SeamPixels(const QImage& grey, const QRect& area, QPoint* first = nullptr)
{
    constexpr int kBlack = 2;
    const QRect r = area.intersected(grey.rect().adjusted(2, 2, -2, -2));
    const auto at = [&](int x, int y) { return int(grey.constScanLine(y)[x]); };
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (at(x, y) <= kBlack)
                continue;
            const bool row = at(x - 2, y) <= kBlack && at(x - 1, y) <= kBlack &&
                at(x + 1, y) <= kBlack && at(x + 2, y) <= kBlack;
            const bool column = at(x, y - 2) <= kBlack && at(x, y - 1) <= kBlack &&
                at(x, y + 1) <= kBlack && at(x, y + 2) <= kBlack;
            if (row || column) {
                if (!n && first)
                    *first = QPoint(x, y);
                ++n;
            }
        }
    return n;
}

} // namespace pdfrenderers
