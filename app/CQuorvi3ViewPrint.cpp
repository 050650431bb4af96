// Printing through the canvas view: the pagination of printed sheets, the drawing counters, and
// the print loop on a printer (sides, copies, ranges, the paper check and the page mapping).
#include "CQuorvi3View.h"

#include "CPrintInfo.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CSheetRenderer.h"
#include "CViewCanvasSite.h"
#include "CWaitDialog.h"

#include "carddata/CQrCodeDrawer.h"
#include "graphics/CRuntimeClass.h"
#include "graphics/CUserException.h"
#include "model/CPersonDataList.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/CDC.h"
#include "platform/CPrintScratch.h"
#include "platform/CPrintedPictures.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/PdfJoin.h"
#include "platform/Profile.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

namespace {

bool IsNumberingClass(const CRuntimeClass* cls)
{
    for (; cls; cls = cls->m_pBaseClass)
        if (cls->m_lpszClassName && std::strcmp(cls->m_lpszClassName, "CTxNumberingParts") == 0)
            return true;
    return false;
}

// A count of pages for the int of the print loop: one below its largest value, so that the
// extra last page of a set still fits. Jobs that large are refused before they start.
int PagesAsInt(std::int64_t pages)
{
    return int(std::min<std::int64_t>(pages, INT_MAX - 1));
}

} // namespace

CPaginationLists CQuorvi3View::CountPaginationLists(const CPaginationInput& in)
{
    CPaginationLists lists;
    lists.records = int(in.recordFlags.size());
    for (int i = 0; i < lists.records; ++i)
        if (in.recordFlags[std::size_t(i)] & 1)
            lists.flagged.push_back(i);
    lists.chosenBefore.reserve(in.chosenLabels.size() + 1);
    int chosen = 0;
    for (const int c : in.chosenLabels) {
        lists.chosenBefore.push_back(chosen);
        chosen += c ? 1 : 0;
    }
    lists.chosenBefore.push_back(chosen);
    return lists;
}

std::int64_t CQuorvi3View::CountPages(const CPaginationInput& in, const CPaginationLists& lists)
{
    // Sheet after sheet, every chosen label takes the next of the records shown in turn (all,
    // or the flagged ones), each record filling a group of lpr labels with label groups, one
    // label without; the job ends with the sheet on which the records run out. That is the
    // first sheet s with s * k >= N * lpr: reckoned, not walked.
    const std::int64_t k = lists.chosenBefore.empty() ? 0 : lists.chosenBefore.back();
    std::int64_t pages = 1;
    // Without a chosen label no sheet advances the records: one sheet, not an endless walk.
    if (in.useCardData && k > 0) {
        const std::int64_t shown =
            in.chosenRecordsOnly ? std::int64_t(lists.flagged.size()) : lists.records;
        // Labels per record comes from the file: a value below 1 would never advance the record.
        const std::int64_t lpr = in.recordsPerLabelGroup ? std::max(1, in.labelsPerRecord) : 1;
        pages = std::max<std::int64_t>(1, (shown * lpr + k - 1) / k);
    }
    return in.sides == 2 ? pages * 2 : pages;
}

int CQuorvi3View::RecordIndex(const CPaginationInput& in, const CPaginationLists& lists, int sheet,
                              int label)
{
    const int labels = int(lists.chosenBefore.size()) - 1;
    if (label < 0 || label >= labels ||
        lists.chosenBefore[std::size_t(label) + 1] == lists.chosenBefore[std::size_t(label)])
        return -1;
    // The chosen labels of the sheets before and of this sheet before the label each took the
    // next record (every lpr of them with label groups).
    const std::int64_t k = lists.chosenBefore.back();
    const std::int64_t walked =
        std::int64_t(std::max(sheet, 0)) * k + lists.chosenBefore[std::size_t(label)];
    const std::int64_t lpr = std::max(1, in.labelsPerRecord);
    const std::int64_t advances = in.recordsPerLabelGroup ? walked / lpr : walked;
    if (in.chosenRecordsOnly)
        return advances < std::int64_t(lists.flagged.size()) ? lists.flagged[std::size_t(advances)]
                                                             : lists.records;
    return int(std::min<std::int64_t>(advances, INT_MAX));
}

