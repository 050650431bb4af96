#include "CArchiveException.h"

#include <utility>

CArchiveException::CArchiveException(int cause, QString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName))
{ }

QString CArchiveException::GetErrorMessage() const
{
    const char* text = "archive error";
    switch (m_cause) {
    case genericError: text = "malformed data"; break;
    case readOnly: text = "the archive is for loading"; break;
    case endOfFile: text = "unexpected end of file"; break;
    case writeOnly: text = "the archive is for storing"; break;
    case badIndex: text = "bad object or class index"; break;
    case badClass: text = "bad class"; break;
    case badSchema: text = "bad schema"; break;
    default: break;
    }
    QString msg = QStringLiteral("%1 (cause %2)").arg(QString::fromLatin1(text)).arg(m_cause);
    if (!m_strFileName.isEmpty())
        msg += QStringLiteral(": ") + m_strFileName;
    return msg;
}
