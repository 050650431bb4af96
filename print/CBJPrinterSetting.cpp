#include "CBJPrinterSetting.h"

int CBJPrinterSetting::AttachPrinter(const QString&, int)
{
    m_strPrinter.clear();
    return 0;
}

void CBJPrinterSetting::Reset()
{
    m_strPrinter.clear();
}

CDC* CBJPrinterSetting::CreatePrinterDC()
{
    return nullptr;
}

void CBJPrinterSetting::DeletePrinterDC(CDC*)
{ }

void CBJPrinterSetting::ApplyMediaSettings(int, const std::string&, int)
{ }

void CBJPrinterSetting::SetPaperSize(int, int, int, int)
{ }

int CBJPrinterSetting::IsPhotoPaperMode() const
{
    return 0;
}
