// The colour page of the text sheet: the fill of the characters, a colour or a gradient picked
// from the style grid and the colour samples and refined in the detail dialog (a
// pattern fill loaded from a frame shows its controls, although its choice is not offered).
#pragma once

#include "CTxPropertyPage.h"

class CColorButton;
class CGradientPicker;
class CPaintStyleComboBox;
class CTextFillControls;
class CTextSheet;
class QButtonGroup;
class QRadioButton;

class CTextDecoPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 522; // dialog id (its help page)
    explicit CTextDecoPage(CTextSheet* sheet, QWidget* parent = nullptr);

    // Shows the controls of the fill kind (1 colour, 2 pattern, 3 gradient).
    void ShowKindControls();
    // After loading: the grid and samples mark the loaded gradient's style and stops.
    void ReloadGradient();
    // The gradient back to black to white with two stops, applied.
    void OnReset();
    // "詳細設定": the detail dialog on the gradient; true when it ended with OK.
    bool OpenDetail();

    QRadioButton* KindRadio(int i) const { return m_radio[i]; }
    CColorButton* ColorButton() const;
    CColorButton* BackButton() const;
    CPaintStyleComboBox* PatternCombo() const;
    // The style grid, the colour samples, the detail and reset buttons and the preview.
    CGradientPicker* GradientControls() const { return m_picker; }
    // The fill kind shown (0: the edited frames differ).
    int Kind() const { return m_kind; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Adds the field of one part of the gradient (a CGradientPicker::Part).
    void AddGradientField(int part);

    CTextSheet* m_sheet;
    QButtonGroup* m_group = nullptr;
    QRadioButton* m_radio[3] = {};
    CTextFillControls* m_fill = nullptr;
    CGradientPicker* m_picker = nullptr;
    int m_kind = 1;
    // The parts of the gradient that hold a value (the others differ between the frames and
    // are not written until the user sets them).
    int m_known = 0;
    bool m_pickerReady = false;
};
