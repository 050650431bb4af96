// Printing on every core: the print loop run ahead without drawing gives the state each page
// starts from; workers, each with a copy of the document and a view of its own, print runs of
// consecutive pages into PDF files of their own, and the files are joined in page order into the
// job's file, or into a file of the job's own that goes to the printer's CUPS queue as a whole.
// The job's printer context is touched by no worker.
#include "CQuorvi3View.h"

#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"

#include "model/CFontList.h"
#include "platform/CAtomicFile.h"
#include "platform/CDC.h"
#include "platform/CPrintScratch.h"
#include "platform/CPrintedPictures.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/PdfJoin.h"
#include "print/CPrintJobOptions.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A run of consecutive pages printed into a file of its own.
struct PageRun {
    int first = 0;
    int end = 0;
    std::unique_ptr<QPrinter> printer;
    CPrintedPictures* pictures = nullptr; // the labels' bands and the shapes drawn again
};

// What the workers share: the runs handed out in order, the pages done, and the first failure.
struct JobState {
    std::atomic<int> nextRun{0};
    std::atomic<int> pagesDone{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<int> workersLeft{0};
    std::mutex mutex;
    std::condition_variable changed;
    QString why; // the first failed page's reason for the user (under the mutex)

    void Notify()
    {
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
    }
};

// A PDF printer for one run, set up as the job's printer (resolution, page, margins).
std::unique_ptr<QPrinter> RunPrinter(const QPrinter& job, const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(job.resolution());
    printer->setFullPage(job.fullPage());
    printer->setPageLayout(job.pageLayout());
    printer->setColorMode(job.colorMode());
    printer->setPdfVersion(job.pdfVersion());
    printer->setCreator(job.creator());
    printer->setOutputFileName(file);
    return printer;
}

bool SameDevice(const QPrinter& a, const QPrinter& b)
{
    return a.resolution() == b.resolution() &&
        a.paperRect(QPrinter::DevicePixel) == b.paperRect(QPrinter::DevicePixel) &&
        a.pageRect(QPrinter::DevicePixel) == b.pageRect(QPrinter::DevicePixel);
}

std::atomic<int> g_printThreads{0};

// Why a file of the job's own could not be written in the temporary folder: the folder named,
// and its problem in the words of the file errors (a full disk above all).
QString ScratchProblem(const QString& file)
{
    return QStringLiteral("一時フォルダ %1 に書き込めません: %2")
        .arg(QDir::toNativeSeparators(QDir::tempPath()),
             CAtomicFile::ErrorText(CAtomicFile::FolderError(file)));
}

// Whether a run's file was written whole. The PDF writer does not report a failed write: a file
// cut short (on a full disk) lacks the end of its trailer.
bool RunFileIsWhole(const QString& file)
{
    QFile f(file);
    constexpr qint64 kTail = 32;
    return f.open(QIODevice::ReadOnly) && f.size() > kTail && f.seek(f.size() - kTail) &&
        f.read(kTail).contains("%%EOF");
}

} // namespace

void CQuorvi3View::SetPrintThreads(int threads)
{
    g_printThreads = std::max(0, threads);
}

int CQuorvi3View::GetPrintThreads()
{
    const int set = g_printThreads;
    return set > 0 ? set : std::max(1, QThread::idealThreadCount());
}

bool CQuorvi3View::UsesPrintWorkers(const CPrintInfo& info) const
{
    // An adapter's printer context stays with the loop on this thread.
    if (!info.m_pPrinter || !info.m_ownDC || info.m_pDC != info.m_ownDC.get())
        return false;
    // A PDF file, or a CUPS queue: its job is the joined file, handed over as the printer's own
    // engine hands over the file it prints.
    const QPrinter& printer = *info.m_pPrinter;
    const bool file =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const bool queue = printer.outputFormat() == QPrinter::NativeFormat &&
        printer.outputFileName().isEmpty() && !printer.printerName().isEmpty();
    return (file || queue) && GetPrintThreads() > 1;
}

