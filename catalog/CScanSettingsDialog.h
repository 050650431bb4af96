// The scanner's own dialog: resolution, colour mode and the area to scan, offered as the
// device allows them. The caller fills the members from the device, runs the dialog and, after
// OK (スキャン), sets the device from them.
#pragma once

#include <QDialog>
#include <QRectF>
#include <QStringList>
#include <vector>

class QComboBox;
class QDoubleSpinBox;

class CScanSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit CScanSettingsDialog(QWidget* parent = nullptr);
    ~CScanSettingsDialog() override;

    QString m_strDevice;               // caption
    std::vector<double> m_resolutions; // choices in dpi (empty: no resolution option)
    double m_dResolution = 0;
    QStringList m_modes; // empty: no mode option
    QString m_strMode;
    QRectF m_limits; // largest area in mm (empty: no area options)
    QRectF m_area;   // chosen area in mm (left, top, right, bottom as a rectangle)

    void accept() override;
    // The name shown for a scanner's colour mode (m_modes and m_strMode keep the device's own).
    static QString ModeText(const QString& mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* m_resolution = nullptr;
    QComboBox* m_mode = nullptr;
    QDoubleSpinBox* m_edge[4] = {};
};
