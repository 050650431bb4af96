#include "CPersonDataDialog.h"

#include "platform/MessageBox.h"

CPersonDataDialog::CPersonDataDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("名刺データ"));
}

CPersonDataDialog::~CPersonDataDialog() = default;

int CPersonDataDialog::exec()
{
    AfxMessageBox("名刺データの編集は、このバージョンでは使用できません。", MB_OK);
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
