// The document's operations on pages and labels, its printing helpers and the small forwarders
// through which side panels, property sheets and the print panel reach the canvas view.
#include "CQuorvi3Doc.h"

#include "CQuorvi3App.h"
#include "ICanvasView.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"
#include "res/StringTable.h"

#include <algorithm>

namespace {

// The rectangle lies around the origin, the frame in which label rectangles and hit points are
// given: a size of 100 by 60 gives -50, -30, 50, 30.
DRect CentredRect(const DPoint& size)
{
    return DRect{-size.x / 2, -size.y / 2, size.x / 2, size.y / 2};
}

// Calls f(label, blockIndex, row, column, left, top, width, height) for every label of a
// fixed-block layout in label order, until f answers true; answers whether it did.
template <class F>
bool ForEachFixedLabel(const CPaperLayout& layout, F&& f)
{
    // The number runs on across blocks and is not reset: within a block it goes along a row, then
    // to the next row. With two blocks of 2 rows by 3 columns, the second block starts at label 6.
    int label = 0;
    for (std::size_t b = 0; b < layout.m_Blocks.size(); ++b) {
        const CPaperFixedBlock& block = layout.m_Blocks[b];
        for (std::size_t r = 0; r < block.m_VertPos.size(); ++r)
            for (std::size_t c = 0; c < block.m_HorzPos.size(); ++c) {
                // Returning before the increment leaves the count at the label f accepted. An f
                // that answers false throughout gets the complete walk.
                if (f(label, int(b), int(r), int(c), block.m_HorzPos[c], block.m_VertPos[r],
                      block.m_dWidth, block.m_dHeight))
                    return true;
                ++label;
            }
    }
    return false;
}

// The left and top edges belong to the label, the right and bottom edges do not, so a point on the
// border between two adjoining labels hits just one of them.
bool HalfOpenContains(double x, double y, double left, double top, double w, double h)
{
    return x >= left && x < left + w && y >= top && y < top + h;
}

} // namespace

// ---- Pages ---------------------------------------------------------------------------------------

void CQuorvi3Doc::DeletePages(CTxPageList& pages)
{
    // The list owns its pages. Clearing it afterwards matters because the list objects live on and
    // are searched by pointer later.
    for (CTxPage* page : pages)
        delete page;
    pages.clear();
}

// Empties both sides but keeps the list objects, so m_pCurPages stays valid and simply points at
// an empty list.
void CQuorvi3Doc::DeleteAllPages()
{
    // The view must let go of its page before that page is deleted, and the lookup works only
    // while the lists are still filled. A current page found in neither list stays with the view.
    if (m_pCanvasView) {
        CTxPage* current = m_pCanvasView->GetCurrentPage();
        if (current && GetPageIndex(current) >= 0)
            m_pCanvasView->DropCurrentPage();
    }
    DeletePages(m_frontPages);
    DeletePages(m_backPages);
}

// Gives the number of pages for each side; the back gets as many as the front. Not a pure query:
// an unknown layout kind is written back to the paper as kPaperLayoutNone.
int CQuorvi3Doc::PageCountForPaper()
{
    int count = 1;
    switch (m_paper.m_nLayoutKind) {
    case kPaperLayoutFixed:
        // A sheet with 2 blocks holding 10 labels in all gets 2 pages when a block shares one
        // page, otherwise 10.
        count = m_bPagePerBlock ? int(m_paper.m_Front.m_Blocks.size()) : m_paper.GetLabelCount();
        break;
    case kPaperLayoutFree: count = m_paper.GetLabelCount(); break;
    default: m_paper.m_nLayoutKind = kPaperLayoutNone; break;
    }
    // A paper without labels still has one page to edit.
    return std::max(count, 1);
}

// Marks are kept per label, not per page, so their number can exceed the page count.
// m_bSelectionActive is left alone; with every mark set, GetPrintLabels answers the same in either
// state.
void CQuorvi3Doc::ResetPrintSelection()
{
    m_printSelection.assign(std::size_t(std::max(m_paper.GetLabelCount(), 0)), 1u);
}

