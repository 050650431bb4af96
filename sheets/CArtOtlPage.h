// The outline page of the art-text sheet ("縁取り"): outline on or off, its width in points
// (0..20; the list offers 極細 and 1..5 pt, 任意指定 opens the width box) and its colour.
#pragma once

#include "CTxPropertyPage.h"

class CArtSheet;
class CColorButton;
class QComboBox;
class QRadioButton;
class QSpinBox;

class CArtOtlPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 491; // dialog id (its help page)
    explicit CArtOtlPage(CArtSheet* sheet);
    void LoadValues();
    int IsEditFocused() const override;

    QRadioButton* OnRadio() const { return m_on; }
    QRadioButton* OffRadio() const { return m_off; }
    QComboBox* WidthCombo() const { return m_combo; }
    QSpinBox* WidthBox() const { return m_width; }
    CColorButton* ColorButton() const { return m_color; }

private:
    void Enable();
    void Apply();

    CArtSheet* m_sheet;
    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    QComboBox* m_combo = nullptr;
    QSpinBox* m_width = nullptr;
    CColorButton* m_color = nullptr;
    bool m_loading = false;
};
