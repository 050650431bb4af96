// What the line-style and paint-style combos share: a delegate drawing each list item through a
// function of the item's data value, and the painting of the closed combo.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>

using StyleItemDrawer =
    std::function<void(QPainter&, const QRect&, int value, bool selected, const QPalette&)>;

class StyleItemDelegate : public QStyledItemDelegate {
public:
    StyleItemDelegate(StyleItemDrawer draw, int height, QObject* parent)
        : QStyledItemDelegate(parent), m_draw(std::move(draw)), m_height(height)
    { }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(40, m_height);
    }

private:
    StyleItemDrawer m_draw;
    int m_height;
};

// Paints the closed combo: its frame and arrow, and the current item drawn by draw.
void PaintStyleCombo(QComboBox* combo, const StyleItemDrawer& draw);
// The item's text colour and background filled (selected: highlight colours).
QColor FillStyleItem(QPainter& p, const QRect& r, bool selected, const QPalette& pal);
