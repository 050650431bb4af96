// The colour page of the art-text sheet ("文字色"): the fill of the characters, a colour or a
// gradient (a style from the grid, a colour sample, refined in the detail dialog, reset to yellow
// to orange), with a preview of the gradient. An art text loaded with a hatch pattern shows the
// pattern, its colour and its background until another kind is chosen; one loaded without a
// fill shows no kind chosen.
#pragma once

#include "CGradientPicker.h"
#include "CTxPropertyPage.h"

#include "graphics/PaintStyle.h"
#include "text/ArtTextSettings.h"

class CArtSheet;
class CColorButton;
class CColorSampleStrip;
class CGradientStyleGrid;
class CPaintStyleComboBox;
class QLabel;
class QRadioButton;

class CArtDecoPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 631; // dialog id (its help page)
    explicit CArtDecoPage(CArtSheet* sheet);

    // The working settings to the page (fill kind, colours, pattern, gradient).
    void LoadValues();
    // The page's fill into a record: the kind, then by kind the colour (1); the pattern and
    // both colours (2); the gradient's kind, rotation, shifts, stops up to the count and the
    // parameter words (3). Every other field keeps its value.
    void StoreValues(ArtTextSettings& s) const;

    // The chosen fill kind (0 none, 1 colour, 2 pattern, 3 gradient).
    int FillKind() const;
    // The gradient being edited (rotation and shifts whole numbers).
    const PaintStyle& Gradient() const { return m_gradient->Gradient(); }

    // "詳細設定": the detail dialog on the page's gradient; true when it ended with OK.
    bool OpenDetail();
    // "リセット": the yellow-to-orange two-stop gradient, style 0.
    void OnReset();

    QRadioButton* KindRadio(int kind) const { return m_kind[kind]; }
    QRadioButton* ColorRadio() const { return m_kind[1]; }
    QRadioButton* GradientRadio() const { return m_kind[3]; }
    CColorButton* ColorButton() const { return m_front; }
    CColorButton* BackButton() const { return m_back; }
    CPaintStyleComboBox* PatternCombo() const { return m_hatch; }
    CGradientStyleGrid* Grid() const { return m_gradient->Grid(); }
    CColorSampleStrip* Samples() const { return m_gradient->Samples(); }
    QWidget* Preview() const { return m_gradient->Preview(); }
    QLabel* ColorLabel() const { return m_frontLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowKindControls();
    void RedrawGradient();
    void Apply();

    CArtSheet* m_sheet;
    QRadioButton* m_kind[4] = {};
    QLabel* m_frontLabel = nullptr;
    QLabel* m_backLabel = nullptr;
    QLabel* m_hatchLabel = nullptr;
    CColorButton* m_front = nullptr;
    CColorButton* m_back = nullptr;
    CPaintStyleComboBox* m_hatch = nullptr;
    CGradientPicker* m_gradient = nullptr;
    bool m_loading = false;
};
