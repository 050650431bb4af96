/*
 * Draws a word or a hatch sample for a packed fill value; the item delegate and PaintStyleCombo
 * both get the same DrawItem, so list and box agree.
 */
#include "CPaintStyleComboBox.h"

#include "StyleComboSupport.h"

#include <QPainter>

CPaintStyleComboBox::CPaintStyleComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new StyleItemDelegate(&CPaintStyleComboBox::DrawItem, kItemHeight, this));
}

void CPaintStyleComboBox::DrawItem(QPainter& p, const QRect& r, int value, bool selected,
                                   const QPalette& pal)
{
    const QColor ink = FillStyleItem(p, r, selected, pal);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    // For example 0x20003 splits into kind 2 and hatch 3, the falling pattern. The low half
    // matters for kind 2 alone; a hatch above 5 draws just the background.
    const int kind = value >> 16;
    const int hatch = value & 0xFFFF;
    p.save();
    p.setClipRect(inner);
    p.setPen(ink);
    if (kind == 0 || kind == 1 || kind == 3) {
        const char* word = kind == 0 ? "透明" : kind == 1 ? "ベタ" : "グラデーション";
        p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(word));
    } else if (kind == 2 && hatch <= 5) {
        // The order is the hatch index stored in the item data.
        static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                  Qt::BDiagPattern, Qt::FDiagPattern,
                                                  Qt::CrossPattern, Qt::DiagCrossPattern};
        p.fillRect(inner, QBrush(ink, kHatches[hatch]));
    }
    p.restore();
}

void CPaintStyleComboBox::paintEvent(QPaintEvent*)
{
    PaintStyleCombo(this, &CPaintStyleComboBox::DrawItem);
}
