// A PostgreSQL session's catalog: the schemas, session-private tables and server functions the
// emitter reads, and this session's private tables made when missing.
#include "suitedb/postgres/pg_connection.h"

#include "suitedb/postgres/pg_private.h"

namespace korva::suitedb::postgres {

using namespace detail;

// Rebuilds the emitter's catalog from the server's system tables in a local PgCatalog and puts it
// in place only after the last query, so an exception on the way leaves catalog_ and emitted_ as
// they were. This session's private tables are created before the column query runs, because that
// query finds them in the session's temporary schema. execute() calls this after a statement
// marked changesCatalog, once its commands have gone through, so that the next statement is
// emitted against the new objects.
void PgConnection::refreshCatalog() {
    PgCatalog c;
    for (const auto& row :
         executeNative(QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname "
                                      "= pg_catalog.upper(nspname) AND nspname !~ '^PG_'"))
             .rows)
        c.schemas.insert(row[0].toString());
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT n.nspname || '.' || p.proname FROM pg_catalog.pg_proc p JOIN "
                            "pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname "
                            "= pg_catalog.upper(n.nspname) AND n.nspname !~ '^PG_'"))
             .rows)
        c.addFunction(row[0].toString());
    // to_regclass gives NULL for a table that does not exist instead of raising an error, so a
    // database without this table simply has no private tables to make.
    const auto registered = executeNative(
        QStringLiteral("SELECT pg_catalog.to_regclass('korva_sql.temporary_table') IS NOT NULL"));
    if (!registered.rows.empty() && registered.rows[0][0].toDouble() != 0) {
        for (const auto& row :
             executeNative(QStringLiteral("SELECT table_name, definition FROM "
                                          "korva_sql.temporary_table ORDER BY table_name"))
                 .rows) {
            // The whole name, such as "S.T", is quoted as one identifier, so its point does not
            // name a schema. IF NOT EXISTS lets a later refresh keep the table and the rows this
            // session has already put in it.
            const QString name = row[0].toString();
            c.temporaryTables.insert(name);
            // The definitions are the emitter's own text, kept by the database's owner.
            executeNative(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") +
                          quoteIdentifier(name) + u' ' + row[1].toString());
        }
    }
    // Columns of the schemas' tables and views, and of this session's private tables (named
    // "S.T" in its temporary schema), in their order.
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT CASE WHEN c.relnamespace = pg_catalog.pg_my_temp_schema() "
                            "THEN c.relname ELSE n.nspname || '.' || c.relname END, a.attname, "
                            "t.typcategory, CASE WHEN t.typcategory = 'S' AND a.atttypmod > 4 "
                            "THEN a.atttypmod - 4 ELSE 0 END, (t.typname = 'bpchar')::integer FROM "
                            "pg_catalog.pg_attribute a JOIN "
                            "pg_catalog.pg_class c ON c.oid = a.attrelid JOIN "
                            "pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN "
                            "pg_catalog.pg_type t ON t.oid = a.atttypid WHERE c.relkind IN ('r', "
                            "'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped AND ((n.nspname = "
                            "pg_catalog.upper(n.nspname) AND n.nspname !~ '^PG_') OR "
                            "c.relnamespace = pg_catalog.pg_my_temp_schema()) ORDER BY 1, "
                            "a.attnum"))
             .rows) {
        const QString category = row[2].toString();
        const sql::ValueType type = category == QLatin1String("N")   ? sql::ValueType::Number
                                    : category == QLatin1String("S") ? sql::ValueType::Text
                                    : category == QLatin1String("D") ? sql::ValueType::Date
                                                                     : sql::ValueType::Unknown;
        // The query's order makes push_back keep the columns in table order. The length comes from
        // atttypmod, which counts 4 more than declared: VARCHAR(30) has 34 and gives 30, while a
        // text without a limit has -1 and gives 0.
        c.columns[row[0].toString()].push_back(
            {row[1].toString(), type, static_cast<int>(row[3].toDouble()), row[4].toDouble() != 0});
    }
    catalog_ = std::move(c);
    // Statements already emitted were worded for the old catalog and must be emitted again. A
    // statement still running survives this, since execute() holds its own shared pointer to it.
    emitted_.clear();
}

} // namespace korva::suitedb::postgres