int CQuorvi3View::ComputePageCount(const CPaginationInput& in)
{
    return PagesAsInt(CountPages(in, CountPaginationLists(in)));
}

int CQuorvi3View::ComputeRecordIndex(const CPaginationInput& in, int sheet, int label)
{
    return RecordIndex(in, CountPaginationLists(in), sheet, label);
}

CPersonDataList* CQuorvi3View::GetRecordStore() const
{
    if (m_pRecordStore)
        return m_pRecordStore;
    CQuorvi3App* app = QuorviApp();
    return app ? &app->m_persons : nullptr;
}

const CPersonDataList* CQuorvi3View::GetPrintedRecords() const
{
    return m_pJobRecords ? m_pJobRecords.get() : GetRecordStore();
}

CPaginationInput CQuorvi3View::GetPaginationSettings() const
{
    CPaginationInput in;
    if (!m_pDoc)
        return in;
    in.useCardData = m_pDoc->GetPrintSettings().GetUseCardData();
    in.chosenRecordsOnly = m_pDoc->GetPrintSettings().GetMarkedOnly();
    in.recordsPerLabelGroup = m_pDoc->GetPrintSettings().GetGroupLabels();
    in.labelsPerRecord = std::max(1, int(m_pDoc->GetPrintSettings().GetLabelsPerPerson()));
    in.sides = m_pDoc->GetPrintSettings().GetPrintSides();
    return in;
}

CPaginationInput CQuorvi3View::GetPaginationInput()
{
    CPaginationInput in = GetPaginationSettings();
    if (!m_pDoc)
        return in;
    if (CPersonDataList* store = GetRecordStore()) {
        in.recordFlags.resize(std::size_t(store->GetCount()));
        for (int i = 0; i < store->GetCount(); ++i)
            in.recordFlags[std::size_t(i)] = store->IsSelected(i) ? 1 : 0;
    }
    const int labels = m_pDoc->GetPaper().GetLabelCount();
    in.chosenLabels.assign(std::size_t(std::max(labels, 1)), 1);
    if (m_pDoc->m_bSelectionActive) {
        for (std::size_t i = 0; i < in.chosenLabels.size(); ++i)
            in.chosenLabels[i] =
                i < m_pDoc->m_printSelection.size() && m_pDoc->m_printSelection[i] ? 1 : 0;
    }
    return in;
}

const CPaginationLists* CQuorvi3View::JobLists() const
{
    // The canvas painted while a job prints shows every label as chosen (the sheet drawing
    // turns the selection off): the job's lists are not its lists then.
    if (!m_pJobLists || !m_pDoc || m_pDoc->m_bSelectionActive != m_nJobSelectionActive)
        return nullptr;
    return m_pJobLists.get();
}

std::int64_t CQuorvi3View::CountJobPages()
{
    if (const CPaginationLists* lists = JobLists())
        return CountPages(GetPaginationSettings(), *lists);
    const CPaginationInput in = GetPaginationInput();
    return CountPages(in, CountPaginationLists(in));
}

int CQuorvi3View::GetPageCount()
{
    return PagesAsInt(CountJobPages());
}

std::int64_t CQuorvi3View::GetJobPageCount(int copies)
{
    const std::int64_t pages = CountJobPages();
    const std::int64_t sets = std::max(1, copies);
    return pages > INT64_MAX / sets ? INT64_MAX : pages * sets;
}

QString CQuorvi3View::TooManyPagesText(std::int64_t pages)
{
    const QLocale numbers(QLocale::Japanese, QLocale::Japan);
    return QStringLiteral("印刷するページが多すぎます（%1 ページ）。\n"
                          "一度に印刷できるのは %2 ページまでです。\n"
                          "印刷する人や部数を減らしてから、再度印刷してください。")
        .arg(numbers.toString(qlonglong(pages)), numbers.toString(qlonglong(kMaxJobPages)));
}

