/*
 * Shows the palette as a grid and turns a click into a solid background fill. The constructor
 * registers one field with the base page: functions that read the colour from a part, write it to
 * a part, show it and return the shown one. A left-button release goes through CellAt to PickCell,
 * which stores the colour, names the fill kind to the sheet and reports the change. Painting and
 * hit testing both take their layout from GridRect, so they agree on where a cell lies.
 */
#include "CBackGroundColorPage.h"

#include "CBackGroundSheet.h"
#include "Palette.h"

#include "model/CTxBackGround.h"
#include "platform/DialogHelp.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kCaptionTop = 8;
constexpr int kCaptionHeight = 22;

// A COLORREF holds red in its lowest byte: 0x0000FF is pure red.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CBackGroundColorPage::CBackGroundColorPage(QWidget* parent)
    : CTxPropertyPage(QStringLiteral("単色"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("backgroundColorPage"));
    const QRect grid = GridRect();
    setMinimumSize(grid.right() + 1 + kLeft, grid.bottom() + 1 + kLeft);
    // A part that is no background gives an invalid value, which the showing function turns into
    // white. The writing function sets the colour alone; the fill kind comes from the sheet.
    AddField({[](CTxParts* p) -> QVariant {
                  auto* bg = dynamic_cast<CTxBackGround*>(p);
                  return bg ? QVariant(uint(bg->GetPaintStyle().color)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (auto* bg = dynamic_cast<CTxBackGround*>(p))
                      bg->GetPaintStyle().color = COLORREF(v.toUInt());
              },
              [this](const QVariant& v) {
                  m_color = v.isValid() ? COLORREF(v.toUInt()) : 0xFFFFFF;
                  update();
              },
              [this] { return QVariant(uint(m_color)); }, QVariant(uint(0xFFFFFF))});
}

QRect CBackGroundColorPage::GridRect() const
{
    int cols = 0, rows = 0;
    GetPalette(cols, rows);
    return QRect(kLeft, kCaptionTop + kCaptionHeight + 10, kCell * cols, kCell * rows);
}

int CBackGroundColorPage::CellAt(const QPoint& pt) const
{
    const QRect grid = GridRect();
    if (!grid.contains(pt))
        return -1;
    int cols = 0, rows = 0;
    GetPalette(cols, rows);
    // With 8 columns, a point 35 pixels right and 20 down from the grid's corner lies in row 1,
    // column 2, which is cell 10. The result can lie past the end of a palette that does not fill
    // the grid, so PickCell checks it.
    return ((pt.y() - grid.top()) / kCell) * cols + (pt.x() - grid.left()) / kCell;
}

int CBackGroundColorPage::MarkedCell() const
{
    // If the palette holds a colour twice, the first cell is marked even when the later one was
    // clicked.
    const std::vector<COLORREF>& palette = CurrentPalette();
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == m_color)
            return int(i);
    return -1;
}

bool CBackGroundColorPage::IsDark(COLORREF c)
{
    const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
    // Pure red is dark because green and blue add up to 0. Pure green is not: red and blue are
    // below 200, but green is not below 160.
    return g + b < 200 || (r + b < 200 && g < 160) || r + g < 200;
}

void CBackGroundColorPage::PickCell(int cell)
{
    const std::vector<COLORREF>& palette = CurrentPalette();
    if (cell < 0 || size_t(cell) >= palette.size())
        return;
    m_color = palette[size_t(cell)];
    update();
    // Must come before ControlChanged: the sheet uses up the pending kind when it applies the
    // change.
    if (auto* sheet = qobject_cast<CBackGroundSheet*>(Owner()))
        sheet->SetPendingFillKind(1);
    ControlChanged(0);
}

void CBackGroundColorPage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PickCell(CellAt(event->position().toPoint()));
}

void CBackGroundColorPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect grid = GridRect();
    const QRect caption(grid.left(), kCaptionTop, grid.width(), kCaptionHeight);
    p.fillRect(caption, ToQColor(m_color));
    p.setPen(IsDark(m_color) ? Qt::white : Qt::black);
    p.drawText(caption, Qt::AlignCenter, QStringLiteral("選択中の色"));
    p.fillRect(grid, Qt::white);
    p.setPen(Qt::black);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so this frame
    // lies just outside the grid on all four sides.
    p.drawRect(grid.adjusted(-1, -1, 0, 0));
    int cols = 0, rows = 0;
    GetPalette(cols, rows);
    const std::vector<COLORREF>& palette = CurrentPalette();
    const int marked = MarkedCell();
    for (int i = 0; i < int(palette.size()) && i < cols * rows; ++i) {
        QRect cell(grid.left() + (i % cols) * kCell, grid.top() + (i / cols) * kCell, kCell, kCell);
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        cell.adjust(1, 1, -1, -1);
        // The marked cell gets a white and a black ring inside the grey one, which leaves 10 of
        // its 16 pixels for the colour instead of 14.
        if (i == marked) {
            p.setPen(Qt::white);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            cell.adjust(1, 1, -1, -1);
            p.setPen(Qt::black);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            cell.adjust(1, 1, -1, -1);
        }
        p.fillRect(cell, ToQColor(palette[size_t(i)]));
    }
}
