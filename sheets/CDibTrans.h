// The 透明 page of the image sheet: up to four colours of the picture made see-through, picked
// from the preview into the current swatch, and a tolerance.
#pragma once

#include "CTxPropertyPage.h"

#include "platform/WinTypes.h"

class CDibPreview;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

class CDibTrans : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 496; // dialog id (its help page)
    explicit CDibTrans(QWidget* parent = nullptr);
    int IsEditFocused() const override;

    QRadioButton* OnButton() const { return m_on; }
    QRadioButton* OffButton() const { return m_off; }
    QSpinBox* Tolerance() const { return m_tolerance; }
    CDibPreview* Preview() const { return m_preview; }
    QPushButton* ClearButton() const { return m_clear; }
    QWidget* Swatch(int i) const { return m_swatches[i]; }
    bool ColorsShown() const { return !m_details->isHidden(); }
    int CurrentSwatch() const { return m_current; }
    COLORREF SwatchColor(int i) const { return m_colors[i]; }
    // A click on swatch i: it becomes the current one.
    void SelectSwatch(int i);
    // The picked colour goes into the current swatch.
    void PickColor(COLORREF color);
    // "色指定の取り消し": swatch 1 becomes white, the others none.
    void ClearCurrent();

private:
    void ShowPickerCursor(bool on);

    QRadioButton* m_on;
    QRadioButton* m_off;
    QWidget* m_details;
    QWidget* m_swatches[4];
    QPushButton* m_clear;
    QSpinBox* m_tolerance;
    CDibPreview* m_preview;
    COLORREF m_colors[4] = {0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int m_current = 0;
};
