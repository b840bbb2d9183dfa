// Errors the embedded suite database raises, in the shape of Oracle's "ORA-nnnnn: text".
#pragma once

#include "platform/data/database_error.h"
#include "suitedb/sql/oracle_errors.h"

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

} // namespace korva::suitedb
