#include "CNotSupportedException.h"

QString CNotSupportedException::GetErrorMessage() const
{
    return QStringLiteral("operation not supported");
}
