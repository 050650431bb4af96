// "補助線の指定": the guide lines (decorations) of one label of a user sheet, or of the whole
// sheet when it has no labels: rectangles and straight lines in millimetres from the label's
// top-left corner, added, deleted, stepped through and placed with a preview of the label.
#pragma once

#include "model/CPaperInfo.h"

#include <QDialog>
#include <QString>
#include <vector>

class CSpinArrows;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Reads a decimal number that fills the whole text (blanks and tabs around it allowed); a text
// whose value is 0 must begin with the digit 0. False for anything else.
bool ParseDecimalText(const QString& text, double* value);

class CGuideLineDialog : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 572,
        IDC_INFO = 1240,
        IDC_PREVIEW = 1398,
        IDC_SWITCH_TEXT = 1244,
        IDC_FIRST = 1574,
        IDC_PREV = 1371,
        IDC_NEXT = 1291,
        IDC_LAST = 1031,
        IDC_SHAPE = 1573,
        IDC_W = 1482,
        IDC_H = 1484,
        IDC_X = 1358,
        IDC_Y = 1362,
        IDC_ADD = 907,
        IDC_DELETE = 1104,
    };
    // The guides a user can add; lists read from definition files may hold more.
    static constexpr int kAddLimit = 8;
    static constexpr double kSmallest = 3.0;

    explicit CGuideLineDialog(QWidget* parent = nullptr);
    ~CGuideLineDialog() override;

    // Set by the caller before the dialog runs; the guides are read back after OK.
    std::vector<PaperDeco> m_guides;
    double m_dWidth = 0, m_dHeight = 0; // the label's (or the sheet's) size in mm
    int m_nOutlineKind = 0;             // how the label's own outline is drawn
    int m_nLabelMode = 1;               // 1 a label, 0 the whole sheet

    int Current() const { return m_nCurrent; }
    // The OK test: every guide large enough and inside the label; else its message, false.
    bool CheckGuides();
    void UpdateControls();

    QPushButton* Button(int id) const;
    QLineEdit* Edit(int id) const; // IDC_W, IDC_H, IDC_X, IDC_Y
    CSpinArrows* Spin(int id) const;
    QComboBox* ShapeList() const { return m_shape; }
    QLabel* SwitchText() const { return m_switchText; }
    QLabel* InfoText() const { return m_info; }
    QImage RenderPreview(QSize size) const;
    // A click in the preview (widget coordinates of the preview frame).
    void OnPreviewClick(QPoint point);
    QWidget* PreviewWidget() const { return m_preview; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Field { kW, kH, kX, kY, kFieldCount };
    void OnInitDialog();
    void LoadCurrent();
    void Transfer();
    void OnAdd();
    void OnDelete();
    void Switch(int to);
    void OnShapeChanged();
    void OnEditChanged(int field);
    void OnSpin(int field, int delta);
    void RebuildCurrent();
    double& Value(int field);
    void Invalidate();

    int m_nCurrent = -1;
    int m_nShape = 0;
    double m_dX = 0, m_dY = 0, m_dW = 0, m_dH = 0;
    bool m_initialised = false;
    bool m_transferring = false;

    QLabel* m_info = nullptr;
    QLabel* m_switchText = nullptr;
    QWidget* m_preview = nullptr;
    QComboBox* m_shape = nullptr;
    QLineEdit* m_edit[kFieldCount] = {};
    CSpinArrows* m_spin[kFieldCount] = {};
    QPushButton* m_first = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};
