// The 枠 page of the image sheet: a frame line around the picture, its colour and width.
#pragma once

#include "CTxPropertyPage.h"

class CColorButton;
class CDibPreview;
class QRadioButton;
class QSpinBox;
class QWidget;

class CDibStyle : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 495; // dialog id (its help page)
    explicit CDibStyle(QWidget* parent = nullptr);
    int IsEditFocused() const override;

    QRadioButton* OnButton() const { return m_on; }
    QRadioButton* OffButton() const { return m_off; }
    CColorButton* ColorButton() const { return m_color; }
    QSpinBox* Width() const { return m_width; }
    bool DetailsShown() const { return !m_details->isHidden(); }

private:
    QRadioButton* m_on;
    QRadioButton* m_off;
    QWidget* m_details;
    CColorButton* m_color;
    QSpinBox* m_width;
    CDibPreview* m_preview;
};
