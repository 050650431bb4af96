/*
 * Keeps 18 rectangles in content coordinates and lays out, scrolls, draws and hit-tests the styles
 * through that one table. Layout fills the table and the row pitch, then calls SetupScroll, which
 * turns the selection into an offset. Painting subtracts the offset and ClickAt adds it back. The
 * gradient is shared with the page: a click writes the style into it before styleChosen is
 * emitted.
 */
#include "CGradientStyleGrid.h"

#include "GradientStyles.h"

#include "platform/WinGdi.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int kBarWidth = 14;
}

CGradientStyleGrid::CGradientStyleGrid(QWidget* parent) : QWidget(parent)
{
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("styleScroll"));
    // The view moves by whole rows: with a pitch of 50, bar positions 0 to 49 give offset 0 and
    // position 50 gives offset 50. The pitch test avoids a division by zero before the first
    // layout.
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int pos) {
        if (m_pitch <= 0)
            return;
        const int row = pos / m_pitch;
        const int offset = std::min(row * m_pitch, std::max(0, m_content - GridArea().height()));
        if (offset != m_offset) {
            m_offset = offset;
            update();
        }
    });
}

QRect CGradientStyleGrid::GridArea() const
{
    return QRect(0, 0, width() - kBarWidth, height()).adjusted(1, 1, -1, -1);
}

void CGradientStyleGrid::ArtLayout(int w, int h, QRect cells[18], int* content)
{
    // With w = 310 and h = 110 the unit is 10, cells are 40 wide, the gaps are 10, the tops are
    // 10, 60 and 110, and the content is 160 high.
    const int u = h / 11;
    const int s = 4 * u;
    const int t = 16 * u;
    const int g = (w - 6 * s) / 7;
    const int v = (t - 3 * s) / 4;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            const int left = MulDiv(w - g, c, 6) + g;
            const int top = MulDiv(t - v, r, 3) + v;
            cells[r * 6 + c] = QRect(QPoint(left, top), QPoint(left + s - 1, top + s - 1));
        }
    *content = t;
}

void CGradientStyleGrid::TextLayout(int w, int, QRect cells[18], int* content)
{
    // Six cells of 4 units and five gaps of 1 lie between the side margins; the left margin is a
    // fixed 4 pixels. The height plays no part.
    const double u = w / 31.0;
    const int s = int(4 * u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            const int left = int(5 * c * u + 4);
            const int top = int(5 * r * u + 4);
            cells[r * 6 + c] = QRect(QPoint(left, top), QPoint(left + s - 1, top + s - 1));
        }
    *content = int(16 * u);
}

void CGradientStyleGrid::Layout()
{
    const QRect r = GridArea();
    if (m_textLayout)
        TextLayout(r.width(), r.height(), m_cells, &m_content);
    else
        ArtLayout(r.width(), r.height(), m_cells, &m_content);
    m_pitch = m_cells[6].top() - m_cells[0].top();
    m_bar->setGeometry(width() - kBarWidth, 0, kBarWidth, height());
    SetupScroll();
}

void CGradientStyleGrid::resizeEvent(QResizeEvent*)
{
    Layout();
}

// Changes the selection without scrolling; SetupScroll brings its row into view.
void CGradientStyleGrid::FindCurrentCell()
{
    if (m_g) {
        const int cell = gradstyles::FindCell(*m_g);
        if (cell >= 0)
            m_selected = cell;
    }
    update();
}

void CGradientStyleGrid::SetupScroll()
{
    const int visible = GridArea().height();
    const int limit = std::max(0, m_content - visible);
    m_offset = 0;
    if (m_selected >= 0 && m_pitch > 0) {
        m_offset = (m_selected / 6) * m_pitch;
        // Going back by whole rows keeps the offset on a row boundary: with pitch 50 and limit 50,
        // cell 14 starts at 100 and ends at 50.
        while (m_offset > limit)
            m_offset -= m_pitch;
        m_offset = std::max(0, m_offset);
    }
    // Blocked so that the valueChanged handler does not run while the bar is being set up.
    const QSignalBlocker b(m_bar);
    m_bar->setRange(0, limit);
    m_bar->setPageStep(visible);
    m_bar->setSingleStep(std::max(1, m_pitch));
    m_bar->setValue(m_offset);
    update();
}

bool CGradientStyleGrid::ClickAt(const QPoint& pt)
{
    const QRect r = GridArea();
    if (!m_g || !r.contains(pt))
        return false;
    const QPoint q(pt.x() - r.left(), pt.y() - r.top() + m_offset);
    for (int i = 0; i < gradstyles::kCells; ++i)
        if (m_cells[i].contains(q)) {
            m_selected = i;
            gradstyles::ApplyCell(*m_g, i);
            update();
            emit styleChosen();
            return true;
        }
    return false;
}

void CGradientStyleGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

void CGradientStyleGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = GridArea();
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    p.setClipRect(r);
    p.fillRect(r, Qt::white);
    if (!m_g)
        return;
    for (int i = 0; i < gradstyles::kCells; ++i) {
        const QRect c = m_cells[i].translated(r.left(), r.top() - m_offset);
        if (!c.intersects(r))
            continue;
        PaintStyle cell = *m_g;
        gradstyles::ApplyCell(cell, i);
        gradstyles::DrawGradient(p, c, cell, 42, true);
    }
    if (m_selected < 0)
        return;
    p.setBrush(Qt::NoBrush);
    // A second pass puts the frames over the finished cells. They lie outside their cells, hence
    // the margin of 2 in the visibility test.
    for (int i = 0; i < gradstyles::kGridCells; ++i) {
        const QRect c = m_cells[i].translated(r.left(), r.top() - m_offset);
        if (!c.adjusted(-2, -2, 2, 2).intersects(r) || i >= gradstyles::kCells)
            continue;
        p.setPen(QPen(i == m_selected ? Qt::black : Qt::white, 2));
        p.drawRect(QRectF(c).adjusted(-1.5, -1.5, 1.5, 1.5));
    }
}