int CQuorvi3View::CheckJobSize(CPrintInfo& info)
{
    // Printing from the command line makes one copy (OnPreparePrinting).
    const std::int64_t pages = GetJobPageCount(info.m_bDirect ? 1 : m_nCopiesLeft);
    if (pages <= kMaxJobPages)
        return 1;
    info.m_strError = TooManyPagesText(pages);
    if (!info.m_bDirect)
        AfxMessageBox(info.m_strError, MB_OK);
    return 0;
}

int CQuorvi3View::GetSheetNumber(int printing)
{
    const int page = GetDrawCounters(printing).page;
    if (printing && m_pDoc && m_pDoc->GetPrintSettings().GetPrintSides() == 2)
        return ComputeSheetNumber(page, 2, m_pDoc->GetPrintSettings().GetFrontsThenBacks(),
                                  GetPageCount(), m_nCopies, m_nCopiesLeft);
    return page;
}

int CQuorvi3View::GetRecordIndexForLabel(int sheet, int label)
{
    if (const CPaginationLists* lists = JobLists())
        return RecordIndex(GetPaginationSettings(), *lists, sheet, label);
    return ComputeRecordIndex(GetPaginationInput(), sheet, label);
}

void CQuorvi3View::CountLabel(CDC* dc, int chosen)
{
    CDrawCounters& c = GetDrawCounters(dc && dc->IsPrinting());
    ++c.label;
    if (m_pDoc && m_pDoc->GetPrintSettings().GetNumberAdvances() &&
        (chosen || m_pDoc->GetPrintSettings().GetCountSkippedLabels()))
        ++c.number;
}

CSheetRenderOptions CQuorvi3View::GetSheetRenderOptions(CDC* dc)
{
    const int printing = dc && dc->IsPrinting() ? 1 : 0;
    CSheetRenderOptions options;
    options.front = m_bFront;
    options.sheet = m_bSheetMode;
    options.currentPage = m_pCurrentPage;
    options.currentLabel = m_nCurrentLabel;
    options.previousLabel = m_nPreviousLabel;
    options.quick = m_bQuickRepaint;
    options.backgroundLayer = m_bBackgroundLayer;
    options.frameLineStyle = m_nFrameLine;
    options.printAuxLines = m_bPrintAuxLines;
    options.bleed = m_bBleed;
    options.site = m_pSite.get();
    options.records = printing ? GetPrintedRecords() : GetRecordStore();
    options.sheetNumber = GetSheetNumber(printing);
    options.pageNumber = GetDrawCounters(printing).page;
    options.recordIndexForLabel = [this](int sheet, int label) {
        return GetRecordIndexForLabel(sheet, label);
    };
    options.countLabel = [this](CDC* to, int chosen) { CountLabel(to, chosen); };
    options.pageCount = [this] { return GetPageCount(); };
    return options;
}

int CQuorvi3View::HasNumberingPart(CTxPage* page)
{
    if (!page)
        return 0;
    for (CTxParts* part : page->GetPartsList())
        if (part && IsNumberingClass(part->GetRuntimeClass()))
            return 1;
    return 0;
}

int CQuorvi3View::GetNumberingLabelCount()
{
    if (!m_pDoc)
        return 1;
    const CPaperInfo& paper = m_pDoc->GetPaper();
    if (paper.m_nLayoutKind == kPaperLayoutFixed && m_pDoc->m_bPagePerBlock)
        return paper.GetLabelCount();
    if (paper.m_nLayoutKind != kPaperLayoutFixed && paper.m_nLayoutKind != kPaperLayoutFree)
        return 1;
    const CTxPageList& pages = m_pDoc->GetFrontPages();
    const int labels = paper.GetLabelCount();
    int count = 0;
    for (int i = 0; i < labels && i < int(pages.size()); ++i)
        count += HasNumberingPart(pages[std::size_t(i)]);
    return count;
}

