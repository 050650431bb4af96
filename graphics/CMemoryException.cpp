#include "CMemoryException.h"

QString CMemoryException::GetErrorMessage() const
{
    return QStringLiteral("out of memory");
}