// Answers one mark, 1 or 0, for each label of the paper. The stored marks count only while a
// selection is active; otherwise all labels are reported as chosen.
std::vector<int> CQuorvi3Doc::GetPrintLabels() const
{
    std::vector<int> marks(std::size_t(std::max(m_paper.GetLabelCount(), 0)), 1);
    if (m_bSelectionActive)
        for (std::size_t i = 0; i < marks.size(); ++i)
            marks[i] = i < m_printSelection.size() && m_printSelection[i] ? 1 : 0;
    return marks;
}

// Takes over the marks and tells views and listeners only if the outcome differs. Labels without a
// mark stay chosen and surplus marks are ignored: 4 labels with marks 0, 1 give 0, 1, 1, 1.
void CQuorvi3Doc::SetPrintLabels(const std::vector<int>& marks)
{
    std::vector<UINT> selection(std::size_t(std::max(m_paper.GetLabelCount(), 0)), 1u);
    for (std::size_t i = 0; i < selection.size() && i < marks.size(); ++i)
        selection[i] = marks[i] ? 1u : 0u;
    // Every label chosen is no choice at all.
    const int active = std::find(selection.begin(), selection.end(), 0u) != selection.end();
    // When no selection was or becomes active, the stored marks have no effect, so they are not
    // compared. Without this exit, setting the same choice again would mark the document as
    // modified.
    if (active == m_bSelectionActive && (!active || selection == m_printSelection))
        return;
    // The vector is moved away here, so both the search for a 0 and the comparison have to come
    // before.
    m_printSelection = std::move(selection);
    m_bSelectionActive = active;
    SetModifiedFlag(TRUE);
    UpdateAllViews(nullptr, 0);
    emit m_notifier.PrintSettingsChanged();
}

// Replaces all pages of both sides with empty ones to suit m_paper; whatever was on the old pages
// is lost. The paper must be filled in before the call.
void CQuorvi3Doc::RebuildPages(BOOL allowTurn)
{
    m_nLabelReverse = 0;
    // m_nLabelReverse remains 0 when the paper is not turned, so it always tells what was handed
    // to Rotate90 here.
    if (allowTurn && !m_bAsDefined) {
        m_nLabelReverse =
            CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("LabelReverse"), 0);
        m_paper.Rotate90(m_nLabelReverse);
    }
    // Counted after the turn, so that the pages match the paper in its final position.
    const int count = PageCountForPaper();
    DeleteAllPages();
    m_frontPages.reserve(std::size_t(count));
    m_backPages.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        m_frontPages.push_back(new CTxPage(this));
        m_backPages.push_back(new CTxPage(this));
    }
    // Only a document without a current side starts on the front. Otherwise the pointer refers to
    // a list member, not to a page, and the side being edited survives the rebuild.
    if (!m_pCurPages)
        m_pCurPages = &m_frontPages;
    ResetPrintSelection();
}

// Searches the front list, then the back list, and answers the position within the list that holds
// the page, or -1 for null or an unknown page. The front flag is written only on a hit, so callers
// preset it.
int CQuorvi3Doc::GetPageIndex(CTxPage* page, int* front) const
{
    if (!page)
        return -1;
    auto it = std::find(m_frontPages.begin(), m_frontPages.end(), page);
    if (it != m_frontPages.end()) {
        if (front)
            *front = 1;
        return int(it - m_frontPages.begin());
    }
    it = std::find(m_backPages.begin(), m_backPages.end(), page);
    if (it != m_backPages.end()) {
        if (front)
            *front = 0;
        return int(it - m_backPages.begin());
    }
    return -1;
}

// ---- Label geometry ------------------------------------------------------------------------------

DPoint CQuorvi3Doc::GetLabelSize() const
{
    // This is the size of the whole paper. GetPageLabelSize gives that of a single label.
    return DPoint{m_paper.m_dWidth, m_paper.m_dHeight};
}

DRect CQuorvi3Doc::GetLabelRect() const
{
    return CentredRect(GetLabelSize());
}

DPoint CQuorvi3Doc::GetPrinterSheetSize() const
{
    const DPoint size = GetLabelSize();
    // Unless the paper is used as defined, RebuildPages may have turned it by a quarter; swapping
    // the sides gives the sheet as the printer takes it. A held size of 210 by 297 becomes 297 by
    // 210.
    return m_bAsDefined ? size : DPoint{size.y, size.x};
}