void CQuorvi3View::OnBeginPrinting(CDC*)
{
    // The job prints the persons as they are now, whatever the window, another copy of the
    // program or a change of the file does to the store while it runs.
    if (const CPersonDataList* store = GetRecordStore())
        m_pJobRecords = std::make_shared<CPersonDataList>(*store);
    m_pJobLists =
        std::make_shared<const CPaginationLists>(CountPaginationLists(GetPaginationInput()));
    m_nJobSelectionActive = m_pDoc ? m_pDoc->m_bSelectionActive : 0;
    m_print = CDrawCounters();
    if (m_pDoc) {
        m_pDoc->ResetPrintedSheets();
        m_pDoc->BeginPrintJob();
    }
    if (CQuorvi3App* app = QuorviApp())
        app->m_bPrinting = 1;
    CTxBlockEffectFrame::SetPrintJobRunning(true);
}

void CQuorvi3View::OnEndPrinting(CDC*)
{
    m_pJobLists.reset();
    m_pJobRecords.reset();
    if (CQuorvi3App* app = QuorviApp())
        app->m_bPrinting = 0;
    CTxBlockEffectFrame::SetPrintJobRunning(false);
    if (m_pDoc) {
        m_pDoc->EndPrintJob();
        m_pDoc->FlushPartCaches();
    }
}

bool CQuorvi3View::IsFrontPage(int d, int sides, int frontsThenBacks, int backFirst, int pages,
                               int copies, int copiesLeft)
{
    if (sides == 0)
        return true;
    if (sides == 1)
        return false;
    bool front;
    if (!frontsThenBacks)
        front = d % 2 == 0;
    else
        front = std::int64_t(d) + std::int64_t(pages) * (copies - copiesLeft) <
            std::int64_t(pages) * copies / 2;
    return backFirst ? !front : front;
}

// ---- The print loop ------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() = default;

CPrintInfo::~CPrintInfo()
{
    if (m_pDC && m_releaseDC)
        m_releaseDC(m_pDC);
}

int CQuorvi3View::ComputeSheetNumber(int d, int sides, int frontsThenBacks, int pages, int copies,
                                     int copiesLeft)
{
    if (sides != 2)
        return d;
    if (!frontsThenBacks)
        return d / 2;
    // All fronts of every copy come first, then all backs, each sheet as many times in a row as
    // there are copies (the canvas site's card data follows the same order).
    const int c = std::max(1, copies);
    const std::int64_t global = std::int64_t(d) + std::int64_t(pages) * (c - copiesLeft);
    const std::int64_t half = std::int64_t(pages) * c / 2;
    const std::int64_t onSide = half > 0 && global >= half ? global - half : global;
    return int(std::max<std::int64_t>(0, onSide / c));
}

int CQuorvi3View::PaperMatchesPrinter(int sizeCode, int printerPaper)
{
    switch (sizeCode) {
    case 1: return printerPaper == 8;
    case 2: return printerPaper == 9;
    case 3: return printerPaper == 11;
    case 4: return printerPaper == 12;
    case 5: return printerPaper == 13;
    case 6: return printerPaper == 43;
    case 8: return printerPaper == 66;
    default: return 0;
    }
}

int CQuorvi3View::CheckPrinterPaper(QPrinter* printer)
{
    if (!m_bPaperCheck || !m_pDoc)
        return 1;
    if (!printer) {
        CQuorvi3App* app = QuorviApp();
        printer = app ? app->GetPrinter() : nullptr;
    }
    if (!printer)
        return 1;
    const QPageLayout layout = printer->pageLayout();
    const bool printerPortrait = layout.orientation() == QPageLayout::Portrait;
    const bool docPortrait = m_pDoc->GetOrientation() == 1;
    bool same = true;
    if (PaperMatchesPrinter(m_pDoc->GetPaper().m_nSizeCode, layout.pageSize().windowsId())) {
        same = printerPortrait == docPortrait;
    } else {
        // The physical page in 1/10 mm against the sheet, within 1 mm on both sides.
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        const int pw = int(std::lround(mm.width() * 10.0)),
                  ph = int(std::lround(mm.height() * 10.0));
        const DPoint sheet = m_pDoc->GetLabelSize();
        same = std::abs(pw - int(sheet.x)) <= 10 && std::abs(ph - int(sheet.y)) <= 10;
    }
    if (same)
        return 1;
    return AfxMessageBox(42188u, MB_YESNO) == IDYES ? 1 : 0;
}

