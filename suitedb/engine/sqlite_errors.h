// Private: SQLite failures as Oracle's errors.
#pragma once

#include <QSet>
#include <QString>
#include <sqlite3.h>

namespace korva::suitedb::detail {

/// Throws the ServerError that Oracle raises for the failure `rc` of a statement on `db`
/// (an extended result code; the connection's message is read for the names in it). Constraint
/// failures name the Oracle objects: `schemas` tells a schema prefix "S__" of SQLite's names.
/// See docs/suitedb-engine.md for the table.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc, const QSet<QString>& schemas,
                                   bool updating = false);

/// "S.N" for SQLite's "S__N" when S is a schema, else the name as it is.
QString oracleName(const QString& sqliteName, const QSet<QString>& schemas);

} // namespace korva::suitedb::detail
