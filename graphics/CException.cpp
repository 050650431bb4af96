#include "CException.h"

const char* CException::what() const noexcept
{
    return "CException";
}

QString CException::GetErrorMessage() const
{
    return QString::fromLatin1(what());
}