// Falls back to the whole paper's size for a null page, a page in neither list, a page without a
// matching block or label, and papers of no particular layout.
DPoint CQuorvi3Doc::GetPageLabelSize(CTxPage* page) const
{
    if (page) {
        if (m_paper.m_nLayoutKind == kPaperLayoutFixed) {
            if (const CPaperFixedBlock* block = FindBlockOfPage(page))
                return DPoint{block->m_dWidth, block->m_dHeight};
        } else if (m_paper.m_nLayoutKind == kPaperLayoutFree) {
            if (const CPaperFreeLabel* label = FindFreeLabelOfPage(page))
                return DPoint{label->m_dWidth, label->m_dHeight};
        }
    }
    return GetLabelSize();
}

DRect CQuorvi3Doc::GetCurrentLabelRect(ICanvasView* view) const
{
    // Without a view the first page of the current side stands in; with an empty list the page is
    // null and the paper's size is used. m_pCurPages must already be set.
    CTxPage* page =
        view ? view->GetCurrentPage() : (m_pCurPages->empty() ? nullptr : m_pCurPages->front());
    return CentredRect(GetPageLabelSize(page));
}

// The block is looked up on the side the page itself belongs to, which need not be the side being
// edited.
const CPaperFixedBlock* CQuorvi3Doc::FindBlockOfPage(CTxPage* page) const
{
    int front = 1;
    const int index = GetPageIndex(page, &front);
    if (index < 0)
        return nullptr;
    const CPaperLayout& layout = front ? m_paper.m_Front : m_paper.m_Back;
    if (m_bPagePerBlock)
        return std::size_t(index) < layout.m_Blocks.size() ? &layout.m_Blocks[index] : nullptr;
    long long sum = 0;
    for (const CPaperFixedBlock& block : layout.m_Blocks) {
        sum += block.LabelCount();
        // The sum is the number of labels up to and including this block. With blocks of 6 and 4
        // labels, page 5 is found at 6 > 5, while page 6 fails there and is found at 10 > 6.
        if (sum > index)
            return &block;
    }
    return nullptr;
}

// In a free layout, page and label share the same index. A page past the last label, such as the
// single page of a paper without labels, gives null.
const CPaperFreeLabel* CQuorvi3Doc::FindFreeLabelOfPage(CTxPage* page) const
{
    int front = 1;
    const int index = GetPageIndex(page, &front);
    if (index < 0)
        return nullptr;
    const CPaperLayout& layout = front ? m_paper.m_Front : m_paper.m_Back;
    return std::size_t(index) < layout.m_Labels.size() ? &layout.m_Labels[index] : nullptr;
}

const CPaperLayout& CQuorvi3Doc::GetPageList(int side) const
{
    // Side 0 means the side shown in the view, or the front if there is no view. From there on, 2
    // is the back and any other value the front.
    if (side == 0)
        side = (!m_pCanvasView || m_pCanvasView->GetCurrentSide()) ? 1 : 2;
    return side == 2 ? m_paper.m_Back : m_paper.m_Front;
}

