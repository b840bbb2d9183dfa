// SQLite failures as Oracle's errors, chosen by SQLite's extended result codes.
#include "suitedb/engine/sqlite_errors.h"

#include "suitedb/engine/server_error.h"

#include <QRegularExpression>
#include <cstring>

namespace korva::suitedb::detail {

namespace {

// Rows of a one-column query on the failed statement's connection; empty on any failure (the
// names are a courtesy of the message, never a reason to lose the error itself).
QStringList column(sqlite3* db, const char* sql, const QString& arg) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves `st` null, and finalizing a null statement does nothing, so this
    // exit hands back an empty list with nothing left open.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return out;
    }
    // The bytes need a variable of their own: SQLITE_STATIC makes SQLite keep the pointer without
    // copying, so they must live until the last step below.
    const QByteArray utf8 = arg.toUtf8();
    sqlite3_bind_text(st, 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // A NULL value comes back as a null pointer. It still adds an empty string, so the list
        // has one entry per row.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out.push_back(QString::fromUtf8(text ? text : ""));
    }
    sqlite3_finalize(st);
    return out;
}

// Folds a name as Oracle does, so that names from different places compare equal: pk_x gives PK_X,
// while "Pk_x" in quotes gives Pk_x with its case kept. The size test stops a single quote
// character from counting as both the opening and the closing one.
QString unquoted(QString name) {
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2);
    return name.toUpper();
}

// The schema and the table of SQLite's table name.
std::pair<QString, QString> splitName(const QString& sqliteName, const QSet<QString>& schemas) {
    // With HR among the schemas, HR__EMP gives HR and EMP; without it the whole name comes back
    // with an empty schema. Only the first "__" splits, so HR__A__B gives HR and A__B. A name that
    // begins with "__" has no schema.
    const qsizetype at = sqliteName.indexOf(QLatin1String("__"));
    if (at > 0 && schemas.contains(sqliteName.left(at)))
        return {sqliteName.left(at), sqliteName.mid(at + 2)};
    return {QString(), sqliteName};
}

