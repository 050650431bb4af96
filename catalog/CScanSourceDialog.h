// The choice of the scanner: the scanners found, the current default one chosen. After OK,
// m_nSelected is the index of the chosen entry in m_devices (-1: none).
#pragma once

#include "platform/SaneScanner.h"

#include <QDialog>
#include <vector>

class QListWidget;

class CScanSourceDialog : public QDialog {
    Q_OBJECT

public:
    explicit CScanSourceDialog(QWidget* parent = nullptr);
    ~CScanSourceDialog() override;

    std::vector<SaneDeviceInfo> m_devices;
    int m_nSelected = -1;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_list = nullptr;
};
