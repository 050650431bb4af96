// Error raised by the file layer below an archive (the device could not be read or written).
#pragma once

#include "CException.h"

#include <QString>

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericError = 1,
        fileNotFound = 2,
        accessDenied = 5,
        badSeek = 9,
        hardIO = 10,
        diskFull = 13,
        endOfFile = 14,
        notRegularFile = 15, // a named pipe, a device, a folder: nothing is read from it
    };

    explicit CFileException(int cause = none, QString fileName = QString());

    QString GetErrorMessage() const override;

    int m_cause = none;
    QString m_strFileName;
};