void CQuorvi3View::TakePrintStateOf(const CQuorvi3View& view)
{
    m_bFront = view.m_bFront;
    m_bSheetMode = view.m_bSheetMode;
    m_nCurrentLabel = view.m_nCurrentLabel;
    m_nPreviousLabel = view.m_nPreviousLabel;
    m_bPartsLayer = view.m_bPartsLayer;
    m_bBackgroundLayer = view.m_bBackgroundLayer;
    m_bFramesLayer = view.m_bFramesLayer;
    m_nFrameLine = view.m_nFrameLine;
    m_bPrintAuxLines = view.m_bPrintAuxLines;
    m_bBleed = view.m_bBleed;
    m_nCopies = view.m_nCopies;
    m_nCopiesLeft = view.m_nCopiesLeft;
    // The job's persons: the worker never reaches the store the window works on.
    m_pJobRecords = view.m_pJobRecords;
    m_pRecordStore = m_pJobRecords.get();
    m_pJobLists = view.m_pJobLists;
    m_nJobSelectionActive = view.m_nJobSelectionActive;
    m_pCurrentPage = nullptr;
    if (!m_pDoc || !view.m_pDoc)
        return;
    // The page of the same side and index in the copy.
    for (const int front : {1, 0}) {
        const CTxPageList& from =
            front ? view.m_pDoc->GetFrontPages() : view.m_pDoc->GetBackPages();
        const CTxPageList& to = front ? m_pDoc->GetFrontPages() : m_pDoc->GetBackPages();
        const auto it = std::find(from.begin(), from.end(), view.m_pCurrentPage);
        if (it != from.end() && std::size_t(it - from.begin()) < to.size()) {
            m_pCurrentPage = to[std::size_t(it - from.begin())];
            m_pDoc->SwitchSide(front, m_pCurrentPage);
            break;
        }
    }
}

bool CQuorvi3View::PrintPlannedPage(CDC* dc, const PrintedPage& page, QString* why)
{
    m_print = page.counters;
    m_nCopiesLeft = page.copiesLeft;
    SetPrintMapping(dc);
    return DrawPrintedPage(dc, why);
}

std::vector<CQuorvi3View::PrintedPage> CQuorvi3View::PlanPrintedPages(CPrintInfo& info)
{
    std::vector<PrintedPage> pages;
    StartPrintedSet(info);
    // What drawing a page of each side does to the counters (OnDraw and the sheet walk): every
    // label counts, and the number advances for the chosen ones, or for all when skipped labels
    // count. The same for every page of a side: counted once.
    struct SideCounts {
        int labels = 0;
        int numbers = 0;
    } sides[2];
    const CPrintSettings& print = m_pDoc->GetPrintSettings();
    for (const int front : {0, 1}) {
        for (const int chosen : m_pDoc->GetPrintedLabelChoices(front)) {
            ++sides[front].labels;
            if (print.GetNumberAdvances() && (chosen || print.GetCountSkippedLabels()))
                ++sides[front].numbers;
        }
    }
    for (info.m_nCurPage = info.m_nFromPage; info.m_nCurPage <= info.m_nMaxPage;
         ++info.m_nCurPage) {
        OnPrepareDC(nullptr, &info);
        if (!info.m_bContinuePrinting)
            break;
        pages.push_back({m_print, m_nCopiesLeft});
        const SideCounts& side = sides[IsPrintedPageFront() ? 1 : 0];
        m_print.label = side.labels;
        m_print.number += side.numbers;
        ++m_pDoc->m_nPrintedSheets;
        ++m_print.page;
    }
    return pages;
}

