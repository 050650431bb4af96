// The figure-parts page of the figure sheet: the library of ready-made figures and "挿入", which
// inserts the chosen one as a new closed polygon or curve part with the sheet's line, fill and
// effect.
#pragma once

#include "CTxPropertyPage.h"

class CBitmapButtonEx;
class CFigPartsPopup;
class CFigureSheet;

class CFigPartsPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 500; // dialog id (its help page)
    explicit CFigPartsPage(CFigureSheet* sheet);

    CFigPartsPopup* Popup() const { return m_popup; }
    CBitmapButtonEx* InsertButton() const { return m_insert; }
    // "挿入": 1 when a figure was inserted.
    int Insert();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CFigureSheet* m_sheet;
    CFigPartsPopup* m_popup = nullptr;
    CBitmapButtonEx* m_insert = nullptr;
    bool m_init = false;
};
