// A PostgreSQL session's accounts and roles: CREATE/ALTER/DROP USER and ROLE with verifiers
// made here, SET ROLE with the role's password, GRANT and REVOKE of roles and of privileges, and
// ALTER SESSION's NLS settings.
#include "suitedb/postgres/pg_connection.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/pg_private.h"
#include "suitedb/sql/function_rules.h"
#include "suitedb/sql/parser.h"

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

using namespace detail;

// Carries out account, role, privilege and NLS statements on a PostgreSQL server, and reports
// whether it took the statement or leaves it to the caller. Roles without a password are plain
// server memberships, entered with SET ROLE. Roles with a password are entered by opening a second
// connection logged in as the role, while the login's connection is kept aside for the way back.
// The session's settings, state and private rows are carried over at each such switch, so
// connection_ is the one in use and loginConnection_ is set just while a role's connection is
// active.
bool PgConnection::runSessionStatement(const sql::Statement& statement) {
    switch (statement.kind) {
    case sql::Statement::Kind::SetRole:
    case sql::Statement::Kind::AlterSession:
    case sql::Statement::Kind::Account:
        runAccount(statement);
        return true;
    case sql::Statement::Kind::Ignored:
        // A grant the parser marked as ignorable still gets a chance here; false means that
        // nothing was run for it.
        if (const auto& g = statement.as<sql::IgnoredStatement>().privilegeGrant)
            return runGrant(*g);
        return false;
    default:
        return false;
    }
}

bool PgConnection::runGrant(const sql::PrivilegeGrant& g) {
    // One grantee, as the suite's scripts grant; other forms are the emitter's to judge.
    if (g.grantees.size() != 1)
        return false;
    const sql::Identifier& grantee = g.grantees[0];
    if (g.object) {
        // The object must be written as schema and name: GRANT SELECT ON T has one part and is
        // left to the caller.
        if (g.object->parts.size() != 2)
            return false;
        grantObject(g.grant, g.privileges.join(u','), g.object->parts[0].text,
                    g.object->parts[1].text, grantee.text);
        return true;
    }
    // Without an object, a single name is tried as a role. PostgreSQL's role names are kept in
    // lower case here, so both names are folded before the lookup.
    return g.privileges.size() == 1 &&
           grantRole(g.grant, g.privileges[0].toLower(), grantee.text.toLower());
}

