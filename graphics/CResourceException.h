// Error raised when a drawing resource (a device context handle, a pen, a brush) cannot be had.
#pragma once

#include "CException.h"

class CResourceException : public CException {
public:
    QString GetErrorMessage() const override;
};
