#include "CAlbumCaptionButton.h"

#include "CAlbumObj.h"

#include <QFileInfo>
#include <QPainter>

CAlbumCaptionButton::CAlbumCaptionButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void CAlbumCaptionButton::SetItem(const CAlbumObj* item, bool marked)
{
    m_pItem = item;
    m_bMarked = marked;
    setToolTip(item ? item->m_strName : QString());
    update();
}

void CAlbumCaptionButton::SetMarked(bool marked)
{
    if (m_bMarked != marked) {
        m_bMarked = marked;
        update();
    }
}

void CAlbumCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, palette().color(QPalette::Button));
    if (!m_pItem)
        return;
    const int captionHeight = fontMetrics().height() + 2;
    QRect box = all.adjusted(3, 3, -3, -3 - captionHeight);
    if (m_pItem->HasThumbnail() && m_pItem->GetWidth() > 0 && m_pItem->GetHeight() > 0 &&
        box.width() > 0 && box.height() > 0) {
        // Fit the thumbnail into the box, keeping its proportions.
        const double sx = double(box.width()) / m_pItem->GetWidth();
        const double sy = double(box.height()) / m_pItem->GetHeight();
        const double s = std::min(sx, sy);
        const int w = std::max(1, int(m_pItem->GetWidth() * s));
        const int h = std::max(1, int(m_pItem->GetHeight() * s));
        const QRect r(box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h);
        m_pItem->Draw(p, r);
    }
    // The file name under the picture, elided to the button's width.
    const QRect caption(all.left() + 2, all.bottom() - captionHeight, all.width() - 4,
                        captionHeight);
    const QString name = QFileInfo(QString(m_pItem->m_strName).replace('\\', '/')).fileName();
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(caption, Qt::AlignCenter,
               fontMetrics().elidedText(name, Qt::ElideMiddle, caption.width()));
    if (m_bMarked) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        p.drawRect(all.adjusted(1, 1, -2, -2));
    } else {
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(all.adjusted(0, 0, -1, -1));
    }
}
