// The colour popup: a 12 x 12 grid of the palette's colours opened under a colour button. A left
// click on a cell picks its colour (accepted); a click anywhere else or a right click cancels.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <vector>

class CColorPopup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCell = 16;
    static constexpr int kMargin = 4;
    static constexpr int kColumns = 12;
    static constexpr int kRows = 12;
    static constexpr int kSize = kColumns * kCell + 2 * kMargin + 2; // 202

    // caller: the button that opens the popup (its screen rectangle places the popup).
    CColorPopup(QWidget* caller, QWidget* parent = nullptr);

    void SetColor(COLORREF color) { m_color = color; }
    COLORREF Color() const { return m_color; }
    // The colours offered (the current palette unless set); padded with white to 144.
    void SetPalette(std::vector<COLORREF> palette);

    // Where the popup goes for a caller button at callerRect on a screen of the given size.
    static QRect Placement(const QRect& callerRect, const QSize& screen);
    // The cell under a client point, -1 outside the grid (right and bottom edges excluded).
    static int CellAt(const QPoint& point);
    // The first cell showing colour, -1 when none does.
    static int MarkedCell(const std::vector<COLORREF>& palette, COLORREF color);
    static QRect GridRect() { return QRect(kMargin, kMargin, kColumns * kCell, kRows * kCell); }

    // Ends the popup as a release of the button at point would.
    void ReleaseAt(const QPoint& point, Qt::MouseButton button);

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect m_caller;
    COLORREF m_color = 0;
    std::vector<COLORREF> m_palette;
};
