// "グラデーション詳細設定": the parameters of a gradient's kind as rows of label, slider, edit
// box and spin arrows, a check box for sharp colour borders on the kinds that have them, the colour-stop bar and
// a preview. The caller fills the gradient, runs the dialog and reads the gradient after OK.
#pragma once

#include "graphics/PaintStyle.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <vector>

class CGradientBarDialog;
class CSpinArrows;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

class CGradientDetailDialog : public QDialog {
    Q_OBJECT
public:
    // Parameter ids.
    enum {
        kShiftX = 10,
        kShiftY = 11,
        kRotation = 20,
        kZoom = 30,
        kAmount = 40,
        kRatio = 41,
        kAspect = 50,
        kInterval = 60,
        kRays = 70,
        kStep = 80
    };

    static constexpr UINT kDialogId = 611; // the help page's id

    explicit CGradientDetailDialog(QWidget* parent = nullptr);

    // The gradient to edit; builds the rows of its kind.
    void SetGradient(const PaintStyle& g);
    const PaintStyle& Gradient() const { return m_g; }

    // Rows of a kind, in order, and whether it has the sharp-border box.
    static std::vector<int> RowsOfKind(int kind);
    static bool HasSharpBox(int kind);
    // Range of a parameter for a kind; the value shown; a shown value stored.
    static void Range(int id, int kind, int* lo, int* hi);
    static int Shown(int id, const PaintStyle& g);
    static void Store(int id, PaintStyle& g, int v);

    int RowCount() const { return int(m_rows.size()); }
    int RowId(int row) const { return m_rows[size_t(row)].id; }
    QLabel* RowLabel(int row) const { return m_rows[size_t(row)].label; }
    QSlider* RowSlider(int row) const { return m_rows[size_t(row)].slider; }
    QLineEdit* RowEdit(int row) const { return m_rows[size_t(row)].edit; }
    CSpinArrows* RowSpin(int row) const { return m_rows[size_t(row)].spin; }
    QCheckBox* SharpBox() const { return m_sharp; }
    CGradientBarDialog* BarDialog() const { return m_bar; }
    QWidget* Preview() const { return m_preview; }
    void Reset();

private:
    struct Row {
        int id = 0;
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
        CSpinArrows* spin = nullptr; // the arrows beside the edit box
    };
    void ShowValues();

    PaintStyle m_g;
    PaintStyle m_initial;
    std::vector<Row> m_rows;
    QWidget* m_rowArea = nullptr;
    QCheckBox* m_sharp = nullptr;
    CGradientBarDialog* m_bar = nullptr;
    QWidget* m_preview = nullptr;
    bool m_init = false;
};
