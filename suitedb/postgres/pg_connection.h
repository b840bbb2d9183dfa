// One session of a PostgreSQL suite database, running the Oracle dialect the module writes.
#pragma once

#include "platform/data/driver.h"
#include "suitedb/postgres/pg_emitter.h"

#include <QHash>
#include <functional>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace korva::suitedb::postgres {

/// A data-layer connection that is one PostgreSQL session. Each Oracle statement is parsed and
/// emitted once (cached by its text) and run as a prepared statement; bind values always travel
/// as parameters, never in the text. A block runs as one transaction. Account and role
/// statements become the server's own roles (passwords reach the server only as SCRAM
/// verifiers made here). A role with a password is never the server's membership of a login: SET
/// ROLE checks the grant the suite keeps and the password with the server, and then runs the
/// session logged in as the role, acting for the login (USER still names it). Failures are PgError
/// ("ORA-nnnnn: ..."), never holding a password. Session state that server objects keep with
/// korva_sql.set_session_state (session_state.sql) survives a failed statement or block, as
/// Oracle's package state survives the rollback: the last value announced for each name in the
/// failed transaction is stored again after it. A connection is used by one thread at a time.
class PgConnection : public data::DriverConnection {
public:
    /// Opens a session. `connection` is a libpq connection string (`postgresql://...` or
    /// `key=value ...`); a non-empty `user` or `password` overrides the one it holds. Oracle
    /// user names are the server's roles in lower case. ORA-01017 for a refused login,
    /// ORA-12154 for a server that cannot be reached or a malformed string.
    static std::unique_ptr<PgConnection> open(const QString& connection, const QString& user = {},
                                              const QString& password = {});
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    data::ResultSet execute(const QString& sql,
                            const std::vector<data::BoundParam>& params) override;
    /// A query through a server-side cursor (WITH HOLD), fetched 1,000 rows at a time; other
    /// statements run whole.
    std::unique_ptr<data::DriverCursor>
    openCursor(const QString& sql, const std::vector<data::BoundParam>& params) override;

    /// Runs PostgreSQL's own SQL, untranslated, with `$n` parameters (Null, numbers, texts,
    /// dates). A text of several statements runs without parameters.
    data::ResultSet executeNative(const QString& sql, const std::vector<rtl::Variant>& params = {});

    /// Loads rows with `copyCommand` (a COPY ... FROM STDIN in text format): `nextLine` fills one
    /// line (tab-separated values, \\N for NULL, with its newline) and returns false at the end.
    /// Returns the rows loaded.
    long long copyIn(const QString& copyCommand, const std::function<bool(QByteArray&)>& nextLine);

    /// Runs an Oracle-dialect script (statements ending at ';' outside texts and comments).
    void executeScript(const QString& script);

    /// Installs the dialect's support objects (schema korva_sql) as the suite's owner role (see
    /// becomeSuiteOwner); the session's role is the same after as before.
    void installSupport();

    /// Makes the session act as the role that owns the suite's objects. A session of the
    /// cluster's superuser first makes the roles korva_owner and korva_session and hands the
    /// database to korva_owner (owner_roles.sql), then takes on korva_owner; a session of any
    /// other login is the owner itself. True when the role changed (RESET ROLE ends it).
    bool becomeSuiteOwner();

    /// Re-reads schemas, session-private tables and server functions; creates this session's
    /// session-private tables that are missing.
    void refreshCatalog();
    const PgCatalog& catalog() const { return catalog_; }

    /// The login's role name on the server.
    QString user() const;

    /// The emitted commands of an Oracle statement, for tests and tools.
    PgStatement emit(const QString& sql);

private:
    explicit PgConnection(PGconn* connection, QStringList keywords, QStringList values);
    data::ResultSet run(const PgCommand& command, const std::vector<data::BoundParam>& params);
    // A statement that changes the session or its accounts (SET ROLE, ALTER SESSION, CREATE /
    // ALTER / DROP USER or ROLE, GRANT and REVOKE of roles and privileges), run from its tree;
    // false for any other, which is emitted.
    bool runSessionStatement(const sql::Statement& statement);
    void runAccount(const sql::Statement& statement);
    bool runGrant(const sql::PrivilegeGrant& grant);
    void setRole(const QString& role, const std::optional<QString>& password);
    // A role enabled by its password runs in a session of its own, logged in as the role; the
    // login's session waits beside it until SET ROLE NONE or another role.
    void leaveRoleSession();
    // GRANT / REVOKE of a role; false when `role` names no role (an object privilege).
    bool grantRole(bool grant, const QString& role, const QString& grantee);
    // GRANT / REVOKE of privileges on a table, view, package or function.
    void grantObject(bool grant, const QString& privileges, const QString& schema,
                     const QString& name, const QString& grantee);
    void prepareSession(PGconn* connection);
    void carrySessionFrom(PGconn* previous);
    void useConnection(PGconn* connection);
    data::ResultSet nativeOn(PGconn* connection, const QString& sql,
                             const std::vector<rtl::Variant>& params = {});
    /// `updating`: the failed command was an UPDATE (a NULL in a NOT NULL column is ORA-01407).
    [[noreturn]] void raise(PGresult* result, bool updating = false);
    static void receiveNotice(void* self, const PGresult* notice);
    void settleSessionState(bool failed);

    PGconn* connection_;
    PGconn* loginConnection_ = nullptr; // while a role's session is in use
    // The login parameters without the password, to check a role's password.
    QStringList keywords_, values_;
    PgCatalog catalog_;
    QHash<QString, std::shared_ptr<const PgStatement>> emitted_;
    QHash<QString, QByteArray> prepared_; // command text and parameter types → statement name
    int preparedCount_ = 0;
    int cursorCount_ = 0;
    // Session state announced by server objects in the open transaction: name → jsonb text.
    QHash<QByteArray, QByteArray> announcedState_;
};

/// The PostgreSQL connection behind a data-layer connection; null for another engine's.
PgConnection* pgConnection(data::DriverConnection& connection);

} // namespace korva::suitedb::postgres
