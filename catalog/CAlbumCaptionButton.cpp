/*
 * Draws one album item as a button: a ground showing focus, mark and pressed state, then the
 * fitted thumbnail, then the shortened file name. SetItem and SetMarked only store state and ask
 * for a repaint; paintEvent reads the item afresh, so the item must outlive its stay in the
 * button.
 */
#include "CAlbumCaptionButton.h"

#include "CAlbumObj.h"

#include "platform/Cp932.h"
#include "platform/FaceNames.h"

#include <QPainter>
#include <algorithm>

CAlbumCaptionButton::CAlbumCaptionButton(QWidget* parent) : QAbstractButton(parent)
{
    // A click leaves the keyboard focus alone, so the surrounding grid can hold it.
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

QString CAlbumCaptionButton::Caption(const QString& path, int innerWidth)
{
    // Without a separator both searches give -1, and the whole text is the name.
    const QString name = path.mid(
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    // Counts 6 pixels per CP932 byte. A width of 71 allows 11 bytes, of which 8 remain beside the
    // dots: "landscape01.jpg" becomes "landscap...".
    const int limit = innerWidth / 6;
    if (int(cp932::FromQString(name).size()) <= limit)
        return name;
    const int keep = std::max(0, limit - 3);
    QString out;
    int used = 0;
    // Walks whole code points, so neither a surrogate pair nor a two-byte character is split; a
    // character that would pass the limit ends the loop.
    for (const char32_t c : name.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const int n = int(cp932::FromQString(one).size());
        if (used + n > keep)
            break;
        out += one;
        used += n;
    }
    return out + QStringLiteral("...");
}

void CAlbumCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor light = palette().color(QPalette::Light);
    QRect r = rect();
    p.fillRect(r, hasFocus() ? QColor(Qt::black) : light);
    r.adjust(2, 2, -2, -2);
    p.fillRect(r, m_bMarked ? QColor(0, 255, 255) : light);
    // Painted after the mark, so the pressed colour wins over cyan.
    if (isDown())
        p.fillRect(r, QColor(0, 192, 192));
    const QRect inner = r.adjusted(4, 4, -4, -4);
    if (!m_pItem)
        return;
    // The thumbnail fitted (small ones enlarged) above a 16-pixel caption line.
    const int bw = inner.width(), bh = inner.height() - 16;
    const int w = m_pItem->GetWidth(), h = m_pItem->GetHeight();
    if (m_pItem->HasThumbnail() && w > 0 && h > 0 && bw > 0 && bh > 0) {
        // The larger ratio makes both sides fit. A 160 by 120 thumbnail in a 71 by 52 box gives
        // 2.31, hence 69 by 52, centred.
        const double ratio = std::max(double(w) / bw, double(h) / bh);
        const int dw = int(w / ratio + 0.5), dh = int(h / ratio + 0.5);
        m_pItem->Draw(p, QRect(inner.left() + (bw - dw) / 2, inner.top() + (bh - dh) / 2, dw, dh));
    }
    QFont font(MapFaceName(QStringLiteral("ＭＳ ゴシック")));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
               Caption(m_pItem->m_strName, inner.width()));
}
