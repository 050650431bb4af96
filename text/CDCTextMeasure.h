// Measuring on a device context whose mapping is one logical unit per device pixel: the style's
// font is created with its height in layout units, so the glyph metrics come out in layout
// units. The DC gets its previous font back when the measure ends.
#pragma once

#include "CTextMeasure.h"

#include "platform/CFont.h"

#include <memory>

class CDC;

class CDCTextMeasure : public CTextMeasure {
public:
    explicit CDCTextMeasure(CDC& dc);
    ~CDCTextMeasure() override;
    CDCTextMeasure(const CDCTextMeasure&) = delete;
    CDCTextMeasure& operator=(const CDCTextMeasure&) = delete;

    void SelectStyle(const TextStyleRecord& style, double layoutScale, bool vertical) override;
    double GlyphAdvance(UINT code, int bytes) override;

private:
    CDC& m_dc;
    std::unique_ptr<CFont> m_pFont;
    CFont* m_pOldFont = nullptr;
    bool m_bSelected = false;
    bool m_bVertical = false;
};
