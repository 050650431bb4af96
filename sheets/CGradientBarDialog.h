// The colour-stop bar of the gradient detail dialog: the stops as markers over a plain gradient
// bar. A press on the bar adds a stop (its colour interpolated) or picks one to drag; a release
// onto another stop's position undoes the move; a double click or "削除" deletes the selected
// stop; "均等" spaces the stops evenly; the colour button recolours the selected stop or end.
// After each change of a stop it emits changed().
#pragma once

#include "graphics/PaintStyle.h"

#include <QRect>
#include <QWidget>
#include <vector>

class CColorButton;
class QPushButton;

class CGradientBarDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxInner = 6;

    explicit CGradientBarDialog(QWidget* parent = nullptr);

    // Takes the gradient and its inner stops; selects the start.
    void SetGradient(const PaintStyle& g);
    // The stops back into the bar's gradient and into out: inner stops in list order, then 100
    // with the last colour.
    void GetStops(PaintStyle& out);

    // Marker strip, bar and the areas the mouse works in (widget coordinates).
    QRect Strip() const { return m_strip; }
    QRect Bar() const { return m_bar; }
    QRect PositionArea() const { return m_strip.united(m_bar); }
    // Inner-stop position for a mouse x: 1..99.
    int PositionFromX(int x) const;
    // Marker centre of a position.
    int MarkerX(int q) const;
    // Colour a new stop at q takes.
    COLORREF InterpolatedColor(int q) const;

    // Mouse handling, also driven by tests: a press, a move while dragging, a release, a double
    // click at a point.
    void Press(const QPoint& pt);
    void Move(const QPoint& pt);
    void Release();
    void DoubleClick(const QPoint& pt);
    void DeleteSelected();
    void SpaceEvenly();
    // The colour button's choice for the selected stop or end.
    void SetSelectedColor(COLORREF color);

    int InnerCount() const { return int(m_pos.size()); }
    int InnerPosition(int i) const { return m_pos[size_t(i)]; }
    COLORREF InnerColor(int i) const { return m_color[size_t(i)]; }
    int SelectedStop() const { return m_selected; }
    int SelectedEnd() const { return m_end; }
    int DraggedStop() const { return m_dragged; }
    CColorButton* ColorButton() const { return m_colorButton; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* EvenButton() const { return m_even; }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect HitRect(int q) const;
    void SelectStart();
    void UpdateButtons();
    void ShowColor();
    void EndDrag();
    PaintStyle PlainGradient() const;

    PaintStyle m_g;
    std::vector<int> m_pos;
    std::vector<COLORREF> m_color;
    int m_dragged = -1;
    int m_savedPos = -1;
    COLORREF m_savedColor = 0;
    int m_selected = -1;
    int m_end = 0; // 0 none, 1 start, 2 end
    QRect m_strip;
    QRect m_bar;
    CColorButton* m_colorButton = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_even = nullptr;
};
