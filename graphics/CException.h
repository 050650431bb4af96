// Base of the errors raised by the archive and the file layer. Thrown by value, caught by
// reference (catch (const CException& e)).
#pragma once

#include <QString>
#include <exception>
#include <string>

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;

    const char* what() const noexcept override;
    // A one-line description for logs and message boxes.
    virtual QString GetErrorMessage() const;
};