int CQuorvi3View::OnPreparePrinting(CPrintInfo* info)
{
    if (!info || !m_pDoc)
        return 0;
    if (info->m_nMaxPage < info->m_nMinPage)
        info->m_nMaxPage = info->m_nMinPage;
    CQuorvi3App* app = QuorviApp();
    QPrinter* printer = info->m_pPrinter;
    if (!printer && app)
        printer = app->GetPrinter();
    if (!printer) {
        // No printer information: nothing is printed.
        if (!info->m_bDirect)
            AfxMessageBox(42186u, MB_OK);
        info->m_strError = ResString(42186);
        return 0;
    }
    info->m_pPrinter = printer;
    info->m_nFromPage = std::max(info->m_nFromPage, info->m_nMinPage);
    if (info->m_bDirect) {
        // Printing from the command line makes one copy.
        m_nCopies = 1;
        m_nCopiesLeft = 1;
    }
    if (!CheckPrinterPaper(printer)) {
        info->m_strError = ResString(42188);
        return 0;
    }
    // The application's adapter for the printer, and its printer context when it has one.
    if (app && !info->m_pDC && printer == app->GetPrinter()) {
        app->SetupPrinterUtility();
        CDC* adapterDc = nullptr;
        if (app->m_nUtilityMode == CQuorvi3App::kUtilityEpson && app->GetEpson()) {
            adapterDc = app->GetEpson()->CreatePrinterDC();
            if (adapterDc)
                info->m_releaseDC = [app](CDC* dc) { app->GetEpson()->DeletePrinterDC(dc); };
        } else if (app->m_nUtilityMode == CQuorvi3App::kUtilityBj && app->GetBj()) {
            adapterDc = app->GetBj()->CreatePrinterDC();
            if (adapterDc)
                info->m_releaseDC = [app](CDC* dc) { app->GetBj()->DeletePrinterDC(dc); };
        }
        info->m_pDC = adapterDc;
    }
    if (!info->m_pDC) {
        info->m_ownDC = std::make_unique<CDC>();
        if (!info->m_ownDC->AttachPrinter(printer)) {
            info->m_ownDC.reset();
            if (!info->m_bDirect)
                AfxMessageBox(42190u, MB_OK);
            info->m_strError = ResString(42190);
            return 0;
        }
        info->m_pDC = info->m_ownDC.get();
    }
    // The metrics of the job's printer: the header and footer keep inside its printable area.
    if (app) {
        CDC* dc = info->m_pDC;
        app->SetPrinterCaps(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY),
                            dc->GetDeviceCaps(PHYSICALOFFSETX), dc->GetDeviceCaps(PHYSICALOFFSETY),
                            dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    }
    return 1;
}

void CQuorvi3View::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    OnBeginPrinting(dc);
    if (info)
        info->m_nMaxPage = GetPageCount() + 1;
}

void CQuorvi3View::StartPrintedSet(const CPrintInfo& info)
{
    // A range that starts later goes on with the numbers its earlier sheets would have taken.
    const int sides = m_pDoc ? m_pDoc->GetPrintSettings().GetPrintSides() : 0;
    const int skipped = std::max(0, info.m_nFromPage - info.m_nMinPage) / (sides == 2 ? 2 : 1);
    m_print.number = skipped > 0 ? GetNumberingLabelCount() * skipped : 0;
}

