#include "CFigureSheet.h"

#include "CFigureLinePage.h"

#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPolyParts.h"

CFigureSheet::CFigureSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_line = new CFigureLinePage;
    AddPage(m_line);
}

LineStyle* CFigureSheet::LineStyleOf(CTxParts* part)
{
    if (auto* p = dynamic_cast<CTxLineParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxFigParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxPolyParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxBezierParts*>(part))
        return &p->GetLineStyle();
    return nullptr;
}