// The name of the constraint a table's definition gives to a key over `columns`
// ("CONSTRAINT PK_X PRIMARY KEY (A, B)"); empty when the key has no name there.
QString constraintName(sqlite3* db, const QString& table, const QStringList& columns) {
    const QStringList ddl =
        column(db, "SELECT SQL FROM SQLITE_MASTER WHERE TYPE = 'table' AND NAME = ?1", table);
    if (ddl.isEmpty())
        return {};
    // Compiled once for all calls. Group 1 is the constraint's name, quoted or plain, and group 2
    // is the column list up to the first closing parenthesis.
    static const QRegularExpression key(
        QStringLiteral(R"(CONSTRAINT\s+("[^"]+"|\w+)\s+(?:PRIMARY\s+KEY|UNIQUE)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = key.globalMatch(ddl.front()); it.hasNext();) {
        const auto m = it.next();
        // A table may have several named keys, so the columns decide which one is meant. Both
        // sides must hold the same names in the same order: (A, b) folds to A, B and matches a
        // message that lists T.A, T.B.
        QStringList keyColumns;
        for (const QString& c : m.captured(2).split(u','))
            keyColumns.push_back(unquoted(c));
        if (keyColumns == columns)
            return unquoted(m.captured(1));
    }
    return {};
}

// SCHEMA.NAME of the unique index or key that `message` ("UNIQUE constraint failed: T.A, T.B"
// or "... failed: index 'I'") reports.
QString uniqueKeyName(sqlite3* db, const QString& message, const QSet<QString>& schemas) {
    // Takes everything after the first colon, later colons included: "UNIQUE constraint failed:
    // T.A, T.B" leaves "T.A, T.B".
    const QString detail = message.section(u':', 1).trimmed();
    // This form already names the index, so no lookup is needed. Seven characters of prefix and
    // the closing quote are cut off: index 'HR__UX' gives HR__UX, then HR.UX when HR is a schema.
    if (detail.startsWith(QLatin1String("index '")))
        return oracleName(detail.mid(7).chopped(1), schemas);
    QString table;
    QStringList columns;
    // Each part repeats the same table, so overwriting `table` on every pass is harmless; the
    // columns gather in the order of the message.
    for (const QString& part : detail.split(QLatin1String(", "))) {
        table = part.section(u'.', 0, 0);
        columns.push_back(part.section(u'.', 1));
    }
    const auto [schema, plain] = splitName(table, schemas);
    const QString prefix = schema.isEmpty() ? QString() : schema + u'.';
    QString origin;
    // column() returns one value per row, so the index name and its origin travel joined by '|'
    // and are split again below.
    for (const QString& row :
         column(db, "SELECT NAME || '|' || ORIGIN FROM PRAGMA_INDEX_LIST(?1) WHERE \"unique\" = 1",
                table)) {
        const QString index = row.section(u'|', 0, 0);
        // Ordering by SEQNO makes the list comparable with the message's columns. An index over
        // the same columns in another order is a different key and is passed over.
        if (column(db, "SELECT NAME FROM PRAGMA_INDEX_INFO(?1) ORDER BY SEQNO", index) != columns)
            continue;
        origin = row.section(u'|', 1);
        // Origin "c" marks an index made by CREATE INDEX, which has a name of its own. For "u" and
        // "pk" SQLite made up the index name, so the search goes on in the table's definition.
        if (origin == QLatin1String("c"))
            return oracleName(index, schemas);
        // The first matching index settles it. Its origin is kept because the fallback name at the
        // end takes its suffix from it: "u" gives _UK, anything else _PK.
        break;
    }
    // A key of the table's definition (also an INTEGER PRIMARY KEY, which has no index).
    if (const QString name = constraintName(db, table, columns); !name.isEmpty())
        return prefix + name;
    // Oracle's name for a key created without one.
    return prefix + QStringLiteral("SYS_C_") + plain +
           (origin == QLatin1String("u") ? QStringLiteral("_UK") : QStringLiteral("_PK"));
}

// ("SCHEMA"."TABLE"."COLUMN") of "NOT NULL constraint failed: S__T.C".
QString nullColumn(const QString& message, const QSet<QString>& schemas) {
    // For "NOT NULL constraint failed: HR__EMP.NAME" this leaves HR__EMP.NAME, which ends as
    // "HR"."EMP"."NAME", or as "HR__EMP"."NAME" when HR is no known schema.
    const QString detail = message.section(u':', 1).trimmed();
    const auto [schema, table] = splitName(detail.section(u'.', 0, 0), schemas);
    QStringList parts;
    if (!schema.isEmpty())
        parts.push_back(schema);
    parts << table << detail.section(u'.', 1);
    return u'"' + parts.join(QLatin1String("\".\"")) + u'"';
}

} // namespace

QString oracleName(const QString& sqliteName, const QSet<QString>& schemas) {
    const auto [schema, name] = splitName(sqliteName, schemas);
    return schema.isEmpty() ? name : schema + u'.' + name;
}

