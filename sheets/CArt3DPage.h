// The 3D page of the art-text sheet ("３Ｄ描画"): extrusion on or off, the colour of the sides,
// the turn about the X and Y axes (-70..70 degrees) and the depth (10..200 mm).
#pragma once

#include "CTxPropertyPage.h"

class CArtSheet;
class CColorButton;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

class CArt3DPage : public CTxPropertyPage {
    Q_OBJECT
public:
    explicit CArt3DPage(CArtSheet* sheet);
    void LoadValues();
    // リセット: no turn, 50 mm; the side colour and the switch stay.
    void OnReset();
    int IsEditFocused() const override;

    QRadioButton* OnRadio() const { return m_on; }
    QRadioButton* OffRadio() const { return m_off; }
    CColorButton* SideColorButton() const { return m_color; }
    QDoubleSpinBox* RotateXBox() const { return m_x; }
    QDoubleSpinBox* RotateYBox() const { return m_y; }
    QDoubleSpinBox* DepthBox() const { return m_depth; }

private:
    void Enable();

    CArtSheet* m_sheet;
    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    CColorButton* m_color = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_depth = nullptr;
    QPushButton* m_reset = nullptr;
    bool m_loading = false;
};
