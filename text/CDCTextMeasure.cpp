/*
 * Holds a style's font selected in the caller's DC so that GlyphAdvance can read metrics from
 * whatever font is selected; the destructor puts the DC's own font back.
 */
#include "CDCTextMeasure.h"

#include "CTxTextParts.h"

#include "platform/CDC.h"
#include "platform/GlyphMetrics.h"

#include <cstdlib>

CDCTextMeasure::CDCTextMeasure(CDC& dc) : m_dc(dc)
{ }

CDCTextMeasure::~CDCTextMeasure()
{
    if (m_bSelected && m_pOldFont)
        m_dc.SelectObject(m_pOldFont);
}

void CDCTextMeasure::SelectStyle(const TextStyleRecord& style, double layoutScale, bool vertical)
{
    m_bVertical = vertical;
    auto font = std::make_unique<CFont>();
    if (!CTxTextParts::CreateStyleFont(&m_dc, *font, style, 0.0, layoutScale, vertical))
        return; // the DC keeps the font it has
    // The new font is selected before the assignment below destroys the previous one, which the DC
    // must no longer hold by then.
    CFont* old = m_dc.SelectObject(font.get());
    m_pFont = std::move(font);
    // Later calls get this object's own font back, so only the first result is kept.
    if (!m_bSelected) {
        m_pOldFont = old;
        m_bSelected = true;
    }
}

double CDCTextMeasure::GlyphAdvance(UINT code, int)
{
    GLYPHMETRICS gm;
    if (GetGlyphMetrics(m_dc, code, &gm) == GDI_ERROR)
        return 0.0;
    return std::abs(double(m_bVertical ? gm.gmCellIncY : gm.gmCellIncX));
}
