// A merged print job the print tests share: a 2 x 5 sheet of labels (100 x 120 mm, a design on
// the front and the back) with one card record a label, printed through a view of its own into
// PDF files of a temporary folder.
#pragma once

#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestFolders.h"

#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/Profile.h"

#include <QTemporaryDir>

#include <memory>

struct MergedJob {
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    CPersonDataList store;
    std::unique_ptr<CQuorvi3View> view;

    // records, all selected; direct: printed directly rather than through bitmaps. The labels'
    // pages are empty: the test puts its design on them.
    MergedJob(int records, int direct)
    {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        sheettest::SetFixedPaper(doc, 1000, 1200, {sheettest::Block(5, 2, 400, 200, 100, 50, 20)},
                                 1);
        for (int i = 0; i < records; ++i)
            store.Add(new CPersonRecord);
        store.SetSelected(-1, TRUE);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                                 .SetUseCardData(1)
                                 .SetPersonPerLabel(1)
                                 .SetLabelsPerPerson(1)
                                 .SetMarkedOnly(0)
                                 .SetGroupLabels(0));
        view = std::make_unique<CQuorvi3View>(&doc);
        view->SetRecordStore(&store);
        view->OnInitialUpdate();
        view->SetPaperCheck(0);
    }

    CTxPage* Front() { return doc.GetFrontPages()[0]; }
    CTxPage* Back() { return doc.GetBackPages()[0]; }
    QString Pdf(const QString& name) const { return dir.filePath(name + QStringLiteral(".pdf")); }

    // Prints copies of the job at 96 dpi into the PDF of the name, on the given threads (0: as
    // many as the machine has); the job's result.
    int Print(const QString& name, CPrintInfo& info, int copies = 1, int threads = 0)
    {
        CQuorvi3View::SetPrintThreads(threads);
        view->SetPrintCopies(copies, copies);
        const int ok = pdfprint::PrintToPdf(*view, doc, Pdf(name), 96, info);
        CQuorvi3View::SetPrintThreads(0);
        return ok;
    }
};