// Works in two passes: first the full extended code, which tells the kinds of constraint apart,
// then its low byte for the broader failures. Whatever neither pass handles ends in the
// RecursiveSql error, so the function never returns.
void throwSqliteError(sqlite3* db, int rc, const QSet<QString>& schemas, bool updating) {
    int code = rc;
    // The connection's extended code is trusted only when its low byte agrees with `rc`; otherwise
    // it belongs to another failure and `rc` stands. For rc 19 and extended code 2067, 2067 & 0xff
    // is 19, so the code becomes 2067, SQLITE_CONSTRAINT_UNIQUE.
    if (const int ext = sqlite3_extended_errcode(db); (ext & 0xff) == (rc & 0xff))
        code = ext;
    // Must be copied before anything else runs on `db`: uniqueKeyName makes queries on the same
    // connection, and these replace the message.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    switch (code) {
    // SQLite has one code for both statements, so the caller's `updating` flag picks between
    // Oracle's two errors.
    case SQLITE_CONSTRAINT_NOTNULL:
        if (updating)
            throw ServerError(
                OraError::CannotUpdateToNull,
                QStringLiteral("cannot update (%1) to NULL").arg(nullColumn(msg, schemas)));
        throw ServerError(
            OraError::CannotInsertNull,
            QStringLiteral("cannot insert NULL into (%1)").arg(nullColumn(msg, schemas)));
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        // CREATE SEQUENCE is a row of the engine's table: a second one is a name in use.
        if (msg.contains(QLatin1String("KORVA_ENGINE_SEQUENCES.NAME")))
            throw ServerError(OraError::NameInUse,
                              QStringLiteral("name is already used by an existing object"));
        throw ServerError(
            OraError::UniqueViolated,
            QStringLiteral("unique constraint (%1) violated").arg(uniqueKeyName(db, msg, schemas)));
    // SQLite's message for a foreign key names no constraint, so none can be shown here.
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        throw ServerError(OraError::ParentKeyNotFound,
                          QStringLiteral("integrity constraint violated - parent key not found"));
    // The text after the colon is the constraint's name, from which only the schema prefix has to
    // be translated.
    case SQLITE_CONSTRAINT_CHECK:
        throw ServerError(OraError::CheckViolated,
                          QStringLiteral("check constraint (%1) violated")
                              .arg(oracleName(msg.section(u':', 1).trimmed(), schemas)));
    default:
        break;
    }
    // The low byte is the primary code, so the variants share one case: SQLITE_BUSY_SNAPSHOT is
    // 517, and 517 & 0xff is 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw ServerError(OraError::BlockCorrupted,
                          QStringLiteral("ORACLE data block corrupted: the database file is "
                                         "damaged (%1)")
                              .arg(msg));
    case SQLITE_FULL:
        throw ServerError(OraError::UnableToExtend,
                          QStringLiteral("unable to extend: the database or its disk is full "
                                         "(%1)")
                              .arg(msg));
    case SQLITE_READONLY:
        throw ServerError(OraError::ReadOnlyDatabase,
                          QStringLiteral("database open for read-only access (%1)").arg(msg));
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw ServerError(
            OraError::ResourceBusy,
            QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    case SQLITE_ERROR: {
        // SQLite gives one code to every compile error: only its text tells them apart.
        auto after = [&msg](const char* prefix) {
            // Cuts by length without looking, so each caller tests the same prefix with startsWith
            // first. "no such column: E.X" gives E.X.
            return msg.mid(static_cast<qsizetype>(std::strlen(prefix))).trimmed();
        };
        if (msg.startsWith(QLatin1String("no such table")) ||
            msg.startsWith(QLatin1String("unknown database")) ||
            msg.startsWith(QLatin1String("no such view")))
            throw ServerError(OraError::TableNotFound,
                              QStringLiteral("table or view does not exist"));
        if (msg.startsWith(QLatin1String("no such column:")))
            throw ServerError(
                OraError::InvalidIdentifier,
                QStringLiteral("\"%1\": invalid identifier").arg(after("no such column:")));
        if (msg.startsWith(QLatin1String("no such function:")))
            throw ServerError(
                OraError::InvalidIdentifier,
                QStringLiteral("\"%1\": invalid identifier").arg(after("no such function:")));
        if (msg.startsWith(QLatin1String("ambiguous column name")))
            throw ServerError(OraError::AmbiguousColumn,
                              QStringLiteral("column ambiguously defined"));
        if (msg.startsWith(QLatin1String("wrong number of arguments")))
            throw ServerError(OraError::InvalidArgumentCount,
                              QStringLiteral("invalid number of arguments"));
        // Searched anywhere in the text, because SQLite puts the offending token first, as in near
        // "FROM": syntax error.
        if (msg.contains(QLatin1String("syntax error")) ||
            msg.startsWith(QLatin1String("incomplete input")))
            throw ServerError(OraError::InvalidStatement,
                              QStringLiteral("invalid SQL statement (%1)").arg(msg));
        if (msg.contains(QLatin1String("already exists")))
            throw ServerError(OraError::NameInUse,
                              QStringLiteral("name is already used by an existing object"));
        // An unknown text falls through to the general error below, which carries SQLite's message
        // whole.
        break;
    }
    default:
        break;
    }
    throw ServerError(OraError::RecursiveSql,
                      QStringLiteral("error occurred at recursive SQL level 1: %1").arg(msg));
}

} // namespace korva::suitedb::detail
