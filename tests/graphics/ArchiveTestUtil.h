// Helpers of the archive tests: hex byte strings and storing into / loading from memory.
#pragma once

#include "graphics/CArchive.h"

#include <QByteArray>
#include <functional>
#include <string>

// "FF 00 0a" -> bytes; blanks are ignored.
inline QByteArray Hex(const std::string& text)
{
    return QByteArray::fromHex(QByteArray::fromStdString(text));
}

// What the function writes into a storing memory archive.
inline QByteArray Stored(const std::function<void(CArchive&)>& write)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    write(ar);
    ar.Close();
    return bytes;
}

// Runs the function on a loading archive over the bytes.
inline void Loaded(const QByteArray& bytes, const std::function<void(CArchive&)>& read)
{
    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    read(ar);
}

// The cause of the CArchiveException the function raises, or -1 when it raises none.
inline int ArchiveCause(const QByteArray& bytes, const std::function<void(CArchive&)>& read)
{
    try {
        Loaded(bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}
