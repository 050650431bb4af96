// The page 写真調整 of the photo panel: how the photo is laid on the card. Edge blur (level and
// sides), the fit of the photo to the label, the trimming (which part of the photo is shown, at
// what rotation) in the 切り抜き fit, and the fading. The page edits the photo sheet's working
// background and asks the sheet to apply every change (one undo step each).
#pragma once

#include "platform/WinTypes.h"

#include "graphics/Geometry.h"

#include <QString>
#include <QWidget>
#include <functional>

class CTrimmingPreview;
class CTxBackGround;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

class CPhotoStylePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 652; // dialog id (its help page)
    // What the page needs of its sheet: the apply operation (called with code 2), the chosen
    // photo's path, the current label's rectangle and the switch of the main frame's
    // accelerators (1 while the user types in the rotation box, 0 after).
    struct Site {
        std::function<void(int)> apply;
        std::function<QString()> photoName;
        std::function<DRect()> labelRect;
        std::function<void(int)> switchAccelerators;
    };

    explicit CPhotoStylePage(QWidget* parent = nullptr);
    ~CPhotoStylePage() override;

    void SetSite(Site site) { m_site = std::move(site); }
    // The background the page edits (the sheet's working background).
    void SetBackGround(CTxBackGround* background) { m_pBackGround = background; }

    // Page activation: the first time the controls are set up, every time they are read again
    // from the edited background.
    void Activate();
    bool IsInitialised() const { return m_bInitialised; }
    // Writes blur width, side bits, fit mode, rotation and fade level into the edited
    // background; 0 before the page was first shown.
    int StoreToBackGround();
    // Reloads the controls from the edited background (after the first showing only).
    void Refresh();
    // The chosen photo changed (flag: it has a name): the trimming is reset unless the same
    // photo is shown again with trimming in force.
    void ResetTrimming(bool flag);
    int IsEditFocused() const;

    // Blur width of a level and the level shown for a stored width (never above 3).
    static int BlurWidthOfLevel(int level) { return level * 5; }
    static int LevelOfBlurWidth(int width);

    // Controls.
    QButtonGroup* LevelGroup() const { return m_pLevel; }
    QCheckBox* Side(int i) const { return m_pSides[i]; }
    QButtonGroup* FitGroup() const { return m_pFit; }
    QButtonGroup* FadeGroup() const { return m_pFade; }
    QSpinBox* Rotation() const { return m_pRotation; }
    QSlider* RotationSlider() const { return m_pSlider; }
    QPushButton* ResetButton() const { return m_pReset; }
    CTrimmingPreview* Preview() const { return m_pPreview; }
    QGroupBox* BlurBox() const { return m_pBlurBox; }
    QGroupBox* FitBox() const { return m_pFitBox; }
    QGroupBox* FadeBox() const { return m_pFadeBox; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HasPicture() const;
    bool TrimmingApplies() const;
    void LoadFromBackGround();
    void ReadControls();
    void ShowValues();
    void EnableControls();
    void UpdateLayout();
    void Apply();

    void OnLevel();
    void OnSide();
    void OnRotation(int value);
    void OnReset();
    void StoreFrame();

    Site m_site;
    CTxBackGround* m_pBackGround = nullptr;

    QGroupBox* m_pBlurBox;
    QButtonGroup* m_pLevel;
    QCheckBox* m_pSides[4];
    QGroupBox* m_pFitBox;
    QButtonGroup* m_pFit;
    CTrimmingPreview* m_pPreview;
    QLabel* m_pRotationLabels[4];
    QSlider* m_pSlider;
    QSpinBox* m_pRotation;
    QPushButton* m_pReset;
    QGroupBox* m_pFadeBox;
    QButtonGroup* m_pFade;

    int m_nLevel = 0;
    int m_nSides = 0;
    int m_nFit = 2;
    int m_nRotation = 0;
    int m_nFade = 0;
    bool m_bInitialised = false;
    bool m_bLoading = false;
};
