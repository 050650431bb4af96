/*
 * Holds the cause and file name of a file error, words the cause as a Japanese message, and maps
 * errno values to the causes that select those messages.
 */
#include "CFileException.h"
#include "FileErrorCause.h"

#include "platform/RegularFile.h"

#include <cerrno>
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
    case notRegularFile: return NotRegularFileText();
    // Also answers for none, genericError and values outside the enum, so there is a text for
    // every cause.
    default: return QStringLiteral("ファイルを読み書きできませんでした。");
    }
}

int FileErrorCause(int err)
{
    switch (err) {
    // Must differ from the errno constants below, since duplicate case labels do not compile.
    case kErrNotRegularFile: return CFileException::notRegularFile;
    case ENOENT:
    case ENOTDIR: return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return CFileException::accessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    case ESPIPE: return CFileException::badSeek;
    default: return CFileException::genericError;
    }
}
