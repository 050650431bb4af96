// Printing a document through its view into a PDF file, and the pages of a PDF as pictures.
#pragma once

#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "TestTime.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>

#include <functional>
#include <vector>

namespace pdfprint {

// The user's answer to the dialogs while the PDF printer prints: its file dialog is given pdf,
// any other dialog is cancelled (for CQuorvi3App::SetModalHook).
inline std::function<int(QDialog&)> ChoosePdfFile(const QString& pdf)
{
    return [pdf](QDialog& d) {
        auto* file = dynamic_cast<QFileDialog*>(&d);
        if (!file)
            return int(QDialog::Rejected);
        file->selectFile(pdf);
        return int(QDialog::Accepted);
    };
}

// A PDF printer whose page is the document's sheet, without margins.
inline void SetUpPdf(QPrinter& printer, const QString& file, const CQuorvi3Doc& doc, int dpi = 300)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    const DPoint sheet = doc.GetLabelSize();
    printer.setPageSize(QPageSize(QSizeF(sheet.x / 10.0, sheet.y / 10.0), QPageSize::Millimeter,
                                  QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Prints the document through the view into a PDF file at dpi; the job's result. The job's
// printer lives only for the call: the info keeps no device of it.
inline int PrintToPdf(CQuorvi3View& view, const CQuorvi3Doc& doc, const QString& file, int dpi,
                      CPrintInfo& info)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdf(printer, file, doc, dpi);
    info.m_pPrinter = &printer;
    const int ok = view.DoPrint(info);
    info.m_pPrinter = nullptr;
    info.m_pDC = nullptr;
    info.m_ownDC.reset();
    return ok;
}

// The page of a PDF rasterised at dpi (pdftoppm), or a null image.
inline QImage Rasterise(const QString& pdf, int dpi, const QString& stem)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
             QStringLiteral("-png"), pdf, stem});
    if (!p.waitForFinished(testtime::Left(testtime::Ms(150000))) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Every page of a PDF rasterised at dpi, in order (none when pdftoppm fails).
inline std::vector<QImage> RasterisePages(const QString& pdf, int dpi)
{
    const QString stem = pdf + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, stem});
    std::vector<QImage> pages;
    if (!p.waitForFinished(testtime::Left(testtime::Ms(150000))) || p.exitCode() != 0)
        return pages;
    const QFileInfo info(stem);
    const QStringList files =
        QDir(info.path())
            .entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        pages.push_back(
            QImage(info.path() + QLatin1Char('/') + file).convertToFormat(QImage::Format_RGB32));
    return pages;
}

} // namespace pdfprint
