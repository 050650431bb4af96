/*
 * Lays out, paints and scrolls a grid of picture thumbnails and turns mouse events into callbacks
 * for the owner. LayoutThumbnails derives columns, rows and scroll range from the widget size and
 * the item count; painting and hit testing then both compute cells from those numbers and from
 * m_nFirst, the index of the top left item. Scrolling goes by whole rows, with m_nFirst kept at
 * m_nScrollPos times m_nColumns. The item list is only borrowed, so the owner must keep it alive
 * and lay out again after changing it.
 */
#include "CThumbnailArea.h"

#include "platform/FaceNames.h"
#include "platform/WinGdi.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

CThumbnailArea::CThumbnailArea(QScrollBar* scroll, QWidget* parent)
    : QWidget(parent), m_pScroll(scroll)
{
    // Qt does not clear the background for such a widget, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
    if (m_pScroll) {
        m_pScroll->setOrientation(Qt::Vertical);
        // setValue does not emit actionTriggered, so SetPosition and LayoutThumbnails can move the
        // bar without re-entering OnScroll.
        connect(m_pScroll, &QScrollBar::actionTriggered, this,
                [this](int action) { OnScroll(action); });
    }
}

// Sets only the thumbnail size; the cell sizes stay as they were until LayoutThumbnails runs.
void CThumbnailArea::SetThumbSize(int size)
{
    m_nThumbWidth = m_nThumbHeight = size;
}

void CThumbnailArea::SetPreview(bool on, const QImage& image)
{
    m_bPreview = on;
    m_preview = on ? image : QImage();
    // The bar's visibility relies on the rows and columns of the last layout.
    if (m_pScroll)
        m_pScroll->setVisible(!on && m_nPageRows * m_nColumns < Count());
    update();
}

int CThumbnailArea::ScrollMaximum(int count, int columns, int pageRows, int fullRows)
{
    int maximum = 0;
    // Rounds the rows beyond the first page up: 10 items in 3 columns with 2 page rows leave 4
    // items, (10 + 3 - 6 - 1) / 3 = 2 rows.
    if (count >= pageRows * columns)
        maximum = (count + columns - pageRows * columns - 1) / columns;
    // A last row that is only partly visible needs one more step to come fully into view: with 2
    // page rows and 1 full row, the 2 above becomes 3.
    return maximum + pageRows - fullRows;
}

void CThumbnailArea::LayoutThumbnails()
{
    m_nCellWidth = m_nThumbWidth + 12;
    m_nCellHeight = m_nThumbHeight + 28;
    const QRect area = AreaRect();
    // At least one column, as the code below and ScrollIntoView divide by it.
    m_nColumns = std::max(1, (width() - 4) / m_nCellWidth);
    // A row counts for the page once at least half of it fits. With 120 pixel thumbnails a cell is
    // 148 high; an area of 374 gives (74 + 370) / 148 = 3 page rows, but 370 / 148 = 2 full rows.
    m_nPageRows = std::max(1, (m_nCellHeight / 2 + area.height() - 4) / m_nCellHeight);
    m_nFullRows = (area.height() - 4) / m_nCellHeight;
    m_nScrollMax = ScrollMaximum(Count(), m_nColumns, m_nPageRows, m_nFullRows);
    if (m_nScrollMax < 0)
        m_nScrollMax = 0;
    // A new layout puts the row of the selection at the top, or the first row without a selection;
    // the former scroll position is not kept.
    m_nScrollPos = m_nSelected < 0 ? 0 : m_nSelected / m_nColumns;
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_nScrollMax);
    m_nFirst = m_nColumns * m_nScrollPos;
    if (m_pScroll) {
        m_pScroll->setRange(0, m_nScrollMax);
        m_pScroll->setPageStep(m_nPageRows);
        m_pScroll->setValue(m_nScrollPos);
        m_pScroll->setVisible(!m_bPreview && m_nPageRows * m_nColumns < Count());
    }
    update();
}

