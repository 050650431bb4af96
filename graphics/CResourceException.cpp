#include "CResourceException.h"

QString CResourceException::GetErrorMessage() const
{
    return QStringLiteral("A drawing resource could not be obtained.");
}
