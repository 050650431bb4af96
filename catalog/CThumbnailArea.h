// The grid of thumbnails in the lower half of a catalogue page, with its scroll bar beside it.
// Cells are the thumbnail size + 12 wide and + 28 high (room for the name under the box); the
// grid starts 4 pixels inside the area, which is the widget shrunk by 1 pixel. While the page's
// preview is on, the area shows the preview picture instead. The items, the selection and the
// preview belong to the page; the area reports clicks and drags and the page decides.
#pragma once

#include "CAlbumObj.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

class CThumbnailArea : public QWidget {
    Q_OBJECT
public:
    using Items = std::vector<std::unique_ptr<CAlbumObj>>;

    CThumbnailArea(QScrollBar* scroll, QWidget* parent = nullptr);

    void SetItems(const Items* items) { m_pItems = items; }
    void SetSelected(int index) { m_nSelected = index; }
    // 60, 90, 120 or 180.
    void SetThumbSize(int size);
    int ThumbSize() const { return m_nThumbWidth; }
    // The preview shown instead of the grid (null image: the preview shows nothing).
    void SetPreview(bool on, const QImage& image = QImage());
    bool IsPreview() const { return m_bPreview; }

    // Recomputes the grid after a change of items, size or area.
    void LayoutThumbnails();
    // The index of the item whose thumbnail box holds point, or -1 (the name strip is no hit).
    int HitTestThumbnail(const QPoint& point) const;
    // Scrolls so that the selected item is visible.
    void ScrollIntoView(int index);

    int Columns() const { return m_nColumns; }
    int PageRows() const { return m_nPageRows; }
    int FullRows() const { return m_nFullRows; }
    int ScrollMax() const { return m_nScrollMax; }
    int ScrollPos() const { return m_nScrollPos; }
    int FirstVisible() const { return m_nFirst; }

    // The scroll maximum for count items, columns, page rows and full rows.
    static int ScrollMaximum(int count, int columns, int pageRows, int fullRows);
    // w x h fitted into box keeping the aspect ratio, centred (multiply-divide rounding).
    static QRect FitRect(int w, int h, const QRect& box);
    // The file name shown under a thumbnail: the part after the last separator, cut to
    // width / 6 - 3 characters and "..." when it has more than width / 6 characters (cut
    // between characters, never inside one).
    static QString StripName(const QString& path, int width);

    // Called with the index of a left click (also while the preview shows: -2 then), a right
    // click, a double click, and the start of a drag of an item.
    std::function<void(int)> onClick, onRightClick, onDoubleClick;
    std::function<void(int)> onDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void OnScroll(int action);
    void SetPosition(int pos);
    QRect AreaRect() const { return rect().adjusted(1, 1, -1, -1); }
    int Count() const { return m_pItems ? int(m_pItems->size()) : 0; }

    QScrollBar* m_pScroll;
    const Items* m_pItems = nullptr;
    int m_nSelected = -1;
    int m_nThumbWidth = 120, m_nThumbHeight = 120;
    int m_nCellWidth = 132, m_nCellHeight = 132;
    int m_nColumns = 1, m_nPageRows = 1, m_nFullRows = 1;
    int m_nScrollMax = 0, m_nScrollPos = 0, m_nFirst = 0;
    bool m_bPreview = false;
    QImage m_preview;
    QPoint m_pressPos;
    int m_nPressIndex = -1;
};
