// Small helpers for the drawing-layer tests: a memory DC on a white RGB32 image, and a page
// printed into a PDF file and rasterised again.
#pragma once

#include "CDC.h"

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

struct MemoryDc {
    explicit MemoryDc(int width = 32, int height = 32)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        Clear();
    }
    void Clear(COLORREF color = RGB(255, 255, 255))
    {
        const RECT r{0, 0, Image().width(), Image().height()};
        CBrush brush(color);
        dc.FillRect(&r, &brush);
    }
    const QImage& Image() { return *bitmap.Image(); }
    COLORREF At(int x, int y)
    {
        return RGB(qRed(Image().pixel(x, y)), qGreen(Image().pixel(x, y)),
                   qBlue(Image().pixel(x, y)));
    }
    bool Is(int x, int y, COLORREF c) { return At(x, y) == c; }
    int Count(COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < Image().height(); ++y)
            for (int x = 0; x < Image().width(); ++x)
                n += At(x, y) == c;
        return n;
    }
    // Bounding box (inclusive) of the pixels that are not white.
    QRect Inked()
    {
        QRect box;
        for (int y = 0; y < Image().height(); ++y)
            for (int x = 0; x < Image().width(); ++x)
                if (At(x, y) != RGB(255, 255, 255))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    CDC dc;
    CBitmap bitmap;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A page of size points printed by draw into the PDF file name.pdf of dir at dpi, and the page
// rasterised again at that resolution (pdftoppm) as name.png.
inline QImage PrintedPage(const QTemporaryDir& dir, const QString& name, QSizeF size, int dpi,
                          const std::function<void(QPrinter&)>& draw)
{
    const QString file = dir.filePath(name + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(size, QPageSize::Point));
    printer.setFullPage(true);
    draw(printer);
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), file, dir.filePath(name)});
    return QImage(dir.filePath(name + QStringLiteral(".png")));
}
