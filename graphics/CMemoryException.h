// Error raised when an object or a block cannot be allocated.
#pragma once

#include "CException.h"

class CMemoryException : public CException {
public:
    QString GetErrorMessage() const override;
};
