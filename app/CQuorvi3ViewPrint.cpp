// Pagination of printed sheets and the drawing counters of the canvas view.
#include "CQuorvi3View.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CSheetRenderer.h"
#include "CViewCanvasSite.h"

#include "graphics/CRuntimeClass.h"
#include "model/CPersonDataList.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cstring>

namespace {

// The first record after index j whose print flag is set; R when none is left.
int NextFlagged(const std::vector<int>& flags, int j)
{
    const int count = int(flags.size());
    for (int i = std::max(j + 1, 0); i < count; ++i)
        if (flags[i] & 1)
            return i;
    return count;
}

int ChosenCount(const std::vector<int>& chosen)
{
    return int(std::count_if(chosen.begin(), chosen.end(), [](int c) { return c != 0; }));
}

bool IsNumberingClass(const CRuntimeClass* cls)
{
    for (; cls; cls = cls->m_pBaseClass)
        if (cls->m_lpszClassName && std::strcmp(cls->m_lpszClassName, "CTxNumberingParts") == 0)
            return true;
    return false;
}

} // namespace

int CQuorvi3View::ComputePageCount(const CPaginationInput& in)
{
    int pages = 1;
    const int records = int(in.recordFlags.size());
    const int k = ChosenCount(in.chosenLabels);
    // Labels per record comes from the file: a value below 1 would never advance the record.
    const int lpr = std::max(1, in.labelsPerRecord);
    if (!in.useCardData || k == 0) {
        // Without a chosen label no sheet advances the records: one sheet, not an endless walk.
        pages = 1;
    } else if (in.recordsPerLabelGroup) {
        int record = in.chosenRecordsOnly ? NextFlagged(in.recordFlags, -1) : 0;
        int count = 0;
        pages = 0;
        do {
            ++pages;
            for (int i = 0; i < k; ++i) {
                if (++count >= lpr) {
                    record =
                        in.chosenRecordsOnly ? NextFlagged(in.recordFlags, record) : record + 1;
                    count = 0;
                }
            }
        } while (record < records);
    } else if (in.chosenRecordsOnly) {
        int record = NextFlagged(in.recordFlags, -1);
        pages = 0;
        do {
            ++pages;
            for (int i = 0; i < k && record < records; ++i)
                record = NextFlagged(in.recordFlags, record);
        } while (record < records);
    } else {
        pages = (records + k - 1) / k;
    }
    pages = std::max(1, pages);
    return in.sides == 2 ? pages * 2 : pages;
}

int CQuorvi3View::ComputeRecordIndex(const CPaginationInput& in, int sheet, int label)
{
    const int labels = int(in.chosenLabels.size());
    if (label < 0 || label >= labels || !in.chosenLabels[label])
        return -1;
    const int records = int(in.recordFlags.size());
    const int k = ChosenCount(in.chosenLabels);
    int before = 0;
    for (int i = 0; i < label; ++i)
        before += in.chosenLabels[i] ? 1 : 0;
    const long long walked = (long long)std::max(sheet, 0) * k + before;
    const int lpr = std::max(1, in.labelsPerRecord);
    const long long advances = in.recordsPerLabelGroup ? walked / lpr : walked;
    if (in.chosenRecordsOnly) {
        int record = NextFlagged(in.recordFlags, -1);
        for (long long a = 0; a < advances && record < records; ++a)
            record = NextFlagged(in.recordFlags, record);
        return record;
    }
    return int(std::min<long long>(advances, 0x7fffffff));
}

CPersonDataList* CQuorvi3View::GetRecordStore() const
{
    if (m_pRecordStore)
        return m_pRecordStore;
    CQuorvi3App* app = QuorviApp();
    return app ? &app->m_persons : nullptr;
}

CPaginationInput CQuorvi3View::GetPaginationInput()
{
    CPaginationInput in;
    if (!m_pDoc)
        return in;
    in.useCardData = m_pDoc->GetPrintSettings().GetUseCardData();
    in.chosenRecordsOnly = m_pDoc->GetPrintSettings().GetMarkedOnly();
    in.recordsPerLabelGroup = m_pDoc->GetPrintSettings().GetGroupLabels();
    in.labelsPerRecord = std::max(1, int(m_pDoc->GetPrintSettings().GetLabelsPerPerson()));
    in.sides = m_pDoc->GetPrintSettings().GetPrintSides();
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

int CQuorvi3View::GetPageCount()
{
    return ComputePageCount(GetPaginationInput());
}

int CQuorvi3View::GetSheetNumber(int printing)
{
    const int page = GetDrawCounters(printing).page;
    if (printing && m_pDoc && m_pDoc->GetPrintSettings().GetPrintSides() == 2)
        return page / 2;
    return page;
}

int CQuorvi3View::GetRecordIndexForLabel(int sheet, int label)
{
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
    options.records = GetRecordStore();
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
    m_print = CDrawCounters();
    if (m_pDoc)
        m_pDoc->ResetPrintedSheets();
    if (CQuorvi3App* app = QuorviApp())
        app->m_bPrinting = 1;
    CTxBlockEffectFrame::SetPrintJobRunning(true);
}

void CQuorvi3View::OnEndPrinting(CDC*)
{
    if (CQuorvi3App* app = QuorviApp())
        app->m_bPrinting = 0;
    CTxBlockEffectFrame::SetPrintJobRunning(false);
    if (m_pDoc)
        m_pDoc->FlushPartCaches();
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
