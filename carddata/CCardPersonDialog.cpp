#include "CCardPersonDialog.h"

CCardPersonDialog::CCardPersonDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("印刷する人の指定"));
}

CCardPersonDialog::~CCardPersonDialog() = default;

int CCardPersonDialog::exec()
{
    m_nResult = 1;
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
}
