// The 明るさ調整 page of the image sheet: contrast, brightness, gamma and a one-colour effect
// (black and white, sepia or a chosen colour), previewed on the picture.
#pragma once

#include "CTxPropertyPage.h"

#include "platform/WinTypes.h"

#include <memory>

class CColorButton;
class CDIB;
class CDibPreview;
class QButtonGroup;
class QDoubleSpinBox;
class QPushButton;
class QSlider;

class CDibBright : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 493; // dialog id (its help page)
    static constexpr COLORREF kSepia = 0x4080C0;

    explicit CDibBright(QWidget* parent = nullptr);
    ~CDibBright() override;
    int IsEditFocused() const override;

    QSlider* Contrast() const { return m_contrast; }
    QSlider* Brightness() const { return m_brightness; }
    QDoubleSpinBox* Gamma() const { return m_gamma; }
    QButtonGroup* MonoGroup() const { return m_mono; }
    CColorButton* MonoColor() const { return m_color; }
    QPushButton* ResetButton() const { return m_reset; }
    // "リセット": no tone change and no colour effect, applied.
    void OnReset();

private:
    CDIB* Adjusted();
    void Renew();

    QSlider* m_contrast;
    QSlider* m_brightness;
    QDoubleSpinBox* m_gamma;
    QButtonGroup* m_mono;
    CColorButton* m_color;
    QPushButton* m_reset;
    CDibPreview* m_preview;
    std::unique_ptr<CDIB> m_adjusted;
    CDIB* m_adjustedFrom = nullptr;
};