// Finds the page under a point on the current side. The index output receives the label number,
// which is not the page number when a block shares one page; a miss gives null and -1.
CTxPage* CQuorvi3Doc::HitTestLabel(const DPoint* point, int* index) const
{
    const CTxPageList& pages = *m_pCurPages;
    const int kind = m_paper.m_nLayoutKind;
    // Without a point or without a label layout there is nothing to search: the first page is the
    // answer, with index 0.
    if (!point || (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)) {
        if (index)
            *index = 0;
        return pages.empty() ? nullptr : pages.front();
    }

    // Sheet coordinates: the sheet's top-left corner is at minus half its size.
    const double x = point->x + m_paper.m_dWidth / 2;
    const double y = point->y + m_paper.m_dHeight / 2;
    // The layout must come from the same side as the page list, since the index found in one is
    // used in the other.
    const CPaperLayout& layout = m_pCurPages == &m_backPages ? m_paper.m_Back : m_paper.m_Front;
    // Two numbers are kept because they can differ: with two blocks of 6 labels and one page per
    // block, a hit on label 8 gives found 8 and pageIndex 1.
    int found = -1, pageIndex = -1;
    if (kind == kPaperLayoutFixed) {
        ForEachFixedLabel(
            layout,
            [&](int label, int block, int, int, double left, double top, double w, double h) {
                if (!HalfOpenContains(x, y, left, top, w, h))
                    return false;
                found = label;
                pageIndex = m_bPagePerBlock ? block : label;
                return true;
            });
    } else {
        // Free labels may overlap; the first one in the list wins.
        for (std::size_t i = 0; i < layout.m_Labels.size(); ++i) {
            const CPaperFreeLabel& l = layout.m_Labels[i];
            if (HalfOpenContains(x, y, l.m_dX, l.m_dY, l.m_dWidth, l.m_dHeight)) {
                found = pageIndex = int(i);
                break;
            }
        }
    }
    // A label that has no page is treated like a miss.
    if (found < 0 || std::size_t(pageIndex) >= pages.size()) {
        if (index)
            *index = -1;
        return nullptr;
    }
    if (index)
        *index = found;
    return pages[std::size_t(pageIndex)];
}

// Converts a label number into a page index, or -1 if there is none. It goes by the front layout
// whichever side is current.
int CQuorvi3Doc::PageIndexOfLabel(int label) const
{
    if (label < 0)
        return -1;
    switch (m_paper.m_nLayoutKind) {
    case kPaperLayoutFixed: {
        if (label >= m_paper.GetLabelCount())
            return -1;
        if (!m_bPagePerBlock)
            return label;
        long long sum = 0;
        for (std::size_t b = 0; b < m_paper.m_Front.m_Blocks.size(); ++b) {
            sum += m_paper.m_Front.m_Blocks[b].LabelCount();
            // With blocks of 6 and 4 labels, label 6 is not below 6 but is below 10, so it belongs
            // to page 1.
            if (sum > label)
                return int(b);
        }
        return -1;
    }
    // Not checked against the number of labels; GetPageOfLabel checks the result against the page
    // list.
    case kPaperLayoutFree: return label;
    // A paper without a label layout has one page, which stands for any label number from 0 up.
    default: return 0;
    }
}

CTxPage* CQuorvi3Doc::GetPageOfLabel(int label) const
{
    const int index = PageIndexOfLabel(label);
    if (index < 0 || std::size_t(index) >= m_pCurPages->size())
        return nullptr;
    return (*m_pCurPages)[std::size_t(index)];
}

// Makes the given side current and answers the page at the same position there. The side changes
// even when the page is not found and null is returned.
CTxPage* CQuorvi3Doc::SwitchSide(BOOL front, CTxPage* page)
{
    // This refers to the list itself, not to the pointer, so the search result stays usable after
    // m_pCurPages is redirected below.
    const CTxPageList& old = *m_pCurPages;
    const auto it = std::find(old.begin(), old.end(), page);
    m_pCurPages = front ? &m_frontPages : &m_backPages;
    if (it == old.end())
        return nullptr;
    const std::size_t index = std::size_t(it - old.begin());
    return index < m_pCurPages->size() ? (*m_pCurPages)[index] : nullptr;
}

// Here the flag names the side the page is on, not the one wanted. Unlike SwitchSide, the current
// side is left unchanged.
CTxPage* CQuorvi3Doc::GetOtherSidePage(BOOL front, CTxPage* page) const
{
    const CTxPageList& own = front ? m_frontPages : m_backPages;
    const CTxPageList& other = front ? m_backPages : m_frontPages;
    const auto it = std::find(own.begin(), own.end(), page);
    if (it == own.end())
        return nullptr;
    const std::size_t index = std::size_t(it - own.begin());
    return index < other.size() ? other[index] : nullptr;
}

// ---- Copying and clearing ------------------------------------------------------------------------

