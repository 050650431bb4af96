// The 単色 page of the background sheet: the palette as a grid of 16-pixel cells under a strip
// showing the chosen colour; one click makes the background a solid fill of that colour.
#pragma once

#include "CTxPropertyPage.h"

#include "platform/WinTypes.h"

class CBackGroundColorPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 516; // dialog id (its help page)
    static constexpr int kCell = 16;
    static constexpr int kLeft = 10;

    explicit CBackGroundColorPage(QWidget* parent = nullptr);

    COLORREF CurrentColor() const { return m_color; }
    // The grid rectangle (cells of kCell pixels, palette row by row).
    QRect GridRect() const;
    // The palette cell at a point of the page, -1 outside the grid.
    int CellAt(const QPoint& pt) const;
    // The first cell holding the current colour (-1 none).
    int MarkedCell() const;
    // Picks a cell as a click does: solid fill of its colour, applied.
    void PickCell(int cell);
    // Text colour of the caption on a colour: white on dark colours.
    static bool IsDark(COLORREF color);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    COLORREF m_color = 0xFFFFFF;
};
