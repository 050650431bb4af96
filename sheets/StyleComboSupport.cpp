/*
 * Draws combo items through a caller's function, both in the open list and in the closed box. Both
 * paths pass the item's Qt::UserRole value, which currentData reads by default, so they show the
 * same picture.
 */
#include "StyleComboSupport.h"

#include <QPainter>
#include <QStyle>
#include <QStylePainter>

void StyleItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // The base class is not called, so the drawer has to paint the background as well, for
    // instance with FillStyleItem.
    m_draw(*p, option.rect, index.data(Qt::UserRole).toInt(), selected, option.palette);
}

QColor FillStyleItem(QPainter& p, const QRect& r, bool selected, const QPalette& pal)
{
    p.fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    return selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
}

void PaintStyleCombo(QComboBox* combo, const StyleItemDrawer& draw)
{
    QStylePainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    // Without a current item the field stays empty.
    if (combo->currentIndex() >= 0)
        draw(painter, field, combo->currentData().toInt(), false, combo->palette());
}
