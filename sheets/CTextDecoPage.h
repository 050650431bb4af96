// The colour page of the text sheet: the fill of the characters, a colour or a gradient (a
// pattern fill loaded from a frame shows its controls, although its choice is not offered).
#pragma once

#include "CTxPropertyPage.h"

#include <QByteArray>

class CColorButton;
class CPaintStyleComboBox;
class CTextSheet;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

class CTextDecoPage : public CTxPropertyPage {
    Q_OBJECT
public:
    explicit CTextDecoPage(CTextSheet* sheet, QWidget* parent = nullptr);

    // Shows the controls of the fill kind (1 colour, 2 pattern, 3 gradient).
    void ShowKindControls();
    // The gradient back to black to white with two stops, applied.
    void OnReset();

    QRadioButton* KindRadio(int i) const { return m_radio[i]; }
    CColorButton* ColorButton() const { return m_color; }
    CColorButton* BackButton() const { return m_back; }
    CPaintStyleComboBox* PatternCombo() const { return m_pattern; }
    QPushButton* ResetButton() const { return m_reset; }
    QLabel* Preview() const { return m_preview; }
    // The fill kind shown (0: the edited frames differ).
    int Kind() const { return m_kind; }

private:
    void RepaintPreview();

    CTextSheet* m_sheet;
    QButtonGroup* m_group = nullptr;
    QRadioButton* m_radio[3] = {};
    QLabel* m_colorLabel = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLabel* m_backLabel = nullptr;
    CColorButton* m_color = nullptr;
    CColorButton* m_back = nullptr;
    CPaintStyleComboBox* m_pattern = nullptr;
    QLabel* m_gradientLabel = nullptr;
    QPushButton* m_detail = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_preview = nullptr;
    int m_kind = 1;
    QByteArray m_gradient; // the gradient block (112 bytes); empty: the frames differ
};
