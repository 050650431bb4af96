#include "CMemoryException.h"

QString CMemoryException::GetErrorMessage() const
{
    return QStringLiteral("メモリが足りません。");
}
