#include "CUserException.h"

QString CUserException::GetErrorMessage() const
{
    return QStringLiteral("The operation was abandoned.");
}