void CQuorvi3Doc::CopyPage(CTxPage* target, CTxPage* source)
{
    // Copying a page onto itself has to be stopped here, because RemoveAll would empty the source
    // before anything is cloned.
    if (!target || !source || target == source)
        return;
    if (target->GetPartsCount() > 0)
        SetModifiedFlag();
    target->RemoveAll();
    if (CTxParts* background = source->GetBackGround())
        target->SetBackGround(background->Clone(0));
    // The parts are visited from last to first, so AddParts receives them in reverse list order;
    // the order within the copy depends on this direction.
    const std::list<CTxParts*>& parts = source->GetPartsList();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        CTxParts* copy = (*it)->Clone(0);
        // A part that cannot be cloned is left out, and the rest are still copied.
        if (!copy)
            continue;
        copy->SetPage(target);
        target->AddParts(copy);
        SetModifiedFlag();
    }
}

// Copies one page onto others of the current side. Rule 0 takes every label, 1 the given row, 2
// the given column and 4 the marked labels; other values copy nothing.
void CQuorvi3Doc::CopyPageToLabels(CTxPage* source, int rule, int column, int row,
                                   const std::vector<int>* marks)
{
    const int kind = m_paper.m_nLayoutKind;
    const bool perLabel =
        (kind == kPaperLayoutFixed && !m_bPagePerBlock) || kind == kPaperLayoutFree;
    // Copying by label needs a page for each label, so sheets with one page per block or without a
    // label layout are left as they are.
    if (!perLabel || !source)
        return;
    CTxPageList& pages = *m_pCurPages;
    auto copyTo = [&](int label) {
        // The source is among the pages visited and must be passed over. Labels without a page are
        // skipped too.
        if (std::size_t(label) >= pages.size() || pages[std::size_t(label)] == source)
            return;
        CopyPage(pages[std::size_t(label)], source);
    };
    auto marked = [&](int label) {
        return marks && std::size_t(label) < marks->size() && (*marks)[std::size_t(label)] == 1;
    };

    if (kind == kPaperLayoutFixed) {
        const CPaperLayout& layout = m_pCurPages == &m_backPages ? m_paper.m_Back : m_paper.m_Front;
        // Rows and columns are counted within a block, so rule 1 with row 0 reaches the first row
        // of every block. The callback answers false so that the walk covers all labels.
        ForEachFixedLabel(layout,
                          [&](int label, int, int r, int c, double, double, double, double) {
                              if (rule == 0 || (rule == 1 && r == row) ||
                                  (rule == 2 && c == column) || (rule == 4 && marked(label)))
                                  copyTo(label);
                              return false;
                          });
    } else {
        // Free labels have no rows or columns, which leaves only the rules for all and for marked
        // labels.
        if (rule != 0 && rule != 4)
            return;
        for (int label = 0; label < int(pages.size()); ++label)
            if (rule == 0 || marked(label))
                copyTo(label);
    }
}

// Each background is fitted to the label of its own page, on both sides, as blocks and free labels
// may differ in size.
void CQuorvi3Doc::FitBackgrounds()
{
    for (CTxPageList* list : {&m_frontPages, &m_backPages})
        for (CTxPage* page : *list)
            if (page->GetBackGround())
                page->SetBackGroundRect(CentredRect(GetPageLabelSize(page)));
}

// Clears pages of the current side only. Null marks mean all pages; otherwise a page is cleared
// only if its mark is exactly 1, and pages beyond the marks are kept.
void CQuorvi3Doc::ClearPages(const std::vector<int>* marks)
{
    const int kind = m_paper.m_nLayoutKind;
    CTxPageList& pages = *m_pCurPages;
    bool removed = false;
    auto clear = [&](CTxPage* page) {
        // Must be read before RemoveAll, after which every page would look empty. It keeps the
        // clearing of blank pages from counting as a change.
        const bool had = page->GetPartsCount() > 0 || page->GetBackGround();
        page->RemoveAll();
        removed = removed || had;
    };
    if ((kind == kPaperLayoutFixed && !m_bPagePerBlock) || kind == kPaperLayoutFree) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (!marks || (i < marks->size() && (*marks)[i] == 1))
                clear(pages[i]);
    } else if (kind == kPaperLayoutFixed && !marks) {
        // Marks are per label and cannot be matched to pages that cover a whole block, so here
        // only the request without marks is carried out.
        for (CTxPage* page : pages)
            clear(page);
    }
    // Emptied labels are a change to be saved.
    if (removed)
        SetModifiedFlag();
}

