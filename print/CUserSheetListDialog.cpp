#include "CUserSheetListDialog.h"

CUserSheetListDialog::CUserSheetListDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ユーザーシート作成"));
}

CUserSheetListDialog::~CUserSheetListDialog() = default;

int CUserSheetListDialog::LoadPaperFile(const QString&, int)
{
    return 0;
}

int CUserSheetListDialog::SavePaperFile(const QString&)
{
    return 0;
}
