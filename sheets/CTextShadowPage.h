// The shadow page of the text sheet: a shadow behind the characters, its offset in millimetres
// (-20.0..20.0, right and down positive) and its paint, a colour or a hatch pattern on a
// background colour.
#pragma once

#include "CTxPropertyPage.h"

class CColorButton;
class CPaintStyleComboBox;
class CTextFillControls;
class CTextSheet;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class QSlider;

class CTextShadowPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 523; // dialog id (its help page)
    explicit CTextShadowPage(CTextSheet* sheet, QWidget* parent = nullptr);

    // The controls enabled while the shadow is on.
    void UpdateEnabling();
    // Shows the controls of the kind (1 colour, 2 pattern).
    void ShowKindControls();

    QCheckBox* OnBox() const { return m_on; }
    QSlider* Slider(int axis) const { return m_slider[axis]; }
    QDoubleSpinBox* OffsetBox(int axis) const { return m_offset[axis]; }
    QRadioButton* KindRadio(int i) const { return m_radio[i]; }
    CColorButton* ColorButton() const;
    CColorButton* BackButton() const;
    CPaintStyleComboBox* PatternCombo() const;

private:
    void OnSlider(int axis, int position);
    void OnOffsetTyped(int axis);

    CTextSheet* m_sheet;
    QCheckBox* m_on = nullptr;
    QSlider* m_slider[2] = {};
    QDoubleSpinBox* m_offset[2] = {};
    QButtonGroup* m_group = nullptr;
    QRadioButton* m_radio[2] = {};
    CTextFillControls* m_fill = nullptr;
};
