// Error raised for an operation the object does not support (for example storing an object whose
// class cannot be stored).
#pragma once

#include "CException.h"

class CNotSupportedException : public CException {
public:
    QString GetErrorMessage() const override;
};
