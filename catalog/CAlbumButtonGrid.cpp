/*
 * Pages a list of album items through a fixed set of buttons, one per visible slot, rather than
 * one per item. Rebuild makes the buttons for a size, Recompute derives the scroll state from item
 * count and selection, and Refresh maps slot i to item m_range.first + i. Changes of items or size
 * pass through Recompute, while scrolling and selecting go straight to Refresh. m_range is the
 * shared state: the scroll bar mirrors it, and a click is turned back into an item index through
 * it.
 */
#include "CAlbumButtonGrid.h"

#include "CAlbumCaptionButton.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kAreaWidth = 256;
constexpr int kAreaHeight = 330;
constexpr int kScrollWidth = 16;
} // namespace

CAlbumButtonGrid::SizeInfo CAlbumButtonGrid::Size(int size)
{
    switch (size) {
    case 0: return {30, 5, 6};
    case 2: return {4, 2, 2};
    default: return {12, 3, 4};
    }
}

CAlbumButtonGrid::Range CAlbumButtonGrid::ComputeRange(int count, int size, int selection)
{
    // Puts the selection's row at the top as far as the end of the list allows. With 20 items at
    // 12 visible and 3 a row, maximum is (20 + 3 - 12 - 1) / 3 = 3; selection 7 gives position 2
    // and first 6. A selection of -1 counts as row 0.
    const SizeInfo s = Size(size);
    Range r;
    // Rounds a partly filled last row up: 13 items give 3 / 3 = 1. Short lists are cut off to 0
    // here, since the formula would turn negative for them.
    r.maximum = count < s.visible ? 0 : (count + s.perRow - s.visible - 1) / s.perRow;
    r.position = std::min(std::max(selection, 0) / s.perRow, r.maximum);
    r.first = r.position * s.perRow;
    return r;
}

CAlbumButtonGrid::CAlbumButtonGrid(QWidget* parent)
    : QWidget(parent), m_pScroll(new QScrollBar(Qt::Vertical, this))
{
    setFixedSize(kAreaWidth + kScrollWidth, kAreaHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_pScroll->setGeometry(kAreaWidth, 0, kScrollWidth, kAreaHeight);
    // Focus moves here only when the rows really moved; ScrollTo returns false for the row already
    // shown.
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int v) {
        if (ScrollTo(v))
            setFocus();
    });
    Rebuild();
}

void CAlbumButtonGrid::Rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    const SizeInfo s = Size(m_nSize);
    // The default size gives 12 / 3 = 4 rows and cells of 85 by 82 pixels; integer division leaves
    // a few pixels unused at the right and bottom.
    const int rows = s.visible / s.perRow;
    const int w = kAreaWidth / s.perRow;
    const int h = kAreaHeight / rows;
    for (int i = 0; i < s.visible; ++i) {
        auto* b = new CAlbumCaptionButton(this);
        b->setGeometry((i % s.perRow) * w + 1, (i / s.perRow) * h + 1, w - 2, h - 2);
        // Captures the slot, not the item, so scrolling needs no new connection.
        connect(b, &QAbstractButton::clicked, this, [this, i] { ClickSlot(i); });
        m_buttons.push_back(b);
    }
    Recompute();
}

void CAlbumButtonGrid::Recompute()
{
    m_range = ComputeRange(int(m_items.size()), m_nSize, m_nSelection);
    // Without the blocker, setRange and setValue could emit valueChanged, re-enter ScrollTo and
    // take the focus. The range goes first because setValue limits its argument to it.
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setRange(0, m_range.maximum);
    m_pScroll->setPageStep(Size(m_nSize).pageStep);
    m_pScroll->setValue(m_range.position);
    m_pScroll->setVisible(ScrollBarShown());
    Refresh();
}

bool CAlbumButtonGrid::ScrollBarShown() const
{
    return Size(m_nSize).visible < int(m_items.size());
}

void CAlbumButtonGrid::Refresh()
{
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const int index = m_range.first + i;
        CAlbumCaptionButton* b = m_buttons[std::size_t(i)];
        if (index < int(m_items.size())) {
            b->SetItem(m_items[std::size_t(index)], index == m_nSelection);
            b->show();
        } else {
            // Drops the pointer to an item that the page may be about to delete.
            b->SetItem(nullptr, false);
            b->hide();
        }
    }
}

void CAlbumButtonGrid::SetItems(std::vector<const CAlbumObj*> items, int selection)
{
    // The buttons read these pointers when painting, so the items must live until the next
    // SetItems.
    m_items = std::move(items);
    m_nSelection = selection;
    Recompute();
}

void CAlbumButtonGrid::SetSize(int size)
{
    m_nSize = std::clamp(size, 0, 2);
    Rebuild();
}

void CAlbumButtonGrid::SetSelection(int index)
{
    // Does not scroll: an index outside the visible rows stays selected without a visible mark.
    m_nSelection = index;
    Refresh();
}

bool CAlbumButtonGrid::ScrollTo(int row)
{
    row = std::clamp(row, 0, m_range.maximum);
    if (row == m_range.position)
        return false;
    m_range.position = row;
    m_range.first = row * Size(m_nSize).perRow;
    const QSignalBlocker block(m_pScroll);
    m_pScroll->setValue(row);
    Refresh();
    return true;
}

CAlbumCaptionButton* CAlbumButtonGrid::Button(int i) const
{
    return i >= 0 && i < int(m_buttons.size()) ? m_buttons[std::size_t(i)] : nullptr;
}

void CAlbumButtonGrid::ClickSlot(int i)
{
    const int index = m_range.first + i;
    // A slot past the last item clears the selection, and ItemClicked then reports -1.
    m_nSelection = index < int(m_items.size()) ? index : -1;
    Refresh();
    emit ItemClicked(m_nSelection);
}

void CAlbumButtonGrid::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One row per event, however large the delta; ScrollTo stops at both ends.
    if (delta < 0)
        ScrollTo(m_range.position + 1);
    else if (delta > 0)
        ScrollTo(m_range.position - 1);
    setFocus();
    event->accept();
}
