// The print switches of the command line: a document printed without a window, on a printer or
// into a PDF file, and the program's exit code.
#include "CQuorvi3App.h"

#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int Report(const QString& text, int code)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return code;
}

// Whether a PDF file was written to its end (a full disk leaves it cut short).
bool IsCompletePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    if (file.read(5) != "%PDF-")
        return false;
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

// The printer's page becomes the document's sheet (portrait or landscape by its sides).
void SetSheetPage(QPrinter& printer, const CQuorvi3Doc& doc, bool fullPage)
{
    const DPoint sheet = doc.GetLabelSize();
    const double w = sheet.x / 10.0, h = sheet.y / 10.0;
    if (w <= 0 || h <= 0)
        return;
    const bool landscape = w > h;
    const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    printer.setPageSize(size);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (fullPage) {
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
}

} // namespace

int CQuorvi3App::PrintFromCommandLine(const QString& path, const QString& printerName)
{
    const QFileInfo source(path);
    if (!source.isFile() || !source.isReadable())
        return Report(QStringLiteral("印刷する文書を開けません: %1").arg(path), kExitPrintDocument);

    // The document is read without a window; its card records are the user's store.
    if (!m_doc)
        m_doc = std::make_unique<CQuorvi3Doc>();
    m_pDoc = m_doc.get();
    // Why the document was refused: the message the window would show (the document reports
    // it through the message box, which has no one to show it to here).
    const std::size_t shownBefore = CMessageBoxScript::History().size();
    if (!m_doc->OnOpenDocument(source.absoluteFilePath())) {
        QString text = QStringLiteral("印刷する文書を読み込めません: %1").arg(path);
        const auto& shown = CMessageBoxScript::History();
        if (shown.size() > shownBefore)
            text += QLatin1Char('\n') + shown.back().text;
        return Report(text, kExitPrintDocument);
    }
    CQuorvi3View view(m_doc.get());
    view.OnInitialUpdate();

    QPrinter printer(QPrinter::HighResolution);
    const bool pdf = printerName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    QString target;
    std::unique_ptr<QTemporaryFile> partial;
    if (pdf) {
        // Into a file beside the target, renamed over it only when every page was written.
        target = QFileInfo(printerName).absoluteFilePath();
        const QFileInfo targetInfo(target);
        if (targetInfo.isDir())
            return Report(
                QStringLiteral("PDF ファイルに書き込めません: %1 (フォルダです)").arg(printerName),
                kExitPrintTarget);
        partial = std::make_unique<QTemporaryFile>(targetInfo.absoluteDir().filePath(
            QStringLiteral(".%1.XXXXXX.part").arg(targetInfo.fileName())));
        if (!partial->open())
            return Report(QStringLiteral("PDF ファイルに書き込めません: %1 (%2)")
                              .arg(printerName, partial->errorString()),
                          kExitPrintTarget);
        partial->close();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial->fileName());
        // A printer's resolution: what the bitmaps of bands and effects are made for.
        printer.setResolution(600);
        printer.setCreator(QStringLiteral("カルセトニア３"));
        SetSheetPage(printer, *m_doc, true);
    } else {
        const QString name =
            printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : printerName;
        if (name.isEmpty())
            return Report(
                QStringLiteral("プリンタがありません: %1 は印刷されませんでした。").arg(path),
                kExitPrintTarget);
        if (QPrinterInfo::printerInfo(name).isNull())
            return Report(QStringLiteral("プリンタが見つかりません: %1").arg(name),
                          kExitPrintTarget);
        printer.setPrinterName(name);
        if (!printer.isValid())
            return Report(QStringLiteral("プリンタを使用できません: %1").arg(name),
                          kExitPrintTarget);
        SetSheetPage(printer, *m_doc, false);
    }

    // The printer's paper was set from the sheet: there is nothing to ask.
    view.SetPaperCheck(0);
    CPrintInfo info;
    info.m_bDirect = 1;
    info.m_pPrinter = &printer;
    info.m_strDocName = source.fileName();
    if (!view.DoPrint(info))
        return Report(
            QStringLiteral("印刷できませんでした: %1 (%2)")
                .arg(path, info.m_strError.isEmpty() ? QStringLiteral("error") : info.m_strError),
            kExitPrintFailed);
    if (pdf) {
        const QByteArray from = QFile::encodeName(partial->fileName());
        const QByteArray to = QFile::encodeName(target);
        if (!IsCompletePdf(partial->fileName()))
            return Report(
                QStringLiteral("PDF ファイルを最後まで書けませんでした: %1").arg(printerName),
                kExitPrintFailed);
        if (std::rename(from.constData(), to.constData()) != 0)
            return Report(QStringLiteral("PDF ファイルに書き込めません: %1 (%2)")
                              .arg(printerName, QString::fromLocal8Bit(std::strerror(errno))),
                          kExitPrintTarget);
        partial->setAutoRemove(false);
        // The temporary file was private; the PDF gets the permissions of a new file.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(to.constData(), 0666 & ~mask);
    }
    return 0;
}
