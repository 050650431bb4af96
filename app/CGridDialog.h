// The grid settings dialog "グリッドの設定": the grid pitch in whole millimetres, 1 to 100.
#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

class CGridDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 563; // dialog id (its help page)
    explicit CGridDialog(QWidget* parent = nullptr);

    int m_nPitch = 25; // mm

    // Puts the pitch into the field.
    void OnInitDialog();
    QLineEdit* GetPitchEdit() const { return m_edit; }
    // OK: a pitch outside 1..100 is refused with a message and the dialog stays open.
    void accept() override;

private:
    QLineEdit* m_edit = nullptr;
    QSpinBox* m_spin = nullptr;
};