// Expects one of the three kinds that runSessionStatement passes on; what is neither SetRole nor
// AlterSession is read as an account statement.
void PgConnection::runAccount(const sql::Statement& parsed) {
    if (parsed.kind == sql::Statement::Kind::SetRole) {
        const auto& s = parsed.as<sql::SetRoleStatement>();
        if (!s.role) {
            // The role's connection is left first, so that RESET ROLE acts on the login's own
            // connection and also undoes a plain SET ROLE there.
            leaveRoleSession();
            executeNative(QStringLiteral("RESET ROLE"));
        } else
            setRole(s.role->text, s.secret);
        return;
    }
    if (parsed.kind == sql::Statement::Kind::AlterSession) {
        const auto& s = parsed.as<sql::AlterSessionStatement>();
        QString setting;
        QString value = s.value;
        const auto invalidEnvironment = [] {
            return PgError(12705, QStringLiteral("Cannot access NLS data files or invalid "
                                                 "environment specified"));
        };
        if (s.parameter.is("NLS_DATE_FORMAT")) {
            setting = QStringLiteral("korva.nls_date_format");
        } else if (s.parameter.is("NLS_NUMERIC_CHARACTERS")) {
            setting = QStringLiteral("korva.nls_numeric_characters");
            // Exactly two different characters are needed, decimal then group: ",." passes, while
            // "," and ",," throw 12705.
            if (value.size() != 2 || value[0] == value[1])
                throw invalidEnvironment();
        } else if (s.parameter.is("NLS_DATE_LANGUAGE")) {
            setting = QStringLiteral("korva.nls_date_language");
            const sql::DateLanguage* language = sql::dateLanguage(value);
            if (!language)
                throw invalidEnvironment();
            // The name from the language table is stored, not the spelling the statement used.
            value = QLatin1String(language->name);
        } else if (s.parameter.is("NLS_CURRENCY")) {
            setting = QStringLiteral("korva.nls_currency");
        } else {
            throw PgError(2248, QStringLiteral("invalid option for ALTER SESSION"));
        }
        // The last argument, false, makes the setting last for the session and not just the
        // transaction. The "korva." prefix is what carrySessionFrom selects by when it copies
        // settings to another connection.
        executeNative(QStringLiteral("SELECT pg_catalog.set_config($1, $2, false)"),
                      {rtl::Variant::fromUString(setting), rtl::Variant::fromUString(value)});
        return;
    }
    const auto& s = parsed.as<sql::AccountStatement>();
    // Quoted names are case-sensitive in PostgreSQL, so the name is folded once here and used in
    // that form throughout; setRole and grantRole look roles up in lower case as well.
    const QString role = s.name.text.toLower();
    const QString quoted = quoteIdentifier(role);
    if (s.action == sql::AccountStatement::Action::Drop) {
        executeNative(QStringLiteral("DROP ROLE ") + quoted);
        return;
    }
    // Whether a role can log in marks whether it has a password: setRole and grantRole read
    // rolcanlogin to choose between membership and a separate connection.
    QString clause = QStringLiteral(" NOLOGIN");
    if (s.secret) {
        // Only a verifier made here reaches the server: no password in its text or its logs.
        char* verifier = PQencryptPasswordConn(connection_, s.secret->toUtf8().constData(),
                                               role.toUtf8().constData(), "scram-sha-256");
        if (!verifier)
            throw PgError(988, QStringLiteral("missing or invalid password(s)"));
        // The verifier is copied into the clause before libpq's buffer is freed.
        clause = QStringLiteral(" LOGIN PASSWORD ") + quotedText(QString::fromUtf8(verifier));
        PQfreemem(verifier);
    }
    const bool create = s.action == sql::AccountStatement::Action::Create;
    // An ALTER without a password has nothing to change. Going on would send NOLOGIN and lock the
    // account out.
    if (!create && !s.secret)
        return;
    QString statement =
        (create ? QStringLiteral("CREATE ROLE ") : QStringLiteral("ALTER ROLE ")) + quoted + clause;
    // A login reaches the dialect's functions and makes its private tables only as a member of
    // korva_session (owner_roles.sql); made in the same transaction, so no login lacks it.
    if (create && s.secret &&
        !executeNative(
             QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'korva_session'"))
             .rows.empty())
        statement += QStringLiteral("; GRANT korva_session TO ") + quoted;
    // The text may hold two commands. Without parameters executeNative uses PQexec, which runs
    // them as one transaction; a parameterised call would accept just one command.
    executeNative(statement);
}

// Makes a role current in one of two ways, chosen by whether the role can log in. On failure of
// the password path the session goes back to the connection it had; the other path may already
// have left an earlier role's connection.
void PgConnection::setRole(const QString& oracleRole, const std::optional<QString>& password) {
    const QString role = oracleRole.toLower();
    const QString upper = oracleRole.toUpper();
    const auto notGranted = [&] {
        return PgError(OraError::RoleNotGranted,
                       QStringLiteral("role '%1' not granted or does not exist").arg(upper));
    };
    const auto found = executeNative(
        QStringLiteral("SELECT rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = $1"),
        {rtl::Variant::fromUString(role)});
    // An unknown role gives the same error as one that was not granted.
    if (found.rows.empty())
        throw notGranted();
    if (found.rows[0][0].toDouble() == 0) {
        // A role without a password is the server's own membership.
        leaveRoleSession();
        // Membership is asked for session_user, which a SET ROLE does not change. Since the role's
        // connection has just been left, that is the login.
        const auto member = executeNative(
            QStringLiteral("SELECT pg_catalog.pg_has_role(session_user, $1, 'MEMBER')"),
            {rtl::Variant::fromUString(role)});
        if (member.rows.empty() || member.rows[0][0].toDouble() == 0)
            throw notGranted();
        // The session's private tables belong to its login; the role must reach them too.
        executeNative(QStringLiteral("RESET ROLE"));
        // These grants need the owner's rights, so they come after RESET ROLE and before the role
        // is taken on.
        for (const QString& table : catalog_.temporaryTables)
            executeNative(QStringLiteral("GRANT ALL ON pg_temp.%1 TO %2")
                              .arg(quoteIdentifier(table), quoteIdentifier(role)));
        try {
            executeNative(QStringLiteral("SET ROLE ") + quoteIdentifier(role));
        } catch (const PgError& e) {
            // The server's refusal is reported as a role not granted; other errors pass unchanged.
            if (e.code() == OraError::InsufficientPrivileges)
                throw notGranted();
            throw;
        }
        return;
    }
    // A role with a password: its rights are reached only through a session logged in as the
    // role, which the server opens only with the role's password (role_sessions.sql).
    const auto passwordError = [&] {
        return PgError(OraError::RolePassword,
                       QStringLiteral("missing or invalid password for role '%1'").arg(upper));
    };
    if (!password || password->isEmpty())
        throw passwordError();
    // The request must come from the login. When another role's connection is active, that one is
    // logged in as the role, so the connection kept aside is used.
    PGconn* login = loginConnection_ ? loginConnection_ : connection_;
    const auto ticket = nativeOn(login, QStringLiteral("SELECT korva_sql.request_role($1)"),
                                 {rtl::Variant::fromUString(role)});
    if (ticket.rows.empty() || ticket.rows[0][0].isNull())
        throw notGranted();
    QStringList keywords = keywords_, values = values_;
    // The login's name is taken out so that the list names one user, the role. The password is
    // appended after dbname, and in libpq a later value overrides an earlier one, also one
    // expanded from the connection string.
    const qsizetype userAt = keywords.indexOf(QStringLiteral("user"));
    if (userAt >= 0) {
        keywords.removeAt(userAt);
        values.removeAt(userAt);
    }
    keywords << QStringLiteral("user") << QStringLiteral("password");
    values << role << *password;
    PGconn* roleConnection = detail::connect(keywords, values);
    // Even a failed connection has to be finished to free it. Whatever the cause, the caller sees
    // the role's password error.
    if (PQstatus(roleConnection) != CONNECTION_OK) {
        PQfinish(roleConnection);
        throw passwordError();
    }
    PGconn* previous = connection_;
    // The order matters: the new connection gets its search path and notice receiver, then
    // presents the ticket obtained by the login, and then becomes current, because
    // carrySessionFrom reads from the previous connection and writes to the current one.
    try {
        prepareSession(roleConnection);
        nativeOn(roleConnection, QStringLiteral("SELECT korva_sql.act_for_login($1)"),
                 {ticket.rows[0][0]});
        useConnection(roleConnection);
        carrySessionFrom(previous);
    } catch (...) {
        // The previous connection has stayed open, so the session can resume on it. Prepared
        // statements noted for the closed connection are dropped and the catalog is read again.
        connection_ = previous;
        PQfinish(roleConnection);
        prepared_.clear();
        refreshCatalog();
        throw;
    }
    // Going from login to role A keeps the login aside. Going on from A to role B closes A's
    // connection, and the login stays where it was.
    if (loginConnection_)
        PQfinish(previous);
    else
        loginConnection_ = previous;
}

// Grants or revokes a role and returns false when no such role exists. A role with a password is
// recorded in korva_sql.role_grant and not as a server membership.
bool PgConnection::grantRole(bool grant, const QString& role, const QString& grantee) {
    const auto found = executeNative(
        QStringLiteral("SELECT rolcanlogin FROM pg_catalog.pg_roles WHERE rolname = $1"),
        {rtl::Variant::fromUString(role)});
    if (found.rows.empty())
        return false; // an object privilege: not kept
    if (found.rows[0][0].toDouble() == 0) {
        // A role without a password is the server's own membership.
        executeNative(
            (grant ? QStringLiteral("GRANT %1 TO %2") : QStringLiteral("REVOKE %1 FROM %2"))
                .arg(quoteIdentifier(role), quoteIdentifier(grantee)));
        return true;
    }
    // The order is fixed by the statements below: $1 is the grantee and $2 the role.
    const std::vector<rtl::Variant> names{rtl::Variant::fromUString(grantee),
                                          rtl::Variant::fromUString(role)};
    try {
        // A membership from before would still let a plain SET ROLE in without the password.
        if (!executeNative(QStringLiteral("SELECT 1 FROM pg_catalog.pg_auth_members m WHERE "
                                          "m.roleid = $2::regrole AND m.member = $1::regrole"),
                           names)
                 .rows.empty())
            executeNative(QStringLiteral("REVOKE %1 FROM %2")
                              .arg(quoteIdentifier(role), quoteIdentifier(grantee)));
        // Repeating a grant, or revoking one that is not there, changes nothing and raises no
        // error.
        executeNative(grant ? QStringLiteral("INSERT INTO korva_sql.role_grant (grantee, role) "
                                             "VALUES ($1, $2) ON CONFLICT DO NOTHING")
                            : QStringLiteral("DELETE FROM korva_sql.role_grant WHERE grantee = $1 "
                                             "AND role = $2"),
                      names);
    } catch (const PgError& e) {
        // A grant table that cannot be found counts as a lack of rights, like one that cannot be
        // written.
        if (e.code() == OraError::InsufficientPrivileges || e.code() == OraError::TableNotFound)
            throw PgError(OraError::InsufficientPrivileges,
                          QStringLiteral("insufficient privileges"));
        throw;
    }
    return true;
}

void PgConnection::grantObject(bool grant, const QString& privileges, const QString& schema,
                               const QString& name, const QString& grantee) {
    // Privileges go into the SQL text unquoted, so a word outside this list must never get past
    // the loop.
    static const QStringList known{QStringLiteral("SELECT"),  QStringLiteral("INSERT"),
                                   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
                                   QStringLiteral("EXECUTE"), QStringLiteral("ALL")};
    QStringList list;
    for (const QString& p : privileges.split(u',')) {
        const QString privilege = p.trimmed().toUpper();
        if (!known.contains(privilege))
            throw PgError(990, QStringLiteral("missing or invalid privilege"));
        list.push_back(privilege);
    }
    // PUBLIC has to stay a bare keyword; in quotes it would name a role called public.
    const QString to = grantee.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("PUBLIC")
                           : quoteIdentifier(grantee.toLower());
    const QString verb = grant ? QStringLiteral("GRANT ") : QStringLiteral("REVOKE ");
    const QString direction = grant ? QStringLiteral(" TO ") : QStringLiteral(" FROM ");
    // Each session makes its own private tables: nothing to grant on the server.
    if (catalog_.temporaryTables.contains(schema + u'.' + name))
        return;
    // Both lookups take schema as $1 and name as $2. For PKG_KORVA the second finds a function of
    // that name and PKG_KORVA.SET_EMPRESA, but not PKG_KORVA2.X, because the dot belongs to the
    // prefix.
    const std::vector<rtl::Variant> names{rtl::Variant::fromUString(schema),
                                          rtl::Variant::fromUString(name)};
    QStringList objects;
    bool table = false;
    // Ordinary tables, views and partitioned tables count as tables. format() quotes the names
    // where needed, so the result can be put straight into a statement.
    for (const auto& row :
         executeNative(
             QStringLiteral("SELECT pg_catalog.format('%I.%I', n.nspname, c.relname) FROM "
                            "pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                            "n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname "
                            "= $2 AND c.relkind IN ('r', 'v', 'p')"),
             names)
             .rows) {
        objects.push_back(QStringLiteral("TABLE ") + row[0].toString());
        table = true;
    }
    // A package is its functions "PACKAGE.NAME"; a stand-alone function or procedure its own.
    for (const auto& row :
         executeNative(QStringLiteral("SELECT p.oid::pg_catalog.regprocedure::text FROM "
                                      "pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON "
                                      "n.oid = p.pronamespace WHERE n.nspname = $1 AND (p.proname "
                                      "= $2 OR pg_catalog.starts_with(p.proname, $2 || '.'))"),
                       names)
             .rows)
        objects.push_back(QStringLiteral("FUNCTION ") + row[0].toString());
    // Neither a relation nor a function matched, and the error is the same for both.
    if (objects.isEmpty())
        throw PgError(OraError::TableNotFound, QStringLiteral("table or view does not exist"));
    // With functions alone, exactly one privilege is accepted, EXECUTE or ALL, and both are sent
    // as EXECUTE below.
    if (!table && (list.size() != 1 ||
                   (list[0] != QLatin1String("EXECUTE") && list[0] != QLatin1String("ALL"))))
        throw PgError(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for "
                                           "procedures"));
    if (table && list.contains(QLatin1String("EXECUTE")))
        throw PgError(2224, QStringLiteral("EXECUTE privilege not allowed for tables"));
    // Rights on an object are of no use without USAGE on its schema. A revoke leaves USAGE alone,
    // since other grants in the schema depend on it.
    if (grant)
        executeNative(QStringLiteral("GRANT USAGE ON SCHEMA ") + quoteIdentifier(schema) +
                      direction + to);
    // One statement is sent per object, so a package gets one for each function found. For a
    // table, "SELECT" and "INSERT" become GRANT SELECT, INSERT ON TABLE.
    for (const QString& object : objects)
        executeNative(verb + (table ? list.join(QStringLiteral(", ")) : QStringLiteral("EXECUTE")) +
                      QStringLiteral(" ON ") + object + direction + to);
}

// Returns to the login's connection and takes the session's state along; does nothing when no
// role's connection is active.
void PgConnection::leaveRoleSession() {
    if (!loginConnection_)
        return;
    PGconn* roleConnection = connection_;
    // The exchange clears loginConnection_ in the same step, so the login's connection is never
    // held in both members and closed twice.
    useConnection(std::exchange(loginConnection_, nullptr));
    try {
        carrySessionFrom(roleConnection);
    } catch (...) {
        // The session already stands on the login's connection, so the role's is closed even when
        // its state could not be carried over.
        PQfinish(roleConnection);
        throw;
    }
    PQfinish(roleConnection);
}

} // namespace korva::suitedb::postgres
