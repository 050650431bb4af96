// The grid of library figures on the figure-parts page: 4 x 4 cells scrolled by rows; a click
// selects a figure (framed blue).
#pragma once

#include "CFigPartsLibrary.h"

#include <QWidget>
#include <vector>

class QScrollBar;

class CFigPartsPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 4;

    explicit CFigPartsPopup(QWidget* parent = nullptr);

    // Reads the library file; on failure shows the message and stays empty.
    bool LoadLibrary(const QString& path);
    void SetEntries(std::vector<CFigPartsLibrary::Entry> entries);
    const std::vector<CFigPartsLibrary::Entry>& Entries() const { return m_entries; }

    // Cells for a width: cell side and the grid.
    void FitWidth(int width);
    int CellSize() const { return m_cell; }
    int FirstRow() const { return m_first; }
    int GreatestFirstRow() const { return m_greatest; }
    void ScrollTo(int row);
    // The selected figure, null when none.
    const CFigPartsLibrary::Entry* Selected() const;
    int SelectedIndex() const { return m_selected; }
    // A click at a point of the widget (selects the figure under it).
    void ClickAt(const QPoint& pt);
    void ClearSelection();
    // Entries shown in visible row j.
    int EntriesInRow(int j) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<CFigPartsLibrary::Entry> m_entries;
    QScrollBar* m_bar = nullptr;
    int m_cell = 32;
    int m_first = 0;
    int m_greatest = 0;
    int m_selected = -1;
};
