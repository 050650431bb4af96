// The environment settings sheet: the pages 表示 (work-area, grid and guide-line colours and
// patterns), その他 (undo depth, printing and start-up switches, input method, default folder)
// and ビットマップ印刷. The Photo CD settings have no page; they pass through unchanged. The
// caller fills the members before the modal run and reads them after OK; there is no Apply
// button.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QString>

class QTabWidget;

// A folder as the start of a folder browser: the cleaned absolute path of an existing folder,
// empty for an empty text or a path that names no folder.
QString GetItemIdListFromPath(const QString& path);

class CEnvSheet : public QDialog {
    Q_OBJECT
public:
    // Dialog ids of the pages (their help pages).
    static constexpr int kDisplayPageId = 560;
    static constexpr int kOtherPageId = 561;
    static constexpr int kPrintPageId = 669;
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
    QString m_strDefaultFolder; // as it is named, whatever characters it holds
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

    // Pages, in order.
    static constexpr int kDisplayPage = 0;
    static constexpr int kOtherPage = 1;
    static constexpr int kPrintPage = 2;
    // The undo counts the その他 page accepts.
    static constexpr int kUndoMin = 0;
    static constexpr int kUndoMax = 16;

    // Whether the other way of printing images is unavailable: always so here, where images
    // print one way only; its check box is off and disabled.
    static bool IsNtFamily() { return true; }
    // 0 when text is an undo count in range (value set), else the id of the message to show:
    // 61712 not a number, 61714 out of range.
    static UINT ParseUndo(const QString& text, int& value);
    // What leaving a page does: false (after the message) when a value typed on it is wrong.
    bool OnKillActive(int page);
    // 参照: the folder browser, starting at the folder of the edit; a chosen folder replaces the
    // text, a cancelled browser leaves it.
    void OnBrowseFolder();

    void accept() override;

protected:
    // The folder browser; the chosen folder, or empty when cancelled. Tests replace it.
    virtual QString BrowseForFolder(const QString& start);

private:
    // The bitmap-printing page: its radio buttons and text follow the check box.
    void UpdatePrintPage();

    struct Controls;
    Controls* m_c;
    QTabWidget* m_tabs = nullptr;
    int m_nFirstPage = 0;
    int m_nActivePage = 0;
};
