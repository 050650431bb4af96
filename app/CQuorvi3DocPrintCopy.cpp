// The document's copies for print workers, and the print choices of a sheet's labels that the
// print loop counts ahead of drawing.
#include "CQuorvi3Doc.h"

#include "model/CTxPage.h"
#include "model/CTxParts.h"

// Builds a separate document for a print worker and tells which labels of a sheet are to be
// printed. CopyForPrinting copies the settings by assignment and then rebuilds the pages of both
// sides, cloning their parts, so that the copy's pages belong to the new document.
// GetPrintedLabelChoices lists ones and zeros for a sheet by asking IsLabelPrinted about its
// cells.
std::unique_ptr<CQuorvi3Doc> CQuorvi3Doc::CopyForPrinting() const
{
    auto copy = std::make_unique<CQuorvi3Doc>();
    copy->m_paper.Copy(m_paper);
    copy->m_bAsDefined = m_bAsDefined;
    copy->m_bPagePerBlock = m_bPagePerBlock;
    copy->m_nLabelReverse = m_nLabelReverse;
    copy->m_printSelection = m_printSelection;
    copy->m_nStoredFlag = m_nStoredFlag;
    copy->m_bSelectionActive = m_bSelectionActive;
    copy->m_print = m_print;
    copy->m_headerFooter = m_headerFooter;
    copy->m_nPrintedSheets = m_nPrintedSheets;
    copy->m_printJob = m_printJob;
    copy->m_pScreenFonts = m_pScreenFonts;
    copy->m_strTitle = m_strTitle;
    copy->m_strPathName = m_strPathName;
    const auto copyPages = [&copy](const CTxPageList& from, CTxPageList& to) {
        DeletePages(to);
        for (const CTxPage* source : from) {
            auto* page = new CTxPage(copy.get());
            const auto& parts = source->GetPartsList();
            // Added back to front, so that the list keeps its stacking order.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                if (CTxParts* clone = (*it)->Clone(0))
                    page->AddParts(clone);
            if (CTxParts* background = source->GetBackGround())
                page->SetBackGround(background->Clone(0));
            to.push_back(page);
        }
    };
    copyPages(m_frontPages, copy->m_frontPages);
    copyPages(m_backPages, copy->m_backPages);
    // The pointer has to lead into the copy's own lists; taking it over as it is would leave the
    // copy reading this document's pages.
    copy->m_pCurPages = m_pCurPages == &m_backPages ? &copy->m_backPages : &copy->m_frontPages;
    return copy;
}

std::vector<int> CQuorvi3Doc::GetPrintedLabelChoices(int front) const
{
    std::vector<int> choices;
    const int kind = m_paper.m_nLayoutKind;
    if (kind == kPaperLayoutFixed || kind == kPaperLayoutFree) {
        // Entries follow the order of GetLabelCells, so an entry's position need not equal the
        // label's index.
        for (const LabelCell& cell : GetLabelCells(front))
            choices.push_back(IsLabelPrinted(cell.index) ? 1 : 0);
    } else {
        choices.push_back(IsLabelPrinted(0) ? 1 : 0);
    }
    return choices;
}

bool CQuorvi3Doc::IsLabelPrinted(int index) const
{
    // Without an active selection any index counts as printed. With one, a negative index or one
    // past the end of the choices does not.
    return !m_bSelectionActive ||
        (index >= 0 && std::size_t(index) < m_printSelection.size() &&
         m_printSelection[std::size_t(index)] != 0);
}
