// The thumbnail area of the photo pages: rows of CAlbumCaptionButton in three sizes (30 at 5 a
// row, 12 at 3 a row, 4 at 2 a row), a vertical scroll bar that scrolls by rows, and the
// selection mark. The page owns the items; the grid shows them and reports clicks.
#pragma once

#include <QWidget>
#include <vector>

class CAlbumCaptionButton;
class CAlbumObj;
class QScrollBar;

class CAlbumButtonGrid : public QWidget {
    Q_OBJECT
public:
    struct SizeInfo {
        int visible, perRow, pageStep;
    };
    static SizeInfo Size(int size);

    // Scroll range for count items: maximum and position (rows), first visible index.
    struct Range {
        int maximum = 0, position = 0, first = 0;
    };
    static Range ComputeRange(int count, int size, int selection);

    explicit CAlbumButtonGrid(QWidget* parent = nullptr);

    // New items (not owned); keeps the selection given.
    void SetItems(std::vector<const CAlbumObj*> items, int selection);
    void SetSize(int size);
    int GetSize() const { return m_nSize; }
    void SetSelection(int index);
    int Selection() const { return m_nSelection; }
    int FirstVisible() const { return m_range.first; }
    int ScrollMaximum() const { return m_range.maximum; }
    bool ScrollBarShown() const;
    // Scrolls to row (limited); true when it changed.
    bool ScrollTo(int row);
    // The button showing visible slot i (tests).
    CAlbumCaptionButton* Button(int i) const;
    int ButtonCount() const { return int(m_buttons.size()); }
    void ClickSlot(int i);

signals:
    void ItemClicked(int index);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void Rebuild();
    void Refresh();
    void Recompute();

    std::vector<const CAlbumObj*> m_items;
    std::vector<CAlbumCaptionButton*> m_buttons;
    QScrollBar* m_pScroll;
    int m_nSize = 1;
    int m_nSelection = -1;
    Range m_range;
};
