// The printer setup dialog: the print dialog in its setup-only form on the application's
// printer settings (the choice of printer and its options; nothing is printed).
#pragma once

#include <QPrintDialog>

class QPrinter;

class CPrintSetupDlg : public QPrintDialog {
    Q_OBJECT

public:
    explicit CPrintSetupDlg(QPrinter* printer, QWidget* parent = nullptr);
    ~CPrintSetupDlg() override;
};
