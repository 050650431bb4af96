/*
 * Shows the library figures in a scrolling grid and keeps track of the selected one. Painting and
 * hit testing share one mapping, entry = (m_first + row) * kColumns + column, and must change
 * together. The selection is an entry index and not a cell, so it stays on its figure while the
 * grid scrolls. SetEntries resets both the scroll position and the selection.
 */
#include "CFigPartsPopup.h"

#include "platform/MessageBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>

CFigPartsPopup::CFigPartsPopup(QWidget* parent) : QWidget(parent)
{
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("partsScroll"));
    m_bar->setSingleStep(1);
    m_bar->setPageStep(2);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int row) { ScrollTo(row); });
    // Needs m_bar to exist, because it places the scroll bar.
    FitWidth(200);
}

bool CFigPartsPopup::LoadLibrary(const QString& path)
{
    std::vector<CFigPartsLibrary::Entry> entries;
    const bool ok = CFigPartsLibrary::Read(path, entries);
    if (!ok)
        ShowMessageBox(QStringLiteral("図形部品ファイルを読み込めません！"), MB_OK);
    // Runs after a failure as well: Read has cleared the list, so any earlier figures disappear
    // from the grid.
    SetEntries(std::move(entries));
    return ok;
}

void CFigPartsPopup::SetEntries(std::vector<CFigPartsLibrary::Entry> entries)
{
    m_entries = std::move(entries);
    m_selected = -1;
    m_first = 0;
    // Rounds up to whole rows: 18 entries give (18 + 3) / 4 = 5 rows, so with 4 visible the
    // greatest first row is 1.
    const int rows = (int(m_entries.size()) + kColumns - 1) / kColumns;
    m_greatest = std::max(0, rows - kRows);
    const QSignalBlocker b(m_bar);
    m_bar->setRange(0, m_greatest);
    m_bar->setValue(0);
    update();
}

void CFigPartsPopup::FitWidth(int width)
{
    const int bar = 16;
    // For a width of 220 the cell is (220 - 16 - 8) / 4 = 49 and the widget ends up 4 + 196 + 1 +
    // 16 = 217 wide, since the division drops the remainder. Cells do not go below 8 pixels.
    m_cell = std::max(8, (width - bar - 8) / kColumns);
    const int grid = kColumns * m_cell;
    m_bar->setGeometry(4 + grid + 1, 4, bar, kRows * m_cell);
    setFixedSize(4 + grid + 1 + bar, 4 + kRows * m_cell + 4);
}

void CFigPartsPopup::ScrollTo(int row)
{
    row = std::clamp(row, 0, m_greatest);
    if (row == m_first)
        return;
    m_first = row;
    // The bar's valueChanged calls this method, so its signal is blocked while the bar is brought
    // into line.
    const QSignalBlocker b(m_bar);
    m_bar->setValue(row);
    update();
}

// The pointer refers into m_entries and does not outlive the next SetEntries.
const CFigPartsLibrary::Entry* CFigPartsPopup::Selected() const
{
    return m_selected >= 0 && m_selected < int(m_entries.size()) ? &m_entries[size_t(m_selected)]
                                                                 : nullptr;
}

// With 18 entries and m_first 1, row 3 starts at entry 16 and holds 2; a row past the end gives a
// negative difference, clamped to 0.
int CFigPartsPopup::EntriesInRow(int j) const
{
    const int first = (m_first + j) * kColumns;
    return std::clamp(int(m_entries.size()) - first, 0, kColumns);
}

void CFigPartsPopup::ClickAt(const QPoint& pt)
{
    const QRect grid(4, 4, kColumns * m_cell, kRows * m_cell);
    if (!grid.contains(pt))
        return;
    // With 49-pixel cells and m_first 1, a click at (60, 10) hits row 0, column 1, which is entry
    // (0 + 1) * 4 + 1 = 5. A click on a cell without an entry keeps the old selection.
    const int i = ((pt.y() - 4) / m_cell + m_first) * kColumns + (pt.x() - 4) / m_cell;
    if (i < int(m_entries.size())) {
        m_selected = i;
        update();
    }
}

void CFigPartsPopup::ClearSelection()
{
    m_selected = -1;
    update();
}

void CFigPartsPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClickAt(event->position().toPoint());
}

void CFigPartsPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int j = 0; j < kRows; ++j)
        for (int k = 0; k < kColumns; ++k) {
            const int i = (m_first + j) * kColumns + k;
            if (i >= int(m_entries.size()))
                continue;
            const QRect cell(4 + k * m_cell, 4 + j * m_cell, m_cell, m_cell);
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            // The half-pixel inset centres the one-pixel frame on whole pixels, which keeps it
            // sharp under antialiasing.
            p.drawRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5));
            const QRect white = cell.adjusted(1, 1, -1, -1);
            p.fillRect(white, Qt::white);
            const QRectF box = QRectF(white).adjusted(3, 3, -3, -3);
            const auto& e = m_entries[size_t(i)];
            // Scales the 256-unit figure box to the cell: with a 49-pixel cell the box is 41 wide,
            // so x = 128 lands 20.5 pixels from its left edge.
            auto map = [&](const POINT& pt) {
                return QPointF(box.left() + pt.x * box.width() / 256.0,
                               box.top() + pt.y * box.height() / 256.0);
            };
            QPainterPath path;
            if (!e.points.empty())
                path.moveTo(map(e.points[0]));
            if (e.type == 1) {
                // Each step takes two control points and an end point: 7 points give segments
                // starting at n = 1 and n = 4. An incomplete trailing group is not drawn.
                for (size_t n = 1; n + 2 < e.points.size(); n += 3)
                    path.cubicTo(map(e.points[n]), map(e.points[n + 1]), map(e.points[n + 2]));
            } else {
                for (size_t n = 1; n < e.points.size(); ++n)
                    path.lineTo(map(e.points[n]));
                if (e.closed)
                    path.closeSubpath();
            }
            p.setPen(QPen(Qt::black, 0));
            p.drawPath(path);
            if (i == m_selected) {
                // The brush is still NoBrush, so this frame, drawn last, leaves the figure inside
                // it visible.
                p.setPen(QPen(Qt::blue, 3));
                p.drawRect(QRectF(white).adjusted(2.5, 2.5, -2.5, -2.5));
            }
        }
}
