// The grid of gradient styles on a gradient page: 3 rows of 6 cells (16 styles), scrolled by
// rows, each cell drawn with the page's stops. A click gives the page's gradient the cell's
// style; the cell matching the page's gradient is framed black, the others white.
#pragma once

#include "graphics/PaintStyle.h"

#include <QRect>
#include <QWidget>

class QScrollBar;

class CGradientStyleGrid : public QWidget {
    Q_OBJECT
public:
    explicit CGradientStyleGrid(QWidget* parent = nullptr);

    // The page's gradient being edited (not owned).
    void SetGradient(PaintStyle* g)
    {
        m_g = g;
        update();
    }
    // Cell rectangles for a grid area of w x h (the colour page rule: unit = h / 11), relative
    // to the area's top-left corner; *content gets the content height.
    static void ArtLayout(int w, int h, QRect cells[18], int* content);
    // The same for the text colour page (unit = w / 31).
    static void TextLayout(int w, int h, QRect cells[18], int* content);
    // Lays the cells out with the text colour page's rule from now on.
    void UseTextLayout()
    {
        m_textLayout = true;
        Layout();
    }

    // Cells from the current size.
    void Layout();
    // Selects the cell of the page's gradient (the selection stays when none matches).
    void FindCurrentCell();
    void ClearSelection()
    {
        m_selected = -1;
        update();
    }
    int SelectedCell() const { return m_selected; }
    // Scroll bar for the selected row.
    void SetupScroll();
    int Offset() const { return m_offset; }
    int RowPitch() const { return m_pitch; }
    QRect Cell(int i) const { return m_cells[i]; }
    QRect GridArea() const;
    // A click at a point of the widget; true when it chose a cell.
    bool ClickAt(const QPoint& pt);

signals:
    void styleChosen();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    PaintStyle* m_g = nullptr;
    QScrollBar* m_bar = nullptr;
    QRect m_cells[18];
    int m_content = 0;
    int m_pitch = 0;
    int m_offset = 0;
    int m_selected = -1;
    bool m_textLayout = false;
};
