#include "CFileException.h"

#include <utility>

CFileException::CFileException(int cause, QString fileName)
    : m_cause(cause), m_strFileName(std::move(fileName))
{ }

QString CFileException::GetErrorMessage() const
{
    switch (m_cause) {
    case fileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case accessDenied: return QStringLiteral("ファイルを使う権限がありません。");
    case badSeek: return QStringLiteral("ファイルの中の位置を移せませんでした。");
    case hardIO: return QStringLiteral("ファイルの読み書き中に入出力エラーが起きました。");
    case diskFull: return QStringLiteral("ディスクの空きが足りません。");
    case endOfFile: return QStringLiteral("ファイルが途中で終わっています。");
    default: return QStringLiteral("ファイルを読み書きできませんでした。");
    }
}