int CQuorvi3View::PrintWithWorkers(CPrintInfo& info, const QString& name)
{
    info.m_nFromPage = std::clamp(info.m_nFromPage, info.m_nMinPage, info.m_nMaxPage);
    const std::vector<PrintedPage> plan = PlanPrintedPages(info);
    const int total = int(plan.size());
    // The box says how many sheets there are before the workers are made.
    if (info.m_progress && !info.m_progress(0, total)) {
        info.m_bCancelled = 1;
        return 0;
    }
    // The window says what the command line says: the failure and, where there is one, its
    // cause (a queue that takes no jobs, a full temporary folder).
    const auto failWith = [&info](const QString& why) {
        info.m_strError = why;
        if (!info.m_bDirect)
            ShowMessageBox(why, MB_OK, 42190);
        return 0;
    };
    // The run files of killed jobs go first; this job's folder is named after this process.
    CPrintScratch::RemoveStaleRunFolders();
    QTemporaryDir folder(CPrintScratch::RunFolderTemplate());
    if (!folder.isValid())
        return failWith(ResString(42190) + QStringLiteral("\n") +
                        ScratchProblem(CPrintScratch::RunFolderTemplate()));
    const bool toQueue = info.m_pPrinter->outputFormat() == QPrinter::NativeFormat;
    const QString target = toQueue ? folder.filePath(CPrintScratch::QueueFileName())
                                   : info.m_pPrinter->outputFileName();

    // Runs of a few pages each, handed out in order, so that a slow core holds up little. A
    // worker drawing through bands holds some 5 MiB (band bitmaps reused from label to label,
    // its own font files; the pieces of translucent parts are shared), one drawing directly
    // some 9 MiB (its PDF engine's buffers, a rendering of each translucent part): their number
    // is held to about 64 MiB beyond what the loop on one thread needs.
    const bool direct = m_pDoc->GetPrintJobSettings().direct != 0;
    const int workers =
        std::clamp(GetPrintThreads(), 1, std::min(std::max(total, 1), direct ? 6 : 7));
    const int runLength = std::max(1, total / (workers * 3));
    std::vector<PageRun> runs;
    // The bands of each run's labels and the shapes its pages draw again and again (glyphs of
    // bold names, codes' cells), put into the joined file (they live until it is written).
    std::vector<std::unique_ptr<CPrintedPictures>> pictures;
    for (int first = 0; first < total; first += runLength) {
        PageRun run;
        run.first = first;
        run.end = std::min(total, first + runLength);
        run.printer = RunPrinter(*info.m_pPrinter,
                                 folder.filePath(CPrintScratch::RunPdfName(int(runs.size()))));
        if (!SameDevice(*run.printer, *info.m_pPrinter))
            return failWith(ResString(42190));
        pictures.push_back(std::make_unique<CPrintedPictures>(
            folder.filePath(CPrintScratch::RunPicturesName(int(runs.size())))));
        run.pictures = pictures.back().get();
        runs.push_back(std::move(run));
    }

    // Each worker draws a copy of the document through a view of its own; both are made here,
    // on the thread that owns widgets, and only drawn on by the worker.
    struct Worker {
        std::unique_ptr<CQuorvi3Doc> doc;
        std::unique_ptr<CQuorvi3View> view;
        std::thread thread;
    };
    std::vector<Worker> pool(std::size_t(std::min<int>(workers, int(runs.size()))));
    for (Worker& worker : pool) {
        worker.doc = m_pDoc->CopyForPrinting();
        worker.view = std::make_unique<CQuorvi3View>(worker.doc.get());
        worker.view->TakePrintStateOf(*this);
    }
    JobState state;
    // Runs whose file is complete; this thread joins them in order while the workers print on.
    std::vector<std::atomic<bool>> runDone(runs.size());
    QStringList files;
    for (const PageRun& run : runs)
        files << run.printer->outputFileName();
    const std::string docName = cp932::FromQString(name);
    const auto work = [&](CQuorvi3View* view) {
        const CQuorvi3Doc::KeptPrintBands bands;
        struct Leave {
            JobState& state;
            ~Leave()
            {
                --state.workersLeft;
                state.Notify();
            }
        } leave{state};
        for (;;) {
            const int index = state.nextRun.fetch_add(1);
            if (index >= int(runs.size()) || state.stop)
                break;
            const PageRun& run = runs[std::size_t(index)];
            CDC dc;
            bool ok = dc.AttachPrinter(run.printer.get()) && dc.StartDoc(docName.c_str()) >= 0;
            dc.SetPrintedPictures(run.pictures);
            for (int page = run.first; ok && page < run.end && !state.stop; ++page) {
                QString why;
                ok = view->PrintPlannedPage(&dc, plan[std::size_t(page)], &why);
                if (ok) {
                    ++state.pagesDone;
                    state.Notify();
                } else if (!why.isEmpty()) {
                    std::lock_guard<std::mutex> lock(state.mutex);
                    if (state.why.isEmpty())
                        state.why = why;
                }
            }
            if (!ok || state.stop) {
                dc.AbortDoc();
                if (!ok) {
                    state.failed = true;
                    state.stop = true;
                }
                state.Notify();
                break;
            }
            // A run file cut short is the temporary folder's fault. The shapes the run's pages
            // draw once go into their pages here, beside the other workers, rather than on the
            // joining thread.
            QString why;
            const QString file = run.printer->outputFileName();
            bool done = dc.EndDoc() >= 0;
            if (done && !RunFileIsWhole(file)) {
                why = ScratchProblem(file);
                done = false;
            }
            if (done && run.pictures)
                done = CPdfJoiner::PutShapesDrawnOnce(file, run.pictures, &why);
            if (!done) {
                if (!why.isEmpty()) {
                    std::lock_guard<std::mutex> lock(state.mutex);
                    if (state.why.isEmpty())
                        state.why = ResString(42190) + QStringLiteral("\n") + why;
                }
                state.failed = true;
                state.stop = true;
                state.Notify();
                break;
            }
            runDone[std::size_t(index)] = true;
            state.Notify();
        }
    };
    // Made before the workers start: the PDF library sets up what all its documents share with
    // the first one, which the workers' own documents then find made. So is the list of the
    // installed fonts every worker looks faces up in, and this thread's measuring context (each
    // worker makes its own).
    CPdfJoiner joiner;
    CFontList::Installed();
    GetScreenDC();
    state.workersLeft = int(pool.size());
    for (Worker& worker : pool)
        worker.thread = std::thread(work, worker.view.get());

    // This thread reports the progress, passes a cancel on to the workers, which stop after the
    // page they are drawing, and takes in the runs done, in order.
    std::size_t joined = 0;
    QString why;
    const auto joinDone = [&] {
        while (!state.stop && joined < runDone.size() && runDone[joined]) {
            if (!joiner.Add(files[qsizetype(joined)], runs[joined].pictures, &why)) {
                state.failed = true;
                state.stop = true;
                return false;
            }
            ++joined;
        }
        return true;
    };
    bool joinFailed = false;
    int pagesSeen = 0;
    for (;;) {
        {
            // Woken by a page or a run done or the last worker leaving (each is set before the
            // notification, which takes the lock), else every 100 ms.
            std::unique_lock<std::mutex> lock(state.mutex);
            state.changed.wait_for(lock, std::chrono::milliseconds(100), [&] {
                return state.workersLeft == 0 || state.pagesDone != pagesSeen ||
                    (!state.stop && joined < runDone.size() && runDone[joined]);
            });
            pagesSeen = state.pagesDone;
        }
        joinFailed = joinFailed || !joinDone();
        if (state.workersLeft == 0)
            break;
        if (info.m_progress && !state.stop && !info.m_progress(state.pagesDone, total)) {
            info.m_bCancelled = 1;
            state.stop = true;
        }
    }
    for (Worker& worker : pool)
        worker.thread.join();
    pool.clear();

    if (info.m_bCancelled)
        return 0;
    if (!joinFailed && !state.failed)
        joinFailed = !joinDone();
    if (joinFailed || (!state.failed && joined != runs.size()))
        return failWith(ResString(42190) + QStringLiteral("\n") + why);
    if (state.failed) {
        // A page that failed without a reason of its own in a full temporary folder: that is
        // the reason.
        if (state.why.isEmpty() && CAtomicFile::FolderError(files.value(0)) == ENOSPC)
            return failWith(ResString(42190) + QStringLiteral("\n") +
                            ScratchProblem(files.value(0)));
        if (state.why.isEmpty())
            return failWith(ResString(42190));
        // A reason of its own (a code that cannot be drawn) is shown as it stands.
        info.m_strError = state.why;
        if (!info.m_bDirect)
            AfxMessageBox(state.why, MB_OK);
        return 0;
    }
    runs.clear();
    if (!joiner.Write(target, &why) ||
        (toQueue && !PrintPdfOnQueue(*info.m_pPrinter, target, name, &why)))
        return failWith(ResString(42190) + QStringLiteral("\n") + why);
    info.m_nPagesPrinted = total;
    return 1;
}
