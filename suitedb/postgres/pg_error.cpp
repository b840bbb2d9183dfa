// SQLSTATEs of the PostgreSQL server mapped to the Oracle errors the module handles.
#include "suitedb/postgres/pg_error.h"

#include "suitedb/sql/function_rules.h"

#include <QRegularExpression>

#include <cstring>

namespace korva::suitedb::postgres {

// Turns a failed result or connection into a PgError that carries an Oracle error number both as
// its code and in its text, padded to five digits, so code 1 reads ORA-00001. errorOf compares the
// result's SQLSTATE with one known state after another and returns at the first match, taking
// object names from the result's diagnostic fields; a state that matches none becomes
// RecursiveSql. connectionError serves failures that have no result to read and goes by the
// connection's message text instead. Both hand the error back to the caller rather than throw it.
PgError::PgError(int code, const QString& text)
    : data::DatabaseError(QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text),
                          code) {}

namespace {

// libpq returns null for a field the server did not send, which becomes an empty string here. The
// text is copied, so it stays valid after the result is cleared.
QString field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

// "S.T" from the schema and table fields, as Oracle names an object.
QString objectName(const PGresult* r, int nameField) {
    // Without a schema the bare name is returned, so no stray leading dot reaches the message.
    const QString schema = field(r, PG_DIAG_SCHEMA_NAME);
    const QString name = field(r, nameField);
    return schema.isEmpty() ? name : schema + u'.' + name;
}

} // namespace