void CQuorvi3View::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (!info) {
        OnPrepareDC(dc);
        return;
    }
    if (info->m_nCurPage >= info->m_nMaxPage || info->m_nCurPage > info->m_nToPage) {
        // The end of a set of sheets: the next copy, or the end of the job.
        m_print.page = 0;
        m_print.label = 0;
        if (m_nCopiesLeft < 2) {
            info->m_bContinuePrinting = 0;
            return;
        }
        --m_nCopiesLeft;
        if (m_pDoc && !m_pDoc->GetPrintSettings().GetNumberOverCopies()) {
            StartPrintedSet(*info);
            m_pDoc->ResetPrintedSheets();
        }
        info->m_nCurPage =
            std::min(std::max(info->m_nFromPage, info->m_nMinPage), info->m_nMaxPage);
    }
    m_print.page = info->m_nCurPage - info->m_nMinPage;
    SetPrintMapping(dc);
}

void CQuorvi3View::SetPrintMapping(CDC* dc)
{
    if (!dc || !m_pDoc)
        return;
    // True scale, the sheet's top-left corner on the physical top-left corner of the page,
    // moved right and down by the document's print offsets.
    const int dpiX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const int dpiY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
    const int horz = dc->GetDeviceCaps(HORZRES), vert = dc->GetDeviceCaps(VERTRES);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(dpiX, dpiY);
    dc->SetViewportOrg(MulDiv(horz, 1, 2), MulDiv(vert, 1, 2));
    const int pw = MulDiv(254, horz, dpiX), ph = MulDiv(254, vert, dpiY);
    const int ox = MulDiv(254, dc->GetDeviceCaps(PHYSICALOFFSETX), dpiX);
    const int oy = MulDiv(254, dc->GetDeviceCaps(PHYSICALOFFSETY), dpiY);
    const DPoint sheet = m_pDoc->GetLabelSize();
    const int W = int(sheet.x), H = int(sheet.y);
    dc->SetWindowOrg(0, 0);
    dc->OffsetWindowOrg(ox + (pw - W) / 2, oy + (ph - H) / 2);
    dc->OffsetWindowOrg(-m_pDoc->GetPrintSettings().GetPrintOffsetX(),
                        -m_pDoc->GetPrintSettings().GetPrintOffsetY());
}

CQuorvi3View::PageResult CQuorvi3View::PrintPage(CDC* dc, CPrintInfo& info)
{
    OnPrepareDC(dc, &info);
    if (!info.m_bContinuePrinting)
        return PageResult::kEnded;
    return DrawPrintedPage(dc, &info.m_strError) ? PageResult::kPrinted : PageResult::kFailed;
}

bool CQuorvi3View::DrawPrintedPage(CDC* dc, QString* why)
{
    if (dc->StartPage() < 0)
        return false;
    try {
        const int saved = dc->SaveDC();
        OnDraw(dc);
        dc->RestoreDC(saved);
    } catch (CUserException&) {
        // A bitmap for the page could not be made: the job is abandoned.
        return false;
    } catch (const CQrCodeDrawer::NotPrinted& e) {
        // A code would be left out: the job fails, saying why.
        if (why)
            *why = QString::fromUtf8(e.what());
        return false;
    } catch (const std::exception&) {
        return false;
    }
    dc->EndPage();
    return true;
}

bool CQuorvi3View::IsPrintedPageFront()
{
    const CPrintSettings& print = m_pDoc->GetPrintSettings();
    return IsFrontPage(m_print.page, print.GetPrintSides(), print.GetFrontsThenBacks(),
                       print.GetBackFirst(), GetPageCount(), m_nCopies, m_nCopiesLeft);
}

