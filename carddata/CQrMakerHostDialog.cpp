/*
 * Registers the dialog's own QR control as the application's once construction is otherwise done
 * and withdraws it on destruction; both buttons merely hide the dialog, so a click leaves the
 * control in place.
 */
#include "CQrMakerHostDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CQrMakerHostDialog::CQrMakerHostDialog() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("QRMAKER"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buttons);
    hide();
    CQRmakerPro::SetAppControl(&m_control);
}

CQrMakerHostDialog::~CQrMakerHostDialog()
{
    // A control registered later by someone else must stay registered.
    if (CQRmakerPro::GetAppControl() == &m_control)
        CQRmakerPro::SetAppControl(nullptr);
}
