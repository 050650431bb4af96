// The settings page of the QR sheet: the telephone form of the phone-book text (ドコモ MECARD,
// ボーダフォン MEMORY), the size preset, and with 任意 the level, version and cell size; the
// quiet zone, the automatic growth and the white background.
#pragma once

#include "CTxPropertyPage.h"

#include "carddata/QrSettings.h"

class CQrCodeSheet;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CQrPropertyDialog : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 658; // dialog id (its help page)
    static constexpr double kMinCell = 0.35;
    static constexpr double kMaxCell = 1.00;

    explicit CQrPropertyDialog(CQrCodeSheet* sheet, QWidget* parent = nullptr);

    // The sheet's settings into the working copy and the controls.
    void Refresh();
    // The controls into the working copy and the sheet's settings; 0 before the page was shown.
    int StoreValues();
    const QrSettings& Working() const { return m_work; }
    bool IsInitialised() const { return m_initialised; }

    // "%.2f × %.2f mm": the side of the code without its quiet zone.
    static QString SizeText(const QrSettings& settings);
    // value stepped by delta hundredths within 0.35..1.00; false when it stays as it was.
    static bool StepCellSize(double& value, int delta);
    // A typed cell size: true with the value when it is a number in 0.35..1.00.
    static bool ParseCellSize(const QString& text, double& value);

    // User actions, as the controls run them.
    void ChoosePreset(int preset);
    void StepSpin(int delta);

    QRadioButton* FormRadio(int i) const { return m_form[i]; }
    QComboBox* PresetCombo() const { return m_preset; }
    QComboBox* LevelCombo() const { return m_level; }
    QComboBox* VersionCombo() const { return m_version; }
    QComboBox* MarginCombo() const { return m_margin; }
    QLineEdit* CellEdit() const { return m_cell; }
    QSpinBox* CellSpin() const { return m_spin; }
    QCheckBox* AutoGrowCheck() const { return m_autoGrow; }
    QCheckBox* WhiteCheck() const { return m_white; }
    QLabel* SizeLabel() const { return m_sizeText; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadControls();
    // Combos and checks into the working copy (not the form, not the cell size).
    void TakeControls();
    void UpdateSizeText();
    void EnableControls();
    void NotifyOwner();
    bool Acting() const;

    CQrCodeSheet* m_sheet;
    QrSettings m_work;
    bool m_initialised = false;
    bool m_loading = false;
    QRadioButton* m_form[2] = {};
    QComboBox* m_preset = nullptr;
    QComboBox* m_level = nullptr;
    QComboBox* m_version = nullptr;
    QComboBox* m_margin = nullptr;
    QLineEdit* m_cell = nullptr;
    QSpinBox* m_spin = nullptr;
    QCheckBox* m_autoGrow = nullptr;
    QCheckBox* m_white = nullptr;
    QLabel* m_sizeText = nullptr;
};
