// Error raised to abandon an operation that has already told the user (or needs not): painting
// or printing stops silently where the view's drawing and printing code catch it.
#pragma once

#include "CException.h"

class CUserException : public CException {
public:
    QString GetErrorMessage() const override;
};
