/*
 * Paints a square grid of palette colours and ends the dialog when the mouse is released, keeping
 * the picked colour in m_color. The caller's screen rectangle is captured at construction and used
 * for placement when the popup is shown. Painting and hit testing both start from GridRect, so a
 * cell is picked exactly where it is drawn.
 */
#include "CColorPopup.h"

#include "Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

CColorPopup::CColorPopup(QWidget* caller, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    if (caller)
        m_caller = QRect(caller->mapToGlobal(QPoint(0, 0)), caller->size());
    setFixedSize(kSize, kSize);
    SetPalette(CurrentPalette());
}

void CColorPopup::SetPalette(std::vector<COLORREF> palette)
{
    m_palette = std::move(palette);
    // Longer lists are cut too: painting and ReleaseAt index all 144 cells without checking the
    // size.
    m_palette.resize(size_t(kColumns * kRows), RGB(255, 255, 255));
    update();
}

QRect CColorPopup::Placement(const QRect& caller, const QSize& screen)
{
    int left = caller.left();
    int top = caller.top() + caller.height();
    // Flips above the caller when there is no room below: a button at top 600, height 20, on a 768
    // high screen gives 620 + 202 = 822, so top becomes 600 - 202 = 398.
    if (top + kSize > screen.height())
        top = caller.top() - kSize;
    if (left + kSize > screen.width())
        left = caller.left() + caller.width() - kSize;
    return QRect(left, top, kSize, kSize);
}

int CColorPopup::CellAt(const QPoint& point)
{
    const QRect grid = GridRect();
    if (!grid.contains(point))
        return -1;
    // Row times 12 plus column: point (40, 25) is 36 and 21 into the grid, so column 2, row 1,
    // cell 14.
    return (point.y() - grid.top()) / kCell * kColumns + (point.x() - grid.left()) / kCell;
}

int CColorPopup::MarkedCell(const std::vector<COLORREF>& palette, COLORREF color)
{
    // Only the palette side is masked to 24 bits, so a colour with high bits set finds nothing.
    for (size_t i = 0; i < palette.size(); ++i)
        if ((palette[i] & 0xFFFFFF) == color)
            return int(i);
    return -1;
}

void CColorPopup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QScreen* s = screen();
    const QSize screenSize = s ? s->geometry().size() : QSize(1024, 768);
    setGeometry(Placement(m_caller, screenSize));
}

void CColorPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect grid = GridRect();
    p.fillRect(grid, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(grid.adjusted(-1, -1, 0, 0));
    const int marked = MarkedCell(m_palette, m_color);
    auto frame = [&p](const QRect& r, const QColor& c) {
        p.setPen(c);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    for (int i = 0; i < kColumns * kRows; ++i) {
        QRect cell(grid.left() + kCell * (i % kColumns), grid.top() + kCell * (i / kColumns), kCell,
                   kCell);
        const COLORREF c = m_palette[size_t(i)];
        frame(cell, QColor(208, 208, 208));
        cell.adjust(1, 1, -1, -1);
        // The marked cell loses two more pixels a side to its white and black frames: its fill is
        // 10 pixels wide instead of 14.
        if (i == marked) {
            frame(cell, Qt::white);
            cell.adjust(1, 1, -1, -1);
            frame(cell, Qt::black);
            cell.adjust(1, 1, -1, -1);
        }
        p.fillRect(cell, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
}

void CColorPopup::ReleaseAt(const QPoint& point, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        const int cell = CellAt(point);
        if (cell >= 0) {
            m_color = m_palette[size_t(cell)] & 0xFFFFFF;
            accept();
            return;
        }
    }
    reject();
}

void CColorPopup::mouseReleaseEvent(QMouseEvent* event)
{
    ReleaseAt(event->position().toPoint(), event->button());
}
