// The colour page of the art-text sheet ("文字色"): the fill of the characters, a colour or a
// gradient (a style from the grid, refined in the detail dialog, reset to yellow to orange). An
// art text loaded with a hatch pattern keeps it until another kind is chosen.
#pragma once

#include "CTxPropertyPage.h"

#include "graphics/PaintStyle.h"

class CArtSheet;
class CColorButton;
class CGradientStyleGrid;
class QPushButton;
class QRadioButton;

class CArtDecoPage : public CTxPropertyPage {
    Q_OBJECT
public:
    explicit CArtDecoPage(CArtSheet* sheet);
    void LoadValues();

    QRadioButton* ColorRadio() const { return m_colorRadio; }
    QRadioButton* GradientRadio() const { return m_gradientRadio; }
    CColorButton* ColorButton() const { return m_color; }
    CGradientStyleGrid* Grid() const { return m_grid; }
    // The gradient the grid and the detail dialog edit.
    PaintStyle& Gradient() { return m_paint; }
    // リセット: the yellow-to-orange two-stop gradient.
    void OnReset();
    // The page's gradient to the working settings, applied.
    void ApplyGradient();

private:
    void ShowKind();

    CArtSheet* m_sheet;
    QRadioButton* m_colorRadio = nullptr;
    QRadioButton* m_gradientRadio = nullptr;
    CColorButton* m_color = nullptr;
    CGradientStyleGrid* m_grid = nullptr;
    QPushButton* m_detail = nullptr;
    QPushButton* m_reset = nullptr;
    PaintStyle m_paint;
    bool m_loading = false;
};
