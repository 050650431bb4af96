#include "CFileException.h"

#include <utility>

CFileException::CFileException(int cause, QString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName))
{ }

QString CFileException::GetErrorMessage() const
{
    QString msg = QStringLiteral("file error (cause %1)").arg(m_cause);
    if (!m_strFileName.isEmpty())
        msg += QStringLiteral(": ") + m_strFileName;
    return msg;
}
