/*
 * Draws line samples with one static function, DrawItem, which is handed both to the item delegate
 * for the list and to PaintStyleCombo for the box itself, so both look alike.
 */
#include "CLineStyleComboBox.h"

#include "StyleComboSupport.h"

#include <QPainter>

CLineStyleComboBox::CLineStyleComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new StyleItemDelegate(&CLineStyleComboBox::DrawItem, kItemHeight, this));
}

void CLineStyleComboBox::DrawItem(QPainter& p, const QRect& r, int value, bool selected,
                                  const QPalette& pal)
{
    const QColor ink = FillStyleItem(p, r, selected, pal);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    p.save();
    if (value == 0) {
        p.setPen(ink);
        p.setClipRect(inner);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("透明"));
    } else if (value >= 1 && value <= 5) {
        // Indexed by value - 1, so value 3 gives DashLine; the order must follow the line kinds.
        // Values outside 0 to 5 leave just the background.
        static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine};
        QPen pen(ink, 1, kStyles[value - 1]);
        pen.setCosmetic(true);
        p.setPen(pen);
        const int y = inner.top() + inner.height() / 2;
        p.drawLine(inner.left(), y, inner.right(), y);
    }
    p.restore();
}

void CLineStyleComboBox::paintEvent(QPaintEvent*)
{
    PaintStyleCombo(this, &CLineStyleComboBox::DrawItem);
}
