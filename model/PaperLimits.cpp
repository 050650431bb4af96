#include "PaperLimits.h"

#include "graphics/StoredNumbers.h"

#include <algorithm>
#include <cstdint>

int PaperLabelTotal(const CPaperLayout& layout)
{
    constexpr std::uint64_t limit = kMaxPaperLabels;
    std::uint64_t total = layout.m_Labels.size();
    for (const CPaperFixedBlock& b : layout.m_Blocks) {
        const std::uint64_t columns = b.m_HorzPos.size(), rows = b.m_VertPos.size();
        if (total > limit || (rows != 0 && columns > limit / rows))
            return int(limit + 1);
        total += columns * rows;
    }
    return int(std::min(total, limit + 1));
}

bool HasTooManyLabels(const CPaperInfo& paper)
{
    return PaperLabelTotal(paper.m_Front) > kMaxPaperLabels ||
        PaperLabelTotal(paper.m_Back) > kMaxPaperLabels;
}

bool HasUsableNumbers(const CPaperInfo& paper)
{
    auto decos = [](const CPaperDecoList& list) {
        return std::all_of(list.begin(), list.end(), [](const PaperDeco& d) {
            return IsStoredCoordinate(d.x1) && IsStoredCoordinate(d.y1) &&
                IsStoredCoordinate(d.x2) && IsStoredCoordinate(d.y2);
        });
    };
    auto layout = [&](const CPaperLayout& l) {
        for (const CPaperFixedBlock& b : l.m_Blocks) {
            if (!IsStoredCoordinate(b.m_dWidth) || !IsStoredCoordinate(b.m_dHeight) ||
                !IsStoredCoordinate(b.m_dCDCaliber) || !decos(b.m_Decos))
                return false;
            for (const CDoubleList* list : {&b.m_HorzPos, &b.m_VertPos})
                if (!std::all_of(list->begin(), list->end(), IsStoredCoordinate))
                    return false;
        }
        for (const CPaperFreeLabel& f : l.m_Labels)
            if (!IsStoredCoordinate(f.m_dWidth) || !IsStoredCoordinate(f.m_dHeight) ||
                !IsStoredCoordinate(f.m_dCDCaliber) || !IsStoredCoordinate(f.m_dX) ||
                !IsStoredCoordinate(f.m_dY) || !decos(f.m_Decos))
                return false;
        return decos(l.m_Decos);
    };
    return IsStoredCoordinate(paper.m_dWidth) && IsStoredCoordinate(paper.m_dHeight) &&
        layout(paper.m_Front) && layout(paper.m_Back);
}
