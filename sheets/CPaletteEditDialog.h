// The palette editor (パレットの編集): the 12 x 12 palette as a grid of 16-pixel cells. A click
// selects a cell, 変更 (or a double-click) picks its colour, 読み込み and 保存 read and write
// palette files, 標準に戻す brings back the default colours. The editor works on the current
// palette itself: every change takes effect at once, and OK and キャンセル only close it.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QRect>

class QPushButton;

class CPaletteEditDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 531; // dialog id (its help page)
    explicit CPaletteEditDialog(QWidget* parent = nullptr);

    static bool IsAvailable() { return true; }
    int DoModal(); // IDOK or IDCANCEL

    int GetSelected() const { return m_nSelected; }
    // The grid of cells in the swatch widget's coordinates (192 x 192).
    static QRect GridRect() { return QRect(1, 1, 192, 192); }
    // The entry under a point of the swatch widget, -1 outside the grid.
    static int EntryAt(QPoint p);
    QWidget* Swatches() const { return m_swatches; }

    // Button handlers.
    void OnSelect(int entry);
    void OnChange();
    void OnLoad();
    void OnSave();
    void OnDefault();

protected:
    // The colour dialog: true and the colour when the user chose one. Tests replace it.
    virtual bool ChooseColor(COLORREF initial, COLORREF& chosen);
    // The palette file to read or to write; empty when the user cancelled. Tests replace them.
    virtual QString ChooseFileToLoad();
    virtual QString ChooseFileToSave();

    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_nCount = 144;
    int m_nSelected = 0;
    QWidget* m_swatches = nullptr;
};
