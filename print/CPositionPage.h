// The property page "位置": the position, size and rotation angle of a part typed as texts
// (millimetres and degrees). The arrows beside the position and size fields step the number by
// 0.1 mm without limit; the angle must lie in 0..360 when the page is left.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSpinBox;

class CPositionPage : public QWidget {
public:
    static constexpr int IDD = 520; // dialog id (its help page)
    explicit CPositionPage(QWidget* parent = nullptr);

    // The five texts exchanged with the fields.
    QString m_strX, m_strY, m_strWidth, m_strHeight, m_strAngle;
    int m_bSizeEditable = 1;
    int m_bAngleEditable = 1;

    // Fills the fields from the texts and sets up the spins and the two switches.
    void OnInitDialog();
    // Reads the fields into the texts; answers false (with the message, the focus on the angle)
    // when the angle lies outside 0..360.
    bool OnKillActive();
    // A step of n notches of the spin of a field (0 X, 1 Y, 2 width, 3 height).
    void StepField(int field, int n);

    QLineEdit* GetEdit(int field) const { return m_edit[field]; }      // 0..4, 4 the angle
    QLabel* GetSizeText(int field) const { return m_sizeText[field]; } // 0 width, 1 height
    QSpinBox* GetSpin(int field) const { return m_spin[field]; }       // 0..4

    // The angle text read as an integer the way the page does (leading number, else 0).
    static int AngleValue(const QString& text);

private:
    QLineEdit* m_edit[5] = {};
    QSpinBox* m_spin[5] = {};
    QLabel* m_sizeText[2] = {};
    QWidget* m_angleLabel = nullptr;
    QWidget* m_angleUnit = nullptr;
};
