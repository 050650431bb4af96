// The block-effect page ("ブロック効果"): the transparency of a part and the width of the blur
// of its edges, and for image frames of the QR sheet whether the picture is cut as a circle.
// Sheets add it as their last page with one line:
//     AddPage(new CBlockEffectPage);
// Its controls are enabled while the owner's GetStateCode is 0 or 2.
#pragma once

#include "CTxPropertyPage.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QSlider;
class QToolButton;
struct BlockEffectStyle;

// Edit boxes of the pages call this with 1 when they gain the focus and 0 when they lose it:
// the main frame's typing accelerators are in force while the user types.
void SwitchAccelerators(CTxPropertyPage* page, int typing);

class CBlockEffectPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 663; // dialog id (its help page)
    static constexpr int kMaxTransparency = 99;
    static constexpr int kMaxBlurStep = 10;
    static constexpr int kBlurStep = 4;

    explicit CBlockEffectPage(QWidget* parent = nullptr);

    // The cut-as-circle value the owner keeps for a part (read: -1 when the part has none).
    // Without it the check is never offered.
    void SetCircleAccess(std::function<int(CTxParts*)> read,
                         std::function<void(CTxParts*, int)> write);
    // Offers "円で型抜き" from now on (the QR sheet, once it has loaded an image frame).
    void OfferCircle();
    int OffersCircle() const { return m_offersCircle; }

    // Controls enabled by the owner's state code.
    void EnableControls();
    int IsEditFocused() const override;

    // The store form of a blur width: the option bits say every side when there is a blur.
    static void StoreInto(BlockEffectStyle& effect, int transparency, int blur);

    QSlider* TransparencySlider() const { return m_transparency; }
    QSlider* BlurSlider() const { return m_blur; }
    QLineEdit* TransparencyEdit() const { return m_edit; }
    QToolButton* SpinUp() const { return m_up; }
    QToolButton* SpinDown() const { return m_down; }
    QCheckBox* CircleCheck() const { return m_circle; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A slider moved or was released: the working values from the sliders, applied when changed.
    void OnSliderEvent(bool fromTransparency);
    void OnEditChanged();
    void OnSpin(int delta);
    void SetEditValue(int value);

    QSlider* m_transparency = nullptr;
    QSlider* m_blur = nullptr;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QCheckBox* m_circle = nullptr;

    // Working values (invalid: the edited parts differ).
    QVariant m_transparencyValue;
    QVariant m_blurValue;
    QVariant m_circleValue;
    std::function<int(CTxParts*)> m_readCircle;
    std::function<void(CTxParts*, int)> m_writeCircle;
    int m_offersCircle = 0;
    bool m_syncing = false;
};
