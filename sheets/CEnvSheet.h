// The environment settings sheet: the pages 表示 (work-area, grid and guide-line colours and
// patterns), その他 (undo depth, printing and start-up switches, input method, default folder)
// and ビットマップ印刷. The Photo CD settings have no page; they pass through unchanged. The
// caller fills the members before the modal run and reads them after OK; there is no Apply
// button.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <string>

class QTabWidget;

class CEnvSheet : public QDialog {
    Q_OBJECT
public:
    CEnvSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CEnvSheet() override;

    int DoModal(); // IDOK or IDCANCEL

    COLORREF m_desktopColor = RGB(224, 255, 255);
    COLORREF m_backtopColor = RGB(255, 255, 224);
    COLORREF m_gridColor = RGB(192, 192, 192);
    COLORREF m_guidelineColor = RGB(0, 130, 0);
    int m_nGuidelineType = 0;
    int m_nGridType = 0;
    int m_bGridFront = 1;
    int m_nPcdSelect = 0;
    int m_nPcdImageSize = 1;
    int m_nPcdColor = 0;
    int m_nUndo = 4;
    int m_bPrintCheck = 1;
    int m_bLabelReverse = 0;
    int m_bIme = 1;
    std::string m_strDefaultFolder; // CP932
    int m_bGridSkip = 0;
    int m_bPrintInvert = 0;
    int m_bUseSmallImage = 0;
    int m_bNotSelectForm = 0;
    int m_bPrintBitmap = 1; // shown for PrintDirect: its negation
    int m_nPrintResolution = 0;

    // The controls take the members (before the run) and give them back (after OK).
    void LoadControls();
    void StoreControls();

    QTabWidget* Tabs() const { return m_tabs; }

private:
    // The bitmap-printing page: its radio buttons and text follow the check box.
    void UpdatePrintPage();

    struct Controls;
    Controls* m_c;
    QTabWidget* m_tabs = nullptr;
    int m_nFirstPage = 0;
};
