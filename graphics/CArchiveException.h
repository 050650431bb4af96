// Error raised by CArchive when a stream cannot be read or written as the encoding requires.
#pragma once

#include "CException.h"

#include <QString>

class CArchiveException : public CException {
public:
    // Cause numbers carried by the error (the numbers are part of the program's error reports).
    enum Cause {
        none = 0,
        genericError = 1, // malformed data not covered by the causes below
        readOnly = 2,     // storing on a loading archive
        endOfFile = 3,    // a value, a string or a count cannot be completed from the stream
        writeOnly = 4,    // loading from a storing archive
        badIndex = 5,     // bad class or object index, unknown file version
        badClass = 6,     // unknown class name, over-long name, class not the required one
        badSchema = 7,    // stored schema of a non-versionable class differs from the current one
    };

    explicit CArchiveException(int cause = none, QString fileName = QString());

    QString GetErrorMessage() const override;

    int m_cause = none;
    QString m_strFileName;
};