PgError errorOf(const PGresult* r) {
    const QString state = field(r, PG_DIAG_SQLSTATE);
    const QString primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
    // P0001 is the state of a PL/pgSQL RAISE EXCEPTION that names no other.
    if (state == QLatin1String("P0001")) {
        // A server object's own ORA text passes through unchanged.
        static const QRegularExpression ora(QStringLiteral("^ORA-(\\d{5}): (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // "ORA-20010: Bad value" splits into 20010 and "Bad value"; the PgError constructor writes
        // the prefix again, so passing the whole text would double it. The dot matches newlines
        // too, which keeps a message of several lines whole.
        const auto m = ora.match(primary);
        if (m.hasMatch())
            return PgError(m.captured(1).toInt(), m.captured(2));
        // A raise without an ORA prefix gets 20000, the first number of Oracle's range for
        // application errors.
        return PgError(20000, primary);
    }
    if (state == QLatin1String("23505"))
        return PgError(OraError::UniqueViolated, QStringLiteral("unique constraint (%1) violated")
                                                     .arg(objectName(r, PG_DIAG_CONSTRAINT_NAME)));
    if (state == QLatin1String("23502"))
        return PgError(OraError::CannotInsertNull,
                       QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")")
                           .arg(field(r, PG_DIAG_SCHEMA_NAME), field(r, PG_DIAG_TABLE_NAME),
                                field(r, PG_DIAG_COLUMN_NAME)));
    // A failing write on the child side starts "insert or update on table" instead, so the opening
    // words tell the two apart. This relies on the server's messages being in English.
    if (state == QLatin1String("23503")) {
        // The same state for both sides of the key: a delete of the parent names the
        // referencing table in its detail.
        const bool parent = primary.startsWith(QLatin1String("update or delete"));
        return parent ? PgError(OraError::ChildRecordFound,
                                QStringLiteral("integrity constraint (%1) violated - child "
                                               "record found")
                                    .arg(objectName(r, PG_DIAG_CONSTRAINT_NAME)))
                      : PgError(OraError::ParentKeyNotFound,
                                QStringLiteral("integrity constraint (%1) violated - parent key "
                                               "not found")
                                    .arg(objectName(r, PG_DIAG_CONSTRAINT_NAME)));
    }
    if (state == QLatin1String("23514"))
        return PgError(OraError::CheckViolated, QStringLiteral("check constraint (%1) violated")
                                                    .arg(objectName(r, PG_DIAG_CONSTRAINT_NAME)));
    if (state == QLatin1String("2201B")) { // "invalid regular expression: ..."
        // The state alone does not say which Oracle error applies, so the code is chosen from the
        // message. The entry found for it is used directly, so each code returned here must be
        // known to findOracleError.
        const int code = sql::regularExpressionError(primary);
        return PgError(code, QString::fromUtf8(findOracleError(code)->text));
    }
    if (state == QLatin1String("22012"))
        return PgError(OraError::DivisorIsZero, QStringLiteral("divisor is equal to zero"));
    if (state == QLatin1String("22P02")) {
        // One state covers unreadable input for many types, so the type is read from the message:
        // invalid input syntax for type numeric ends as InvalidNumber.
        if (primary.contains(QLatin1String("timestamp")) || primary.contains(QLatin1String("date")))
            return PgError(OraError::DateFormat,
                           QStringLiteral("literal does not match format string"));
        return PgError(OraError::InvalidNumber, QStringLiteral("invalid number"));
    }
    // 22007 is a text that cannot be read as a date, 22008 one with a field out of range, such as
    // 30 February.
    if (state == QLatin1String("22007") || state == QLatin1String("22008"))
        return PgError(OraError::DateFormat,
                       QStringLiteral("literal does not match format string"));
    if (state == QLatin1String("22003"))
        return PgError(OraError::PrecisionExceeded,
                       QStringLiteral("value larger than specified precision allowed for this "
                                      "column"));
    if (state == QLatin1String("22001"))
        return PgError(OraError::ValueTooLarge, QStringLiteral("value too large for column"));
    // Raised both by NOWAIT on a locked row or table and by an expired lock_timeout.
    if (state == QLatin1String("55P03"))
        return PgError(OraError::ResourceBusy,
                       QStringLiteral("resource busy and acquire with NOWAIT "
                                      "specified or timeout expired"));
    if (state == QLatin1String("40P01"))
        return PgError(OraError::Deadlock, QStringLiteral("deadlock detected while waiting for "
                                                          "resource"));
    // Arises under REPEATABLE READ or SERIALIZABLE, when a concurrent transaction's changes
    // conflict with this one.
    if (state == QLatin1String("40001"))
        return PgError(OraError::SerializeAccess,
                       QStringLiteral("can't serialize access for this transaction"));
    if (state == QLatin1String("42P01"))
        return PgError(OraError::TableNotFound, QStringLiteral("table or view does not exist"));
    if (state == QLatin1String("42703") || state == QLatin1String("42883")) {
        // Oracle names the identifier: the column as quoted, or the function without its
        // argument types.
        static const QRegularExpression named(
            QStringLiteral(R"re(^(?:column|function) "?([^"(]+)"?(?:\(.*\))? does not exist)re"));
        // "column t.foo does not exist" captures t.foo, and the last dotted section in capitals
        // gives "FOO"; "function nofn(integer) does not exist" gives "NOFN".
        const auto m = named.match(primary);
        if (m.hasMatch())
            return PgError(OraError::InvalidIdentifier,
                           QStringLiteral("\"%1\": invalid identifier")
                               .arg(m.captured(1).section(u'.', -1).toUpper()));
        // Other wordings land here with the server's text kept, such as "operator does not exist:
        // ..." or a column "of relation".
        return PgError(OraError::InvalidIdentifier,
                       QStringLiteral("invalid identifier: ") + primary);
    }
    if (state == QLatin1String("21000"))
        return PgError(OraError::SubqueryRows,
                       QStringLiteral("single-row subquery returns more than one row"));
    if (state == QLatin1String("42P07"))
        return PgError(OraError::NameInUse,
                       QStringLiteral("name is already used by an existing object"));
    if (state == QLatin1String("42501"))
        return PgError(OraError::InsufficientPrivileges, QStringLiteral("insufficient privileges"));
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return PgError(OraError::LogonDenied,
                       QStringLiteral("invalid username/password; logon denied"));
    if (state == QLatin1String("42601"))
        return PgError(OraError::InvalidStatement,
                       QStringLiteral("invalid SQL statement: ") + primary);
    // query_canceled: a statement_timeout ran out, or the statement was cancelled.
    if (state == QLatin1String("57014"))
        return PgError(OraError::UserCancel,
                       QStringLiteral("user requested cancel of current operation"));
    // Class 08 holds the connection exceptions, and 57P01 means an administrator ended the
    // session; either way the session is gone.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
        return PgError(OraError::EndOfCommunication,
                       QStringLiteral("end-of-file on communication channel"));
    // A null result, or one without an SQLSTATE, also ends here, because its fields read as empty.
    return PgError(OraError::RecursiveSql,
                   QStringLiteral("error occurred at recursive SQL level 1: ") + primary);
}

// A connection lost during a session is reported without looking at the handle, so the logon
// checks below apply only to connecting.
PgError connectionError(PGconn* connection, bool duringSession) {
    if (duringSession)
        return PgError(OraError::EndOfCommunication,
                       QStringLiteral("end-of-file on communication channel"));
    const QString message =
        connection ? QString::fromUtf8(PQerrorMessage(connection)).trimmed() : QString();
    // libpq's texts name the host, the user and the cause, never the password.
    if (message.contains(QLatin1String("password authentication failed")) ||
        message.contains(QLatin1String("no password supplied")) ||
        (message.contains(QLatin1String("role \"")) &&
         message.contains(QLatin1String("does not exist"))) ||
        (connection && PQconnectionNeedsPassword(connection)))
        return PgError(OraError::LogonDenied,
                       QStringLiteral("invalid username/password; logon denied"));
    // What is left, such as an unknown host or a refused port, counts as an unresolved identifier.
    // Only the first line is quoted, as libpq can write several when it tries more than one
    // address.
    return PgError(OraError::CannotResolveIdentifier,
                   QStringLiteral("TNS:could not resolve the connect identifier specified (%1)")
                       .arg(message.section(u'\n', 0, 0)));
}

} // namespace korva::suitedb::postgres
