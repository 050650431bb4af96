// A PDF file a print job writes: the pages go into a private file beside the target, which is
// renamed over the target only when the job wrote the file to its end, so a failed or cut-short
// job leaves an earlier file with that name as it was. The private file's name carries the
// process id (CPrintScratch): the next job into the folder removes one a killed job left. A
// target that is not a regular file (a named pipe, a device, a link leading nowhere) is refused
// before the job and never replaced; a link to a regular file leads to that file (CWriteTarget).
#pragma once

#include <QString>

#include <memory>

class CQuorvi3Doc;
class CWriteTarget;
class QPrinter;
class QTemporaryFile;

class CPdfFileTarget {
public:
    CPdfFileTarget();
    ~CPdfFileTarget();

    // Points the printer at a private file beside target (PDF output, the sheet's page size);
    // false with ErrorText when the folder cannot take it.
    bool Begin(QPrinter& printer, const QString& target, const CQuorvi3Doc& doc);
    // After the job: the private file becomes the target; false with ErrorText when the file was
    // cut short or cannot be renamed (the private file is then removed).
    bool Finish();
    const QString& Target() const { return m_strTarget; }
    const QString& ErrorText() const { return m_strError; }

    // The printer's page becomes the document's sheet (portrait or landscape by its sides);
    // fullPage: the page has no margins (a file's page is the sheet).
    static void SetSheetPage(QPrinter& printer, const CQuorvi3Doc& doc, bool fullPage);
    // Whether a PDF file was written to its end (a full disk leaves it cut short).
    static bool IsCompletePdf(const QString& path);

private:
    // The error text of a target that cannot be written over.
    static QString TargetErrorText(int err);

    QString m_strTarget;
    QString m_strError;
    std::unique_ptr<CWriteTarget> m_target;
    std::unique_ptr<QTemporaryFile> m_partial;
};
