// The hidden dialog that holds the application's one QR code control. The main frame makes it
// once, when its window is made, and owns it; while it exists its control is the application's
// QR control (CQRmakerPro::GetAppControl).
#pragma once

#include "CQRmakerPro.h"

#include <QDialog>

class CQrMakerHostDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 656;
    static constexpr int kControlId = 2037;

    // Made without a parent and hidden at once; registers its control as the application's.
    CQrMakerHostDialog();
    ~CQrMakerHostDialog() override;

    CQRmakerPro* GetControl() { return &m_control; }

private:
    CQRmakerPro m_control;
};
