// Printing into files and without a window: the print switches of the command line (a document
// printed on a printer or into a PDF file, and the program's exit code) and the print command
// on the PDF printer.
#include "CQuorvi3App.h"

#include "CPdfFileTarget.h"
#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "FileDialogFolder.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

namespace {

int Report(const QString& text, int code)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return code;
}

} // namespace

int CQuorvi3App::PrintFromCommandLine(const QString& path, const QString& printerName)
{
    const QFileInfo source(path);
    if (!source.isFile() || !source.isReadable())
        return Report(QStringLiteral("印刷する文書を開けません: %1").arg(path), kExitPrintDocument);

    // The document is read without a window, its faces mapped to the installed ones as the
    // window maps them; its card records are the user's store.
    FillScreenFonts();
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
    // A card that merges card records needs someone to print, as the print button does; the
    // target file is not touched then.
    switch (m_doc->CheckPersonsToPrint()) {
    case -2:
        return Report(CPersonDataList::UnreadableFileText(m_persons.GetUnreadableFile()),
                      kExitPrintNobody);
    case -1: return Report(ResString(42253), kExitPrintNobody);
    case 1: return Report(ResString(42252), kExitPrintNobody);
    default: break;
    }
    CQuorvi3View view(m_doc.get());
    view.OnInitialUpdate();

    QPrinter printer(QPrinter::HighResolution);
    const bool pdf = printerName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    CPdfFileTarget file;
    if (pdf) {
        // Into a file beside the target, renamed over it only when every page was written.
        if (!file.Begin(printer, printerName, *m_doc))
            return Report(QStringLiteral("PDF ファイルに書き込めません: %1 (%2)")
                              .arg(printerName, file.ErrorText()),
                          kExitPrintTarget);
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
        CPdfFileTarget::SetSheetPage(printer, *m_doc, false);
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
    if (pdf && !file.Finish())
        return Report(QStringLiteral("PDF ファイルに書き込めません: %1 (%2)")
                          .arg(printerName, file.ErrorText()),
                      kExitPrintFailed);
    return 0;
}

// ---- Printing into a PDF file from the window ---------------------------------------------------

namespace {

const QString kPdfFolderKey = QStringLiteral("PdfFolder");

// The folder the save dialog starts in: the one a PDF was last printed into, else the one of
// the document dialogs.
QString PdfStartFolder(const CQuorvi3Doc& doc)
{
    const QString last = CProfile::GetProfileText(QStringLiteral("Config"), kPdfFolderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return FileDialogStartFolder(doc.GetPathName());
}

// The document's title without its extension, as the name of the file.
QString PdfFileName(const CQuorvi3Doc& doc)
{
    QString base = QFileInfo(doc.GetTitle()).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("無題");
    return base + QStringLiteral(".pdf");
}

} // namespace

bool CQuorvi3App::PrintsIntoPdfFile()
{
    QPrinter* printer = GetPrinter();
    return printer && printer->outputFormat() == QPrinter::PdfFormat;
}

int CQuorvi3App::PrintIntoPdfFile(CQuorvi3View& view)
{
    CQuorvi3Doc* doc = view.GetDocument();
    if (!doc)
        return 0;
    QString target;
    QString folder = PdfStartFolder(*doc);
    QString name = PdfFileName(*doc);
    for (;;) {
        QFileDialog dialog(GetMainWindow(), QStringLiteral("PDF ファイルに印刷"));
        // The program's own dialog: its texts are in the program's language.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("PDF ファイル (*.pdf *.PDF)")});
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存する場所(&I):"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名(&N):"));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類(&T):"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存(&S)"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
        dialog.setDirectory(folder);
        dialog.selectFile(name);
        if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 0;
        target = dialog.selectedFiles().first();
        if (!target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            target += QStringLiteral(".pdf");
        const QFileInfo chosen(target);
        if (!chosen.exists())
            break;
        if (chosen.isFile() &&
            AfxMessageBox(QStringLiteral("%1 は既にあります。\n上書きしますか?")
                              .arg(QDir::toNativeSeparators(chosen.absoluteFilePath())),
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            break;
        // Another name, in the same folder.
        folder = chosen.absolutePath();
        name = chosen.fileName();
    }

    QPrinter* printer = GetPrinter();
    CPdfFileTarget file;
    if (!file.Begin(*printer, target, *doc)) {
        printer->setOutputFileName(QString());
        AfxMessageBox(QStringLiteral("PDF ファイルに書き込めません。\n%1\n(%2)")
                          .arg(QDir::toNativeSeparators(target), file.ErrorText()),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    CProfile::WriteProfileText(QStringLiteral("Config"), kPdfFolderKey,
                               QFileInfo(file.Target()).absolutePath());
    CPrintInfo info;
    info.m_pPrinter = printer;
    info.m_strDocName = QFileInfo(file.Target()).fileName();
    const int printed = view.PrintWithProgress(info);
    // The private file is the job's only: the next job asks again.
    printer->setOutputFileName(QString());
    if (!printed)
        return 0; // the print loop reported it
    if (!file.Finish()) {
        AfxMessageBox(QStringLiteral("PDF ファイルに書き込めません。\n%1\n(%2)")
                          .arg(QDir::toNativeSeparators(file.Target()), file.ErrorText()),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    AfxMessageBox(QStringLiteral("PDF ファイルに印刷しました。\n%1")
                      .arg(QDir::toNativeSeparators(file.Target())),
                  MB_OK | MB_ICONINFORMATION);
    return 1;
}