// ---- Printing helpers ----------------------------------------------------------------------------

CQuorvi3Doc::PrintJobSettings CQuorvi3Doc::ReadPrintJobSettings()
{
    PrintJobSettings job;
    job.direct =
        CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("PrintDirect"), 0) != 0;
    job.bandResolution = CQuorvi3App::GetPrintResolution();
    // Without known printer measurements these fields keep the initial values from
    // PrintJobSettings, and printerInfo is not set.
    if (CQuorvi3App* app = QuorviApp(); app && app->m_bPrinterInfo) {
        job.printerInfo = 1;
        job.physOffsetX = app->m_nPhysOffsetX;
        job.physOffsetY = app->m_nPhysOffsetY;
        job.printableWidth = app->m_nPrintableWidth;
        job.printableHeight = app->m_nPrintableHeight;
    }
    return job;
}

// The tests run in order of precedence: direct printing rules bitmaps out, as does a device that
// is not printing. After that an unknown page counts as having content, while a page with neither
// background nor parts needs no bitmap.
int CQuorvi3Doc::NeedsBitmapPrinting(CDC* dc, CTxPage* page) const
{
    if (GetPrintJobSettings().direct)
        return 0;
    if (!dc || !dc->IsPrinting())
        return 0;
    if (!page)
        return 1;
    return (page->GetBackGround() || page->GetPartsCount() > 0) ? 1 : 0;
}

// Answers 0 if printing can go ahead, 1 if there are persons but none is selected, -1 if there are
// none at all and -2 if the person file could not be read.
int CQuorvi3Doc::CheckPersonsToPrint() const
{
    // Photo cards and designs that do not use card data need no person, so the store is not
    // consulted.
    if (m_print.GetPhotoCard() || !m_print.GetUseCardData())
        return 0;
    CQuorvi3App* app = QuorviApp();
    if (!app)
        return -1;
    const CPersonDataList& store = app->m_persons;
    // One selected person is enough, and it is looked for before the unreadable file is
    // considered.
    for (int i = 0; i < store.GetCount(); ++i)
        if (store.IsSelected(i))
            return 0;
    // Nobody can be chosen from a file that was not read: that file is the cause to name.
    if (!store.GetUnreadableFile().isEmpty())
        return -2;
    return store.GetCount() == 0 ? -1 : 1;
}

int CQuorvi3Doc::IsEpsonRollPrint() const
{
    CQuorvi3App* app = QuorviApp();
    // Paper, utility mode and printer setting must all agree. The settings object is tested for
    // null before its mode is asked.
    return app && app->IsRollPaper(m_paper) && app->m_nUtilityMode == CQuorvi3App::kUtilityEpson &&
            app->GetEpson() && app->GetEpson()->IsRollPaperMode()
        ? 1
        : 0;
}

int CQuorvi3Doc::IsBjPhotoPrint() const
{
    CQuorvi3App* app = QuorviApp();
    // The same agreement as for the Epson roll, here between photo paper, the BJ utility mode and
    // the BJ setting.
    return app && app->IsPhotoPaper(m_paper) && app->m_nUtilityMode == CQuorvi3App::kUtilityBj &&
            app->GetBj() && app->GetBj()->IsPhotoPaperMode()
        ? 1
        : 0;
}

void CQuorvi3Doc::FlushPartCaches()
{
    for (CTxPage* page : m_frontPages)
        page->FlushCaches();
}

// Splits drawing into two passes: level 1 takes everything except phone book QR frames, level 2
// takes only those. Any other level lets all parts through.
int CQuorvi3Doc::PassesDrawLevel(CTxParts* part, int level)
{
    if (level != 1 && level != 2)
        return 1;
    const bool qr = part && IsPhoneBookQrFrame(part);
    // For a QR frame level 1 gives true != true, so 0, and level 2 gives false != true, so 1. A
    // null part counts as an ordinary one.
    return (level == 1) != qr ? 1 : 0;
}

