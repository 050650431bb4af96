#include "CArchiveException.h"

#include <utility>

CArchiveException::CArchiveException(int cause, QString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName))
{ }

QString CArchiveException::GetErrorMessage() const
{
    // The reason alone: the open and save reports name the file themselves.
    switch (m_cause) {
    case genericError: return QStringLiteral("ファイルの内容が壊れています。");
    case readOnly: return QStringLiteral("読み込み用に開いたファイルに書き込もうとしました。");
    case endOfFile:
        return QStringLiteral(
            "ファイルが途中で終わっています。壊れているか、最後まで保存されていないファイルです。");
    case writeOnly: return QStringLiteral("書き込み用に開いたファイルから読み込もうとしました。");
    case badIndex:
        return QStringLiteral("ファイルの形式が正しくないか、このプログラムでは読めない形式です。");
    case badClass:
        return QStringLiteral("ファイルに、このプログラムの知らない種類のデータが含まれています。");
    case badSchema:
        return QStringLiteral("ファイルに、このプログラムの版では読めないデータが含まれています。");
    default: return QStringLiteral("ファイルの形式が正しくありません。");
    }
}
