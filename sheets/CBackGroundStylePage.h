// The 調整 page of the background sheet: edge blur (level and sides), how a picture is fitted
// to the label, the rotation of a custom-placed picture, its fade level and a reset of the
// custom placement. The picture controls are enabled only while the background shows a picture.
#pragma once

#include "CTxPropertyPage.h"

class CTrimmingPreview;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;
class QSpinBox;

class CBackGroundStylePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 652; // dialog id (its help page)
    explicit CBackGroundStylePage(QWidget* parent = nullptr);

    // Blur width of a level (0..3) and the level shown for a stored width (clamped to 0..3).
    static int BlurWidthOfLevel(int level);
    static int LevelOfBlurWidth(int width);

    QButtonGroup* LevelGroup() const { return m_level; }
    QCheckBox* Side(int i) const { return m_sides[i]; }
    QButtonGroup* FitGroup() const { return m_fit; }
    QButtonGroup* FadeGroup() const { return m_fade; }
    QSpinBox* Rotation() const { return m_rotation; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* AdjustButton() const { return m_adjust; }
    CTrimmingPreview* Trimming() const { return m_trim; }
    bool PictureControlsEnabled() const;
    // "画像調整": the picture adjustment dialog on a copy of the page's background; after OK
    // the adjusted copy replaces the page's background (one undo step).
    void OnAdjustPicture();

private:
    void OnLevel(int level);
    void OnSide();
    void EnableControls();

    QButtonGroup* m_level;
    QCheckBox* m_sides[4];
    QButtonGroup* m_fit;
    QButtonGroup* m_fade;
    QSpinBox* m_rotation;
    QSlider* m_slider;
    QPushButton* m_reset;
    QPushButton* m_adjust;
    CTrimmingPreview* m_trim;
    QGroupBox* m_fitBox;
    QGroupBox* m_fadeBox;
    QGroupBox* m_trimBox;
    int m_shownLevel = 0;
    bool m_hasPicture = false;
};
