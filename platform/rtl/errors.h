// Exception types shared by every layer: the base error, the silent abort and conversion errors.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korva::rtl {

/// Base of every error the project raises. Carries a user-readable message; what() gives it
/// as UTF-8 for code that only knows std::exception.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

/// The silent abort: ends an operation without any message. Handlers and the application
/// object let it pass quietly; it is never shown.
class SilentAbort : public Error {
public:
    SilentAbort();
};

/// A text that could not be turned into a number or a date; the message names the text.
class ConversionError : public Error {
public:
    using Error::Error;
};

/// Raises the silent abort.
[[noreturn]] void abortSilently();

} // namespace korva::rtl
