#include "CPdfFileTarget.h"

#include "CQuorvi3Doc.h"

#include "platform/CAtomicFile.h"
#include "platform/CPrintScratch.h"
#include "platform/CWriteTarget.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

CPdfFileTarget::CPdfFileTarget() = default;
CPdfFileTarget::~CPdfFileTarget() = default;

bool CPdfFileTarget::IsCompletePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    if (file.read(5) != "%PDF-")
        return false;
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

void CPdfFileTarget::SetSheetPage(QPrinter& printer, const CQuorvi3Doc& doc, bool fullPage)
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

QString CPdfFileTarget::TargetErrorText(int err)
{
    return err == EISDIR ? QStringLiteral("フォルダです") : CAtomicFile::ErrorText(err);
}

bool CPdfFileTarget::Begin(QPrinter& printer, const QString& target, const CQuorvi3Doc& doc)
{
    m_strError.clear();
    m_strTarget = QFileInfo(target).absoluteFilePath();
    // The file replaced: the target, or the regular file its links lead to; anything else is
    // refused before a page is drawn.
    m_target = std::make_unique<CWriteTarget>();
    if (const int err = m_target->Resolve(m_strTarget)) {
        m_strError = TargetErrorText(err);
        m_target.reset();
        return false;
    }
    // What killed jobs left in the folder goes first.
    CPrintScratch::RemoveStalePartials(m_target->Folder());
    m_partial =
        std::make_unique<QTemporaryFile>(CPrintScratch::PartialTemplate(m_target->FinalPath()));
    if (!m_partial->open()) {
        m_strError = m_partial->errorString();
        m_partial.reset();
        return false;
    }
    m_partial->close();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_partial->fileName());
    // A printer's resolution: what the bitmaps of bands and effects are made for.
    printer.setResolution(600);
    printer.setCreator(QStringLiteral("カルセトニア３"));
    SetSheetPage(printer, doc, true);
    return true;
}

bool CPdfFileTarget::Finish()
{
    if (!m_partial) {
        m_strError = QStringLiteral("書き込み先がありません");
        return false;
    }
    if (!IsCompletePdf(m_partial->fileName())) {
        m_strError = QStringLiteral("最後まで書けませんでした");
        return false;
    }
    // The temporary file was private; the PDF gets the permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_partial->fileName()).constData(), 0666 & ~mask);
    // Into the target's place only over what Begin found there (or nothing): a named pipe or a
    // device that took its place since stays where it is.
    if (const int err = m_target->Replace(QFileInfo(m_partial->fileName()).fileName())) {
        m_strError = TargetErrorText(err);
        return false;
    }
    m_partial->setAutoRemove(false);
    m_partial.reset();
    return true;
}
