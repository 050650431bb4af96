// Printing a document through its view into a PDF file, and a page of a PDF as a picture.
#pragma once

#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>

namespace pdfprint {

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
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace pdfprint
