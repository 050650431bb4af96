// "ユーザーシートの作成" / "ユーザーシートの編集": one user sheet made or changed. Its name, the
// sheet size (a standard size or a free one in millimetres) and its labels: a grid of equal
// labels given by counts, label size, margins and gaps, or labels placed one by one (free
// layout: moved and resized with the mouse in the preview). Every value is checked before the
// dialog closes; overlapping labels and labels leaving the sheet are asked about.
#pragma once

#include "model/CPaperInfo.h"

#include <QDialog>
#include <QString>
#include <functional>

class CSpinArrows;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CUserSheetEditDialog : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 571,
        IDC_PRODUCT = 1473,
        IDC_MAKER = 1636,
        IDC_USE = 1637,
        IDC_LAYOUT_NONE = 1160,
        IDC_LAYOUT_FIXED = 1144,
        IDC_LAYOUT_FREE = 1165,
        IDC_SWITCH_TEXT = 1244,
        IDC_FIRST = 1574,
        IDC_PREV = 1371,
        IDC_NEXT = 1291,
        IDC_LAST = 1031,
        IDC_PREVIEW = 1398,
        IDC_PAPER_SIZE = 1474,
        IDC_SHEET_W = 1475,
        IDC_SHEET_H = 1471,
        IDC_LABEL_KIND = 1248,
        IDC_COLUMNS = 1299,
        IDC_ROWS = 1301,
        IDC_LABEL_W = 1250,
        IDC_LABEL_H = 1246,
        IDC_LEFT = 1305,
        IDC_TOP = 1307,
        IDC_GAP_H = 1353,
        IDC_GAP_V = 1356,
        IDC_ADD_LABEL = 907,
        IDC_DELETE_LABEL = 1104,
        IDC_GUIDES = 1569,
    };
    // The number fields, in the order of kFieldIds.
    enum Field {
        kColumns,
        kRows,
        kLabelW,
        kLabelH,
        kLeft,
        kTop,
        kGapH,
        kGapV,
        kSheetW,
        kSheetH,
        kFieldCount
    };
    static constexpr int kSmallestLabel = 3;

    explicit CUserSheetEditDialog(QWidget* parent = nullptr);
    ~CUserSheetEditDialog() override;

    // Set by the caller before the dialog runs. In edit mode the caller copies the sheet into
    // m_paper first; after OK m_paper holds the result.
    int m_nNewMode = 1;
    const CPaperInfoList* m_pUserSheets = nullptr;
    CPaperInfo m_paper;
    // How nested dialogs (the guide lines) are run; tests put their own.
    std::function<int(QDialog&)> m_runDialog;

    // The paper sizes of the size list: text, size code, width and height in mm.
    struct PaperSize {
        const char* text;
        int code;
        double width, height;
    };
    static const PaperSize kPaperSizes[11];

    int Validate();
    void StoreFields(int clearGuides);
    int CheckLayout();
    void ResetFields(int counts, int size, int margins, int gaps);
    void UpdateControls();
    void LoadCurrentLabel();
    int CurrentLabel() const { return m_nCurrent; }
    // The guide-line dialog for the sheet, the grid's label or the current free label.
    void OnGuideLines();

    // Free labels: the rectangle a drag with the handle (−1: a move) and offset makes of rect
    // on a sheet of the given size.
    static DRect DragRect(DRect rect, int handle, double dx, double dy, double sheetW,
                          double sheetH);
    // The handle of the current free label under a point of the preview frame, or −1.
    int HitTestHandle(QPoint point) const;
    void OnPreviewPress(QPoint point);
    void OnPreviewMove(QPoint point);
    void OnPreviewRelease(QPoint point);
    // The current free label's rectangle during a drag (empty when none).
    DRect DragFeedback() const { return m_feedback; }

    QLineEdit* FieldEdit(int field) const { return m_edit[field]; }
    CSpinArrows* FieldSpin(int field) const { return m_spin[field]; }
    QLineEdit* ProductEdit() const { return m_product; }
    QComboBox* PaperSizeList() const { return m_size; }
    QLabel* SwitchText() const { return m_switchText; }
    QPushButton* Button(int id) const;
    QRadioButton* LayoutRadio(int kind) const { return m_radio[kind]; }
    QWidget* PreviewWidget() const { return m_preview; }
    QImage RenderPreview(QSize size) const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void Transfer();
    void OnFieldChanged(int field);
    void OnSpin(int field, int delta);
    void OnPaperSizeChanged();
    void OnLayoutChanged(int kind);
    void OnAddLabel();
    void OnDeleteLabel();
    void SwitchLabel(int to);
    void TakeFeedbackNumbers(const DRect& r);
    DRect FeedbackRect(QPoint point) const;
    bool PreviewMapping(class CDC& dc, QImage& scratch) const;
    double& Number(int field);
    int RunNested(QDialog& dlg);
    CPaperFixedBlock* SingleBlock();
    void Invalidate();

    int m_nLayout = kPaperLayoutFixed;
    int m_nSizeIndex = 3;
    int m_nLabelKind = 0;
    int m_nColumns = 1, m_nRows = 1;
    double m_dLabelW = 50, m_dLabelH = 50, m_dLeft = 0, m_dTop = 0, m_dGapH = 0, m_dGapV = 0;
    double m_dSheetW = 210, m_dSheetH = 297; // the numbers behind the sheet size fields
    int m_nCurrent = -1;
    // Drag state of a free label.
    int m_nDragHandle = -1;
    int m_bMoved = 0;
    bool m_bDragging = false;
    QPoint m_dragStart{-1000, -1000};
    DRect m_feedback;
    bool m_initialised = false;
    bool m_transferring = false;

    QLineEdit* m_product = nullptr;
    QLineEdit* m_maker = nullptr;
    QLineEdit* m_use = nullptr;
    QRadioButton* m_radio[3] = {};
    QLabel* m_switchText = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_labelKind = nullptr;
    QLineEdit* m_edit[kFieldCount] = {};
    CSpinArrows* m_spin[kFieldCount] = {};
    QWidget* m_preview = nullptr;
    QPushButton* m_switch[4] = {};
    QPushButton* m_addLabel = nullptr;
    QPushButton* m_deleteLabel = nullptr;
    QPushButton* m_guides = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    std::vector<QWidget*> m_hidden;
};
