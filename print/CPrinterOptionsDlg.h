// The editor of a print queue's options, opened by the properties button of the printer setup
// dialog: one box for each option the queue offers, showing the choice of the given driver state.
// Choices go into a copy of the state; OK keeps it when the queue accepts it, Cancel drops it.
#pragma once

#include "CPrinterDriver.h"

#include <QDialog>

class QComboBox;
class QLabel;

class CPrinterOptionsDlg : public QDialog {
    Q_OBJECT

public:
    CPrinterOptionsDlg(CPrinterDriver& driver, const QString& device,
                       const CPrinterDriverState& state, QWidget* parent = nullptr);
    ~CPrinterOptionsDlg() override;

    // The state with the user's choices (the given one until OK).
    const CPrinterDriverState& State() const { return m_state; }
    // The box of an option, or null when the queue does not offer it.
    QComboBox* OptionBox(const QString& keyword) const;
    bool HasOptions() const { return !m_options.empty(); }

    void accept() override;

private:
    void OnChoice(std::size_t option);

    CPrinterDriver& m_driver;
    QString m_device;
    CPrinterDriverState m_state;
    CPrinterDriverState m_edited;
    CDriverOptionList m_options;
    std::vector<QComboBox*> m_boxes;
    QLabel* m_message = nullptr;
};
