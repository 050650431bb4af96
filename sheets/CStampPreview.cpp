/*
 * Draws the seal with the stamp part's own layout and drawing code, using a temporary part filled
 * from the sheet's record. Render fits the stamp's box into a centred square, and paintEvent shows
 * the resulting image inside the frame.
 */
#include "CStampPreview.h"

#include "CStampDialog.h"
#include "CStampSheet.h"

#include "platform/CDC.h"
#include "text/CTxStampParts.h"

#include <QPainter>
#include <cmath>

CStampPreview::CStampPreview(CStampDialog* page, QWidget* parent) : QFrame(parent), m_page(page)
{
    setObjectName(QStringLiteral("stampPreview"));
    setFrameShape(QFrame::Box);
}

QImage CStampPreview::Render(int w, int h) const
{
    // Leaves one pixel for the frame on each side and never falls below 1 x 1.
    QImage image(std::max(w - 2, 1), std::max(h - 2, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    const CStampSheet* sheet = m_page->Sheet();
    const StampRecord& record = sheet->Record();
    if (record.length == 0)
        return image;
    // The square inside a margin of 5.
    int sw = image.width() - 10, sh = image.height() - 10;
    int x = 5, y = 5;
    if (sw > sh) {
        x += int(std::lround((sw - sh) / 2.0));
        sw = sh;
    } else {
        y += int(std::lround((sh - sw) / 2.0));
        sh = sw;
    }
    const double side = sw;
    if (side <= 0)
        return image;
    const DPoint box = sheet->BoxSize();
    double bw = side, bh = side;
    // Keeps the box's proportions: at side 98, a 200 x 100 box becomes 98 x 49. An empty box stays
    // square.
    if (box.x > 0 && box.y > 0) {
        if (box.x >= box.y)
            bh = side * box.y / box.x;
        else
            bw = side * box.x / box.y;
    }

    CDC dc;
    dc.AttachImage(&image);
    CTxStampParts stamp;
    stamp.Record() = record;
    stamp.SetRect(DRect{0, 0, bw, bh});
    stamp.SetTextBoxSize(DPoint{bw, bh});
    const DPoint size{bw, bh};
    if (m_page->IsExisting() && box.y > 0) {
        // Scales the type with the box: size 140 in a box 100 high, drawn 49 high, becomes 69.
        // Only the temporary part's record changes.
        stamp.Record().size = WORD(std::clamp(std::lround(record.size * bh / box.y), 10L, 9990L));
        stamp.Relayout(&dc, &size, 0);
    } else {
        stamp.Relayout(&dc, &size, 1);
    }
    const double left = x + (side - bw) / 2, top = y + (side - bh) / 2;
    stamp.SetRect(DRect{left, top, left + bw, top + bh});
    stamp.Draw(&dc, nullptr);
    return image;
}

void CStampPreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawImage(1, 1, Render(width(), height()));
}