int CQuorvi3View::DoPrint(CPrintInfo& info)
{
    info.m_nPagesPrinted = 0;
    info.m_strError.clear();
    if (!m_pDoc || !m_pCurrentPage) {
        info.m_strError = ResString(42190);
        return 0;
    }
    // A job of more pages than any real one is refused before the printer is asked for.
    if (!CheckJobSize(info))
        return 0;
    if (!OnPreparePrinting(&info))
        return 0;
    CDC* dc = info.m_pDC;
    OnBeginPrinting(dc, &info);
    struct EndJob {
        CQuorvi3View* view;
        CDC* dc;
        ~EndJob() { view->OnEndPrinting(dc); }
    } endJob{this, dc};

    QString name = info.m_strDocName;
    if (name.isEmpty())
        name = m_pDoc->GetTitle().isEmpty() ? ResString(42187) : m_pDoc->GetTitle();
    if (UsesPrintWorkers(info))
        return PrintWithWorkers(info, name);
    const QString pdfFile =
        info.m_pPrinter && info.m_pPrinter->outputFormat() == QPrinter::PdfFormat
        ? info.m_pPrinter->outputFileName()
        : QString();
    if (dc->StartDoc(cp932::FromQString(name).c_str()) < 0) {
        info.m_strError = ResString(42190);
        if (!info.m_bDirect)
            AfxMessageBox(42190u, MB_OK);
        return 0;
    }
    // Into a PDF file: the bands go in with an encoding of the job's own, and shapes drawn
    // again and again once, put in when the file is complete (CPrintedPictures).
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<CPrintedPictures> pictures;
    if (!pdfFile.isEmpty()) {
        CPrintScratch::RemoveStaleRunFolders();
        scratch = std::make_unique<QTemporaryDir>(CPrintScratch::RunFolderTemplate());
        if (scratch->isValid())
            pictures = std::make_unique<CPrintedPictures>(
                scratch->filePath(CPrintScratch::BandPicturesName()));
    }
    struct Detach {
        CDC* dc;
        ~Detach() { dc->SetPrintedPictures(nullptr); }
    } detach{dc};
    dc->SetPrintedPictures(pictures.get());
    info.m_nFromPage = std::clamp(info.m_nFromPage, info.m_nMinPage, info.m_nMaxPage);
    StartPrintedSet(info);
    const CQuorvi3Doc::KeptPrintBands bands;
    // Sheets of the job for the progress: the pages of the range in each copy.
    const int lastPage = std::min(info.m_nMaxPage - 1, info.m_nToPage);
    const int total = std::max(1, lastPage - info.m_nFromPage + 1) * std::max(1, m_nCopiesLeft);
    // The box says how many sheets there are before the first is drawn.
    bool failed = false;
    if (info.m_progress && !info.m_progress(0, total)) {
        failed = true;
        info.m_bCancelled = 1;
    }
    for (info.m_nCurPage = info.m_nFromPage; !failed && info.m_nCurPage <= info.m_nMaxPage;
         ++info.m_nCurPage) {
        const PageResult result = PrintPage(dc, info);
        if (result == PageResult::kEnded)
            break;
        if (result == PageResult::kFailed) {
            failed = true;
            if (info.m_strError.isEmpty())
                info.m_strError = ResString(42190);
            else if (!info.m_bDirect)
                AfxMessageBox(info.m_strError, MB_OK);
            break;
        }
        ++info.m_nPagesPrinted;
        if (info.m_progress && !info.m_progress(info.m_nPagesPrinted, total)) {
            failed = true;
            info.m_bCancelled = 1;
            break;
        }
    }
    if (failed) {
        dc->AbortDoc();
        // A PDF file is complete or not there.
        if (!pdfFile.isEmpty())
            QFile::remove(pdfFile);
        return 0;
    }
    if (dc->EndDoc() < 0) {
        info.m_strError = ResString(42190);
        return 0;
    }
    if (pictures && pictures->Count() > 0) {
        // The file again, with the bands in place of their stand-ins.
        CPdfJoiner joiner;
        QString why;
        if (!joiner.Add(pdfFile, pictures.get(), &why) || !joiner.Write(pdfFile, &why)) {
            QFile::remove(pdfFile);
            info.m_strError = ResString(42190) + QStringLiteral("\n") + why;
            if (!info.m_bDirect)
                AfxMessageBox(info.m_strError, MB_OK);
            return 0;
        }
    }
    return 1;
}

