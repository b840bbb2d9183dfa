// Server errors of the PostgreSQL back end, in the shape of Oracle's "ORA-nnnnn: text".
#pragma once

#include "platform/data/database_error.h"
#include "suitedb/sql/oracle_errors.h"

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

/// An error as the module knows them: message() is "ORA-nnnnn: text", nativeCode() the number.
/// The text never holds a password: statements sent to the server never carry one.
class PgError : public data::DatabaseError {
public:
    PgError(int code, const QString& text);
    int code() const noexcept { return nativeCode(); }
};

/// The Oracle error for a failed result: the SQLSTATE decides; an application error raised
/// by a server object with its own "ORA-nnnnn: text" keeps that text.
PgError errorOf(const PGresult* result);

/// The Oracle error for a connection that failed or was lost.
PgError connectionError(PGconn* connection, bool duringSession);

} // namespace korva::suitedb::postgres
