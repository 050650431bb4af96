// The fill page of the figure sheet: none, a colour, a hatch pattern with two colours (shown for
// parts that have one; not offered), or a gradient picked from the style grid and the colour
// samples and refined in the gradient detail dialog, with a preview.
#pragma once

#include "CTxPropertyPage.h"

#include "graphics/PaintStyle.h"

class CColorButton;
class CColorSampleStrip;
class CFigureSheet;
class CGradientPicker;
class CGradientStyleGrid;
class CPaintStyleComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CFigPaintPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 631; // dialog id (its help page)
    explicit CFigPaintPage(CFigureSheet* sheet);

    void Load(const PaintStyle& paint);
    void Gather(PaintStyle& paint);
    bool IsInitialised() const { return m_init; }
    int FillKind() const;
    // The gradient being edited (kind, rotation, shifts, stops, the parameter words).
    const PaintStyle& Gradient() const;

    // "詳細設定": the detail dialog on the page's gradient; true when it ended with OK.
    bool OpenDetail();
    // "リセット": white to orange, style 0.
    void ResetGradient();

    QRadioButton* KindRadio(int kind) const { return m_kind[kind]; }
    CColorButton* FrontButton() const { return m_front; }
    CColorButton* BackButton() const { return m_back; }
    CPaintStyleComboBox* HatchCombo() const { return m_hatch; }
    CGradientStyleGrid* Grid() const;
    CColorSampleStrip* Samples() const;
    QWidget* Preview() const;
    QPushButton* DetailButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowKindControls();
    void RedrawGradient();
    void Apply();

    CFigureSheet* m_sheet;
    QRadioButton* m_kind[4] = {};
    QLabel* m_frontLabel = nullptr;
    QLabel* m_backLabel = nullptr;
    QLabel* m_hatchLabel = nullptr;
    CColorButton* m_front = nullptr;
    CColorButton* m_back = nullptr;
    CPaintStyleComboBox* m_hatch = nullptr;
    CGradientPicker* m_gradient = nullptr;
    bool m_init = false;
};
