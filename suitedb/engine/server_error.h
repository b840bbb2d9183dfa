// Errors the embedded suite database raises, in the shape of Oracle's "ORA-nnnnn: text".
#pragma once

#include "platform/data/database_error.h"

namespace korva::suitedb {

/// A server error: an Oracle-style code and its text. message() is "ORA-nnnnn: text" (five digits),
/// so a message translator that recognises Oracle codes recognises ours. Server objects raise
/// application errors the same way: `throw ServerError(20001, "Empresa inexistente")`.
/// The text must never hold a password; statements are masked before they go into an error.
class ServerError : public data::DatabaseError {
public:
    ServerError(int code, const QString& text);
    /// The Oracle error number (942 for ORA-00942).
    int code() const noexcept { return nativeCode(); }
    /// The text after "ORA-nnnnn: ".
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

/// Frequent server errors.
namespace ora {
inline constexpr int TableNotFound = 942;     // table or view does not exist
inline constexpr int InvalidIdentifier = 904; // invalid identifier
inline constexpr int InvalidNumber = 1722;    // invalid number
inline constexpr int DateFormat = 1861;       // literal does not match format string
inline constexpr int Unimplemented = 3001;    // unimplemented feature
inline constexpr int LogonDenied = 1017;      // invalid username/password; logon denied
inline constexpr int NotDeclared = 6550;      // identifier must be declared (PL/SQL)
} // namespace ora

} // namespace korva::suitedb