int CQuorvi3Doc::IsPartsVisible(CTxEditSite* site, CTxParts* part)
{
    // One canvas view exists: the site's view is that view.
    (void)site;
    return m_pCanvasView ? m_pCanvasView->IsLayerShown(part) : 1;
}

// ---- Forwarders ----------------------------------------------------------------------------------

int CQuorvi3Doc::InsertFrameParts(CTxParts* frame)
{
    // Without a view the frame is not passed to anyone and 0 is returned, so it is still in the
    // caller's hands. The other insert forwarders work the same way.
    return m_pCanvasView ? m_pCanvasView->InsertFrameParts(frame) : 0;
}

int CQuorvi3Doc::SetBackGround(CTxParts* background)
{
    return m_pCanvasView ? m_pCanvasView->SetBackGround(background) : 0;
}

int CQuorvi3Doc::InsertParts(CTxParts* part)
{
    return m_pCanvasView ? m_pCanvasView->InsertParts(part) : 0;
}

int CQuorvi3Doc::InsertImageParts(CTxParts* image)
{
    return m_pCanvasView ? m_pCanvasView->InsertImageParts(image) : 0;
}

int CQuorvi3Doc::InsertStampParts(CTxParts* stamp)
{
    return m_pCanvasView ? m_pCanvasView->InsertStampParts(stamp) : 0;
}

int CQuorvi3Doc::InsertArtTextParts(CTxParts* artText)
{
    return m_pCanvasView ? m_pCanvasView->InsertArtTextParts(artText) : 0;
}

int CQuorvi3Doc::InsertScannedImage()
{
    return m_pCanvasView ? m_pCanvasView->InsertScannedImage() : 0;
}

int CQuorvi3Doc::InsertFrameImage(CTxParts* image)
{
    return m_pCanvasView ? m_pCanvasView->InsertFrameImage(image) : 0;
}

int CQuorvi3Doc::DeleteParts(CTxParts* part)
{
    return m_pCanvasView ? m_pCanvasView->DeleteParts(part) : 0;
}

int CQuorvi3Doc::SetFrameImageColor(CTxParts* image, COLORREF color)
{
    return m_pCanvasView ? m_pCanvasView->SetFrameImageColor(image, color) : 0;
}

void CQuorvi3Doc::SaveUndo()
{
    if (m_pCanvasView)
        m_pCanvasView->SaveUndo();
}

int CQuorvi3Doc::UpdateParts(CTxParts* part, int mode)
{
    return m_pCanvasView ? m_pCanvasView->UpdateParts(part, mode) : 0;
}

CTxParts* CQuorvi3Doc::GetSelectedParts()
{
    return m_pCanvasView ? m_pCanvasView->GetSelectedParts() : nullptr;
}

CTxParts* CQuorvi3Doc::GetFrameImageParts()
{
    return m_pCanvasView ? m_pCanvasView->GetFrameImageParts() : nullptr;
}

CTxParts* CQuorvi3Doc::GetBackGround()
{
    return m_pCanvasView ? m_pCanvasView->GetBackGround() : nullptr;
}

int CQuorvi3Doc::BeginDrawFigure(int kind)
{
    return m_pCanvasView ? m_pCanvasView->BeginDrawFigure(kind) : 0;
}

int CQuorvi3Doc::CopyDesignToLabels(const std::vector<int>& marks)
{
    return m_pCanvasView ? m_pCanvasView->CopyDesignToLabels(marks) : 0;
}

int CQuorvi3Doc::CopyDesignToAllLabels()
{
    return m_pCanvasView ? m_pCanvasView->CopyDesignToAllLabels() : 0;
}

int CQuorvi3Doc::CopyDesignToRow()
{
    return m_pCanvasView ? m_pCanvasView->CopyDesignToRow() : 0;
}

int CQuorvi3Doc::CopyDesignToColumn()
{
    return m_pCanvasView ? m_pCanvasView->CopyDesignToColumn() : 0;
}

int CQuorvi3Doc::DeleteCurrentCard()
{
    // The view is tested first, so the user is not asked to confirm a deletion that could not take
    // place. Any answer but Yes gives 0.
    if (!m_pCanvasView ||
        ShowMessageBox(ResString(42166), MB_YESNO | MB_ICONQUESTION, 42166) != IDYES)
        return 0;
    return m_pCanvasView->DeleteCurrentCard();
}

