// The state of one print job, passed between the steps of the view's print loop (preparing,
// beginning, each page, ending), as the class library's print information.
//
// Pages are numbered from 1. The view sets the maximum page to the job's page count plus one:
// the extra last page only serves the copies (reaching it starts the set of sheets again, or
// ends the job when no copy is left). The range from..to chooses pages of each set.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class CDC;
class QPrinter;

struct CPrintInfo {
    static constexpr int kNoLimit = 0xFFFF;

    // The printer to print on (null: the application's current printer).
    QPrinter* m_pPrinter = nullptr;
    // The printer context of the job, made by OnPreparePrinting: the job's own, or a printer
    // adapter's, which m_releaseDC gives back at the end.
    CDC* m_pDC = nullptr;
    std::unique_ptr<CDC> m_ownDC;
    std::function<void(CDC*)> m_releaseDC;
    // Printing from the command line: one copy, and failures are reported to the caller
    // (m_strError) in place of message boxes. No print dialog is shown either way.
    int m_bDirect = 0;
    // The title of the printed document (the printer's queue shows it).
    QString m_strDocName;

    int m_nMinPage = 1;
    int m_nMaxPage = kNoLimit;
    int m_nFromPage = 1;
    int m_nToPage = kNoLimit;
    int m_nCurPage = 1;
    // Cleared by the view when the job has printed its last page.
    int m_bContinuePrinting = 1;

    // Called on the thread that started the job after each printed sheet (and while workers
    // print, a few times a second): sheets done of the job's total. Answering false cancels the
    // job; nothing is printed then.
    std::function<bool(int done, int total)> m_progress;

    // Results: sheets sent to the printer, and why the job failed (empty when it did not or when
    // it was cancelled).
    int m_nPagesPrinted = 0;
    QString m_strError;
    int m_bCancelled = 0;

    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;
};
