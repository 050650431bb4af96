#include "CEPPrinterSetting.h"

int CEPPrinterSetting::AttachPrinter(const QString&, int)
{
    m_strPrinter.clear();
    return 0;
}

void CEPPrinterSetting::Reset()
{
    m_strPrinter.clear();
}

CDC* CEPPrinterSetting::CreatePrinterDC()
{
    return nullptr;
}

void CEPPrinterSetting::DeletePrinterDC(CDC*)
{ }

void CEPPrinterSetting::ApplyMediaSettings(int, const std::string&, int)
{ }

void CEPPrinterSetting::SetPaperSize(int, int, int, int)
{ }

int CEPPrinterSetting::IsRollPaperMode() const
{
    return 0;
}
