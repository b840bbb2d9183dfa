// PostgreSQL text of an Oracle-dialect syntax tree.
#pragma once

#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/syntax_tree.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace korva::suitedb::postgres {

/// What the emitter must know of the database to place a dotted name: the schemas (upper case),
/// the session-private tables ("S.T") and the server functions ("S.F" or "S.PKG.F" as Oracle
/// names them, upper case). The connection reads it from the server and refreshes it after DDL.
struct PgCatalog {
    QSet<QString> schemas;
    QSet<QString> temporaryTables;
    QSet<QString> functions;
    /// A function's Oracle name without its schema ("PKG.F" or "F") to its full name, when only
    /// one schema has it.
    std::map<QString, QString> unqualifiedFunctions;
    /// The columns of each table and view ("S.T"; a session-private table by its Oracle name),
    /// in their order: the analysis reads their types, writes are fitted to them.
    struct Column {
        QString name;
        sql::ValueType type = sql::ValueType::Unknown;
        int maxLength = 0;        // characters of a VARCHAR2(n) or CHAR(n); 0 for other types
        bool blankPadded = false; // CHAR(n), PostgreSQL's char(n)
    };
    std::map<QString, std::vector<Column>> columns;
    const Column* column(const QString& table, const QString& name) const;

    void addFunction(const QString& fullName);
};

/// One PostgreSQL command: its text with binds as $1..$n, and the upper-case bind names in that
/// order (one number per distinct name).
struct PgCommand {
    QString text;
    QStringList binds;
};

/// What an Oracle statement becomes. A block is several commands run as one transaction; DDL
/// may need preparatory ones (the schema). `changesCatalog` asks the connection to re-read the
/// catalog afterwards.
struct PgStatement {
    std::vector<PgCommand> commands;
    bool block = false;
    bool changesCatalog = false;
};

/// The schema of the emitter's own support objects (date arithmetic operators, Oracle-rule
/// functions, the register of session-private tables).
inline constexpr const char* supportSchema = "korva_sql";

/// Emits a parsed statement for PostgreSQL. Names are quoted as Oracle stores them (upper case
/// unless quoted), so result columns keep Oracle's names; `''` is NULL; DECODE, NVL, NVL2 and
/// `(+)` joins become standard SQL. The analysis stage of suitedb/sql runs first, over the
/// catalog's tables, and may rewrite the tree. Account, role and session statements are the
/// connection's business and are refused here. Throws PgError (ORA-03001 for a construct it does
/// not run) or the analysis's sql::ParseError (a `(+)` it cannot place, an unknown column, ...).
PgStatement emitPostgres(sql::Statement& statement, const PgCatalog& catalog);

/// The PostgreSQL type of an Oracle column type (NUMBER(p,s) → numeric(p,s), VARCHAR2 → varchar,
/// DATE → timestamp(0), BLOB → bytea).
QString postgresType(const sql::TypeName& type);

/// `"a"` with inner quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace korva::suitedb::postgres