int CQuorvi3View::RunPrintJob(CPrintInfo& info)
{
    // Before the PDF printer asks for its file.
    if (m_pDoc && !CheckJobSize(info))
        return 0;
    // The PDF printer asks for its file first.
    if (CQuorvi3App* app = QuorviApp(); app && app->PrintsIntoPdfFile())
        return app->PrintIntoPdfFile(*this);
    return PrintWithProgress(info);
}

int CQuorvi3View::PrintWithProgress(CPrintInfo& info)
{
    // The wait dialog, drawn before the job starts, shows the sheets done of the job and lets
    // the user cancel it; the window takes no other command meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int ok = 0;
    {
        CWaitDialog wait(this, QStringLiteral("印刷しています"));
        m_pPrintWait = &wait;
        info.m_progress = [&wait](int done, int total) {
            const QString text = QStringLiteral("印刷しています　%1 / %2 枚").arg(done).arg(total);
            if (text != wait.m_strText) {
                wait.m_strText = text;
                wait.UpdateData();
            }
            return !wait.PollCancel();
        };
        ok = DoPrint(info);
        info.m_progress = nullptr;
        m_pPrintWait = nullptr;
    }
    QApplication::restoreOverrideCursor();
    if (m_bCloseAfterPrint) {
        // The user chose to stop the job and close: the window closes once the command that
        // printed has returned.
        m_bCloseAfterPrint = false;
        QTimer::singleShot(0, window(), &QWidget::close);
    } else if (info.m_bCancelled) {
        AfxMessageBox(QStringLiteral("印刷を中止しました。"), MB_OK | MB_ICONINFORMATION);
    }
    return ok;
}

bool CQuorvi3View::StopPrintingToClose()
{
    if (!m_pPrintWait)
        return false;
    if (m_bAskingToStopPrint || m_bCloseAfterPrint)
        return true;
    m_bAskingToStopPrint = true;
    const bool stop = AfxMessageBox(QStringLiteral("印刷中です。\n印刷を中止して終了しますか？"),
                                    MB_YESNO | MB_ICONQUESTION) == IDYES;
    m_bAskingToStopPrint = false;
    if (stop) {
        m_pPrintWait->Cancel();
        m_bCloseAfterPrint = true;
    }
    return true;
}

int CQuorvi3View::OnFilePrint()
{
    CPrintInfo info;
    return RunPrintJob(info);
}

void CQuorvi3View::SendPrintCommand()
{
    OnFilePrint();
}

int CQuorvi3View::PrintWithDialog()
{
    CQuorvi3App* app = QuorviApp();
    QPrinter* printer = app ? app->GetPrinter() : nullptr;
    if (!printer || !m_pDoc)
        return 0;
    // The dialog offers the pages of a job that can be printed.
    {
        CPrintInfo job;
        if (!CheckJobSize(job))
            return 0;
    }
    const int pages = GetPageCount();
    printer->setFromTo(0, 0);
    printer->setCopyCount(std::max(1, m_nCopies));
    QPrintDialog dlg(printer, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    dlg.setMinMax(1, pages);
    if (RunDialog(dlg) != QDialog::Accepted)
        return 0;
    // Copies are made by the loop: it repeats the whole set of sheets.
    const int copies = std::max(1, printer->copyCount());
    printer->setCopyCount(1);
    SetPrintCopies(copies, copies);
    CPrintInfo info;
    info.m_pPrinter = printer;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        info.m_nFromPage = printer->fromPage();
        info.m_nToPage = std::max(printer->fromPage(), printer->toPage());
    }
    const int ok = RunPrintJob(info);
    SetPrintCopies(1, 1);
    return ok;
}

bool CQuorvi3View::OnPrintCommand(UINT id)
{
    switch (id) {
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_PAPER_SETUP: PaperSetup(); return true;
    default: return false;
    }
}

bool CQuorvi3View::UpdatePrintCommand(UINT id, bool* enabled, bool* checked) const
{
    if (id != ID_FILE_PRINT && id != ID_PAPER_SETUP)
        return false;
    if (enabled)
        *enabled = m_pDoc && m_pCurrentPage;
    if (checked)
        *checked = false;
    return true;
}