int CQuorvi3Doc::DeleteCards(const std::vector<int>* marks)
{
    // Deleting all cards, shown by null marks, has its own question; marked cards share the one
    // used by DeleteCurrentCard.
    const UINT ask = marks ? 42166 : 42198;
    if (!m_pCanvasView || ShowMessageBox(ResString(ask), MB_YESNO | MB_ICONQUESTION, ask) != IDYES)
        return 0;
    return m_pCanvasView->DeleteCards(marks);
}

void CQuorvi3Doc::UpdatePatternStatus()
{
    if (m_pCanvasView)
        m_pCanvasView->UpdatePatternStatus();
}

void CQuorvi3Doc::InvalidateMergeFrames()
{
    if (m_pCanvasView)
        m_pCanvasView->InvalidateMergeFrames();
}

void CQuorvi3Doc::InvalidateCanvas()
{
    if (m_pCanvasView)
        m_pCanvasView->InvalidateCanvas(true);
}

void CQuorvi3Doc::SendPrintCommand()
{
    if (m_pCanvasView)
        m_pCanvasView->SendPrintCommand();
}

void CQuorvi3Doc::SelectAccelTable(int table)
{
    // Sent as a signal instead of through the view, so the request goes out even when no view
    // exists.
    emit m_notifier.AccelTableRequested(table);
}

int CQuorvi3Doc::GetCurrentLabelIndex()
{
    return m_pCanvasView ? m_pCanvasView->GetCurrentLabelIndex() : 0;
}

int CQuorvi3Doc::GetCurrentSide()
{
    // Without a view the front is reported, in line with the fallback in GetPageList.
    return m_pCanvasView ? m_pCanvasView->GetCurrentSide() : 1;
}

COLORREF CQuorvi3Doc::GetDeskColor()
{
    return m_pCanvasView ? m_pCanvasView->GetDeskColor() : 0;
}

void CQuorvi3Doc::GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed)
{
    // Zeroed first so that the caller gets defined values even without a view.
    frameKind = guideLines = bleed = 0;
    if (m_pCanvasView)
        m_pCanvasView->GetPrintFrameOptions(frameKind, guideLines, bleed);
    // Has to follow the view's answer, which would otherwise overwrite it: roll printing goes
    // without a frame kind whatever the view holds.
    if (IsEpsonRollPrint())
        frameKind = 0;
}

void CQuorvi3Doc::SetPrintFrameOptions(int frameKind, int guideLines, int bleed, int copies)
{
    if (!m_pCanvasView)
        return;
    m_pCanvasView->SetPrintFrameOptions(frameKind, guideLines, bleed);
    // The view takes two copy values; both are given the same number, as in SetPrintCopies below.
    m_pCanvasView->SetPrintCopies(copies, copies);
}

void CQuorvi3Doc::SetPrintCopies(int copies)
{
    if (m_pCanvasView)
        m_pCanvasView->SetPrintCopies(copies, copies);
}

void CQuorvi3Doc::EnablePrintCheck(BOOL enable)
{
    if (!m_pCanvasView)
        return;
    // Enabling restores the stored setting, not a fixed "on": with PrintCheck stored as 0 the
    // check stays off, and with no entry it is 1. Disabling passes 0 without touching the profile.
    m_pCanvasView->SetPaperCheck(
        enable ? CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("PrintCheck"), 1)
               : 0);
}

void CQuorvi3Doc::SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow,
                                     const PaintStyle& paint, const FigureShape& shape, int value1,
                                     int value2, int value3)
{
    m_defLineStyle = line;
    m_defArrowStyle = arrow;
    m_defPaintStyle = paint;
    m_defFigureShape = shape;
    m_nDefValue1 = value1;
    m_nDefValue2 = value2;
    m_nDefValue3 = value3;
    // Tells the defaults set here apart from the members' initial state; it is set on every call,
    // even if the values are unchanged.
    m_bDrawingDefaultsSet = true;
}