int CThumbnailArea::HitTestThumbnail(const QPoint& p) const
{
    if (!rect().contains(p))
        return -1;
    const QRect area = AreaRect();
    const int dx = p.x() - area.left() - 4;
    const int dy = p.y() - area.top() - 4;
    if (dx < 0 || dy < 0)
        return -1;
    const int column = dx / m_nCellWidth;
    const int row = dy / m_nCellHeight;
    // Right of the last column the index would run on into the next row: with 5 columns, column 5
    // of row 0 would give item 5, the first of row 1.
    if (column >= m_nColumns)
        return -1;
    // The box is 16 pixels lower than its cell, which leaves the name strip out of the hit.
    const QRect box(area.left() + column * m_nCellWidth + 4, area.top() + 4 + row * m_nCellHeight,
                    m_nThumbWidth + 12, m_nThumbHeight + 12);
    const int index = m_nFirst + row * m_nColumns + column;
    if (index < Count() && box.contains(p))
        return index;
    return -1;
}

void CThumbnailArea::ScrollIntoView(int index)
{
    if (index < 0)
        return;
    // An item in the last page row counts as visible even if that row is partly cut off. Otherwise
    // its row goes to the top, as far as the scroll maximum allows.
    if (index < m_nFirst || index >= m_nFirst + m_nPageRows * m_nColumns) {
        m_nScrollPos = std::clamp(index / m_nColumns, 0, m_nScrollMax);
        if (m_pScroll)
            m_pScroll->setValue(m_nScrollPos);
        m_nFirst = m_nColumns * m_nScrollPos;
    }
}

// The common path for the bar and the wheel: out of range positions are clamped, and an unchanged
// one causes no repaint.
void CThumbnailArea::SetPosition(int pos)
{
    pos = std::clamp(pos, 0, m_nScrollMax);
    if (pos == m_nScrollPos)
        return;
    m_nScrollPos = pos;
    if (m_pScroll)
        m_pScroll->setValue(pos);
    m_nFirst = m_nColumns * pos;
    update();
}

void CThumbnailArea::OnScroll(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: SetPosition(m_nScrollPos - 1); break;
    case QAbstractSlider::SliderSingleStepAdd: SetPosition(m_nScrollPos + 1); break;
    case QAbstractSlider::SliderPageStepSub: SetPosition(m_nScrollPos - m_nPageRows); break;
    case QAbstractSlider::SliderPageStepAdd: SetPosition(m_nScrollPos + m_nPageRows); break;
    case QAbstractSlider::SliderToMinimum: SetPosition(0); break;
    case QAbstractSlider::SliderToMaximum: SetPosition(m_nScrollMax); break;
    // During this signal the bar's value is still the old one; sliderPosition already has the new
    // one. m_pScroll is set here, since the connection is made only with a bar.
    case QAbstractSlider::SliderMove: SetPosition(m_pScroll->sliderPosition()); break;
    default: break;
    }
}

QRect CThumbnailArea::FitRect(int w, int h, const QRect& box)
{
    if (w <= 0 || h <= 0)
        return QRect();
    // Tries the full box height first and falls back to the full width. 200 x 100 in a 120 x 120
    // box gives a width of 240, too wide, so it becomes 120 x 60, placed 30 pixels down.
    int fw = MulDiv(box.height(), w, h);
    int rw = fw, rh = box.height();
    if (fw > box.width()) {
        rw = box.width();
        rh = MulDiv(box.width(), h, w);
    }
    return QRect(box.left() + (box.width() - rw) / 2, box.top() + (box.height() - rh) / 2, rw, rh);
}

QString CThumbnailArea::StripName(const QString& path, int width)
{
    // Without a separator the result is -1, and mid(0) keeps the whole name.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(cut + 1);
    // Reckons 6 pixels per character: a width of 120 has room for 20, so a name of 21 characters
    // becomes its first 17 and three dots.
    const int room = width / 6;
    // Characters, not UTF-16 units: a character outside the basic plane is never split.
    const QList<uint> chars = name.toUcs4();
    if (chars.size() > room) {
        const int keep = std::max(0, room - 3);
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), keep) +
            QStringLiteral("...");
    }
    return name;
}

void CThumbnailArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = AreaRect();
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.setClipRect(area);
    if (m_bPreview) {
        if (m_preview.isNull())
            return;
        painter.fillRect(area, Qt::white);
        // The pattern brush draws only its lines, so the white fill below it is needed.
        painter.fillRect(area, QBrush(Qt::black, Qt::DiagCrossPattern));
        const QRect inner = area.adjusted(2, 2, -2, -2);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(FitRect(m_preview.width(), m_preview.height(), inner), m_preview);
        return;
    }
    if (Count() == 0) {
        painter.fillRect(area, QApplication::palette().color(QPalette::Window));
        return;
    }
    painter.fillRect(area, Qt::white);
    QFont font(MapFaceName(QStringLiteral("ＭＳ ゴシック")));
    font.setPixelSize(12);
    painter.setFont(font);
    const int originX = area.left() + 4, originY = area.top() + 4;
    for (int r = 0; r < m_nPageRows; ++r) {
        for (int c = 0; c < m_nColumns; ++c) {
            const int index = m_nFirst + r * m_nColumns + c;
            if (index >= Count())
                break;
            QRect box(originX + c * m_nCellWidth, originY + r * m_nCellHeight, m_nThumbWidth + 12,
                      m_nThumbHeight + 12);
            const QRect cell(box.left(), box.top(), m_nCellWidth, m_nCellHeight);
            // Cells outside the region to repaint are skipped, which saves drawing their pictures.
            if (!event->region().intersects(cell))
                continue;
            if (index == m_nSelected) {
                painter.fillRect(box, Qt::black);
                box.adjust(2, 2, -2, -2);
                painter.fillRect(box, QColor(0, 255, 255));
            } else {
                // Shrinks by the same 2 pixels as the selection frame, so a picture does not move
                // or change size when selected.
                box.adjust(2, 2, -2, -2);
            }
            box.adjust(4, 4, -4, -4);
            const CAlbumObj& item = *(*m_pItems)[std::size_t(index)];
            item.Draw(painter, FitRect(item.GetWidth(), item.GetHeight(), box));
            // QRect::bottom is the last row inside the box, hence the + 1 before the gap of 4.
            const QRect strip(box.left(), box.bottom() + 1 + 4, box.width(), 16);
            painter.setPen(Qt::black);
            painter.drawText(strip, Qt::AlignCenter | Qt::TextSingleLine,
                             StripName(item.m_strName, box.width()));
        }
    }
}

void CThumbnailArea::resizeEvent(QResizeEvent*)
{
    LayoutThumbnails();
}

void CThumbnailArea::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One row for each event, whatever the size of the delta; a purely horizontal movement has
    // delta 0 and does nothing.
    if (delta < 0)
        SetPosition(m_nScrollPos + 1);
    else if (delta > 0)
        SetPosition(m_nScrollPos - 1);
    event->accept();
}

void CThumbnailArea::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Cleared first, so a press on the preview or with another button cannot start a drag.
    m_nPressIndex = -1;
    if (event->button() == Qt::LeftButton) {
        if (m_bPreview) {
            if (onClick)
                onClick(-2);
            return;
        }
        const int index = HitTestThumbnail(p);
        m_pressPos = p;
        m_nPressIndex = index;
        if (index >= 0 && onClick)
            onClick(index);
    } else if (event->button() == Qt::RightButton) {
        const int index = m_bPreview ? -2 : HitTestThumbnail(p);
        // Index -2 stands for the preview and passes this test; -1, a click beside the thumbnails,
        // is not reported.
        if (index != -1 && onRightClick)
            onRightClick(index);
    }
}

void CThumbnailArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_nPressIndex < 0)
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() <
        QApplication::startDragDistance())
        return;
    const int index = m_nPressIndex;
    // Cleared before the callback, so one press reports at most one drag. The index is that of the
    // pressed item, not of the one now under the pointer.
    m_nPressIndex = -1;
    if (onDrag)
        onDrag(index);
}

void CThumbnailArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends a double click in place of the second press, so on the preview it has to count as
    // another click.
    if (m_bPreview) {
        if (onClick)
            onClick(-2);
        return;
    }
    const int index = HitTestThumbnail(event->position().toPoint());
    if (index >= 0 && onDoubleClick)
        onDoubleClick(index);
}
