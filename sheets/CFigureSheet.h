// Property sheet of lines and figures (lines, figures, polygons and curves).
#pragma once

#include "CTxPropertySheet.h"

class CFigureLinePage;
struct LineStyle;

class CFigureSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    explicit CFigureSheet(QWidget* parent = nullptr);

    CFigureLinePage* LinePage() const { return m_line; }
    // The outline of a line or figure part, null for other parts.
    static LineStyle* LineStyleOf(CTxParts* part);

protected:
    bool Accepts(CTxParts* part) const override { return LineStyleOf(part) != nullptr; }

private:
    CFigureLinePage* m_line = nullptr;
};
