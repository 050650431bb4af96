// Changing the paper of an open document: the pages laid out again for the labels of the new
// sheet, with the designs carried over.
#include "CQuorvi3Doc.h"

#include "ICanvasView.h"

#include "model/CTxPage.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

int g_changingPaper = 0;

// Whether a paper is a grid of fixed blocks whose labels each have their own page.
bool IsLabelGrid(const CPaperInfo& paper, int pagePerBlock)
{
    return paper.m_nLayoutKind == kPaperLayoutFixed && !pagePerBlock;
}

} // namespace

int CQuorvi3Doc::IsChangingPaper()
{
    return g_changingPaper;
}

void CQuorvi3Doc::ChangePaper(const CPaperInfo& paper, int portrait, int pagePerBlock,
                              int personPerLabel)
{
    struct Mark {
        Mark() { g_changingPaper = 1; }
        ~Mark() { g_changingPaper = 0; }
    } mark;
    portrait = portrait ? 1 : 0;
    pagePerBlock = pagePerBlock ? 1 : 0;

    // A grid of labels turning between portrait and landscape keeps each design in its place
    // in the transposed grid.
    CPaperInfo incoming;
    incoming.Copy(paper);
    const bool transpose = IsLabelGrid(m_paper, m_bPagePerBlock) &&
        IsLabelGrid(incoming, pagePerBlock) && portrait != (m_bAsDefined ? 1 : 0);
    int oldColumns = 0, oldRows = 0;
    m_paper.GetLabelCount(&oldColumns, &oldRows);

    // The old pages are set aside; they are moved into their new places below (the same as
    // copying them there and deleting the old ones).
    if (m_pCanvasView) {
        CTxPage* current = m_pCanvasView->GetCurrentPage();
        if (current && GetPageIndex(current) >= 0)
            m_pCanvasView->DropCurrentPage();
    }
    CTxPageList oldFront = std::move(m_frontPages);
    CTxPageList oldBack = std::move(m_backPages);
    m_frontPages.clear();
    m_backPages.clear();

    m_paper.Copy(incoming);
    m_paper.ConvertToTenthMm();
    m_bAsDefined = portrait;
    m_bPagePerBlock = pagePerBlock;
    m_nLabelReverse = 0;
    const int reverse =
        CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("LabelReverse"), 0);
    m_print.SetPersonPerLabel(personPerLabel ? 1 : 0);
    m_print.SetLabelsPerPerson(
        WORD(personPerLabel ? 1 : std::clamp(m_paper.GetLabelCount(), 1, 0xFFFF)));
    if (!portrait) {
        m_paper.Rotate90(reverse);
        m_nLabelReverse = reverse;
    }
    // Fixed blocks with a page per block, every label of the sheet, or one page for a layout
    // of one label (whose kind becomes 0).
    const int count = PageCountForPaper();
    int newColumns = 0, newRows = 0;
    m_paper.GetLabelCount(&newColumns, &newRows);

    for (CTxPageList* side : {&m_frontPages, &m_backPages}) {
        side->assign(std::size_t(count), nullptr);
        CTxPageList& old = side == &m_frontPages ? oldFront : oldBack;
        const auto place = [&](int target, int source) {
            if (target < 0 || target >= count || source < 0 || source >= int(old.size()) ||
                !old[std::size_t(source)] || (*side)[std::size_t(target)])
                return;
            (*side)[std::size_t(target)] = old[std::size_t(source)];
            old[std::size_t(source)] = nullptr;
        };
        if (transpose && portrait && oldRows > 0) {
            for (int n = 0; n < count; ++n)
                place(n, (n % oldRows) * oldColumns + n / oldRows);
        } else if (transpose && newRows > 0) {
            for (int n = 0; n < int(old.size()); ++n)
                place((n % newRows) * newColumns + n / newRows, n);
        } else {
            for (int n = 0; n < count; ++n)
                place(n, n);
        }
        for (CTxPage*& page : *side)
            if (!page)
                page = new CTxPage(this);
        DeletePages(old);
    }
    m_pCurPages = &m_frontPages;

    FitBackgrounds();
    ResetPrintSelection();
    m_bSelectionActive = 0;
    SetModifiedFlag();
}
