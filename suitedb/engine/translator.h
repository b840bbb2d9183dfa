// Private: translation of one Oracle statement into SQLite statements.
#pragma once

#include "suitedb/engine/server_catalog.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace korva::suitedb::detail {

/// What the translator needs to know about the database.
struct TranslationContext {
    const ServerCatalog* catalog = nullptr;
    /// True when `name` (upper case) is a known schema.
    std::function<bool(const QString&)> isSchema;
    /// Columns of a SQLite table or view: (name, declared type), empty when there is none.
    std::function<std::vector<std::pair<QString, QString>>(const QString&)> columns;
};

/// The translation of one statement.
struct Translation {
    enum class Kind {
        Query,        // one SELECT
        Dml,          // one INSERT, UPDATE or DELETE
        Block,        // BEGIN ... END;: `statements` run in order inside a savepoint
        Ddl,          // schema change: `statements` run in order; clears the cache
        SetRole,      // objectName (empty for NONE), secret when IDENTIFIED BY
        AlterSession, // settingName = settingValue
        CreateUser,
        CreateRole,
        AlterUser,
        AlterRole,
        DropUser,
        DropRole,    // objectName, secret
        Transaction, // COMMIT or ROLLBACK (statements holds it)
        Grant,       // GRANT / REVOKE privileges ON objectName: `grant`
        Noop,
    };
    Kind kind = Kind::Noop;
    std::vector<QString> statements;
    /// ?1 is bindNames[0]: upper-case names of the binds.
    QStringList bindNames;
    /// A query's column names as Oracle gives them, where SQLite would name an expression by
    /// its own text; empty when the select list has a `*`.
    QStringList headings;
    /// Catalog entries the statements call (registered on the connection before preparing).
    QStringList calledObjects;
    QString objectName;
    QString secret;
    bool hasSecret = false;
    QString settingName, settingValue;
    /// The schema objects the statements use and the privilege each use needs ("SELECT",
    /// "INSERT", "UPDATE", "DELETE", "EXECUTE", or "DDL" for a change of the object itself).
    struct ObjectUse {
        QString object; // "SCHEMA.NAME"; a package for its functions
        QString privilege;
        friend bool operator==(const ObjectUse&, const ObjectUse&) = default;
    };
    std::vector<ObjectUse> objectUses;
    /// GRANT / REVOKE of privileges on objectName.
    struct Grant {
        bool grant = true;
        QStringList privileges; // ALL stands for the four of a table, or EXECUTE
        QStringList grantees;   // upper case; PUBLIC for everyone
    } grant;
    /// Schemas named by a CREATE statement, to record.
    QStringList newSchemas;
    /// CREATE GLOBAL TEMPORARY TABLE: its SQLite name and TEMP table DDL; DROP TABLE of one.
    QString gttName, gttDdl, droppedTable;
    /// CREATE / DROP SEQUENCE: the sequence as KORVA_ENGINE_SEQUENCES names it ("S.N"). Its
    /// statements change the engine's own tables, out of the session's reach: the session must
    /// be allowed DDL on this object, and then they run with the engine's rights.
    QString engineObject;

    bool cacheable() const {
        return kind == Kind::Query || kind == Kind::Dml || kind == Kind::Block;
    }
};

/// Translates `sql`. Throws ServerError for what it cannot run, naming the construct
/// ("ORA-03001: unimplemented feature: ROWNUM").
Translation translate(const QString& sql, const TranslationContext& context);

/// The SQLite name of a schema object: "KORVA_MAT.MATERIAL" gives "KORVA_MAT__MATERIAL".
QString sqliteName(const QString& qualifiedName);

/// The one name SQLite knows an object by, whichever way a statement wrote it: `"DEMO__G"`,
/// `demo__g` and `DEMO__G` are the same table (SQLite's names ignore case).
QString sqliteIdentity(const QString& writtenName);

/// The schema object ("S.N", upper case) a SQLite name "S__N" stands for, S a schema for which
/// `isSchema` holds; a "__" without a known schema before it is taken at its first one, so that
/// a name of that shape is never left unchecked for want of a schema. Empty for a name of no
/// schema.
QString storageObject(const QString& sqliteName,
                      const std::function<bool(const QString&)>& isSchema);

/// The object whose EXECUTE privilege a call of the catalog entry `catalogName` needs: its
/// package ("KORVA.PKG_KORVA" for "KORVA.PKG_KORVA.GET_EMPRESA") or itself
/// ("KORVA_MAT.SALDO_ANTERIOR"); empty for the engine's own entries, which have no schema.
QString executedObject(const QString& catalogName);

/// `sql` with everything after IDENTIFIED BY replaced by asterisks, for error texts.
QString maskSecrets(const QString& sql);

} // namespace korva::suitedb::detail
