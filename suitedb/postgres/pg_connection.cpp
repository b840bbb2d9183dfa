// A PostgreSQL session running the Oracle dialect: the connection, its login and its state.
// Statements are in pg_statements.cpp, accounts and roles in pg_accounts.cpp, the catalog in
// pg_session_catalog.cpp.
#include "suitedb/postgres/pg_connection.h"

#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/pg_private.h"
#include "suitedb/postgres/pg_support.h"
#include "suitedb/sql/parser.h"

#include <cstring>
#include <utility>

#include <libpq-fe.h>

namespace korva::suitedb::postgres {

using namespace detail;

namespace {

// The SQLSTATE of korva_sql.set_session_state's notices.
constexpr const char* sessionStateNotice = "KS000";

// A ROLLBACK, or the COMMIT of a transaction that had failed: the transaction's writes are gone.
bool rolledBack(PGresult* r) {
    // A ROLLBACK TO SAVEPOINT has the same tag, but settleSessionState then finds the transaction
    // still open and does nothing.
    return std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
}

} // namespace

// Takes ownership of the connection. The keyword and value lists are kept for setRole, which opens
// further connections from them; open() passes them without the separate password.
PgConnection::PgConnection(PGconn* connection, QStringList keywords, QStringList values)
    : connection_(connection), keywords_(std::move(keywords)), values_(std::move(values)) {}

// During a role session two connections are open, the role's and the login's, and both are closed.
PgConnection::~PgConnection() {
    PQfinish(connection_);
    if (loginConnection_)
        PQfinish(loginConnection_);
}

// Opens a connection from two lists of equal length. The caller must check its status and finish
// it, also when it failed.
PGconn* detail::connect(const QStringList& keywords, const QStringList& values) {
    std::vector<QByteArray> k, v;
    for (const QString& s : keywords)
        k.push_back(s.toUtf8());
    for (const QString& s : values)
        v.push_back(s.toUtf8());
    // These arrays just point into k and v, which therefore have to outlive the call.
    std::vector<const char*> kp, vp;
    for (std::size_t i = 0; i < k.size(); ++i) {
        kp.push_back(k[i].constData());
        vp.push_back(v[i].constData());
    }
    // libpq finds the end of both arrays by a null pointer.
    kp.push_back(nullptr);
    vp.push_back(nullptr);
    // The final 1 lets the dbname value be a whole connection string, which is how open() passes
    // it.
    return PQconnectdbParams(kp.data(), vp.data(), 1);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString& connection, const QString& user,
                                                 const QString& password) {
    // A malformed string is refused without echoing it: it may hold a password.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &parseError);
    if (!options) {
        PQfreemem(parseError);
        throw PgError(OraError::CannotResolveIdentifier,
                      QStringLiteral("TNS:could not resolve the connect identifier specified"));
    }
    // The parse was just a check; the connection is made from the original string.
    PQconninfoFree(options);

    // dbname comes first so that the entries after it override what its connection string says.
    QStringList keywords{QStringLiteral("dbname"), QStringLiteral("application_name"),
                         QStringLiteral("client_encoding")};
    QStringList values{connection, QStringLiteral("korva"), QStringLiteral("UTF8")};
    if (!user.isEmpty()) {
        keywords.push_back(QStringLiteral("user"));
        values.push_back(user.toLower());
    }
    // The password goes into separate lists used for this one connection, so the session does not
    // keep it.
    QStringList withPassword = keywords, passwordValues = values;
    if (!password.isEmpty()) {
        withPassword.push_back(QStringLiteral("password"));
        passwordValues.push_back(password);
    }
    PGconn* c = detail::connect(withPassword, passwordValues);
    if (PQstatus(c) != CONNECTION_OK) {
        // The error is built before PQfinish, which frees the connection it is read from.
        PgError e = connectionError(c, false);
        PQfinish(c);
        throw e;
    }
    // From here the session owns the connection, so a throw from the steps below closes it.
    std::unique_ptr<PgConnection> session(new PgConnection(c, keywords, values));
    session->prepareSession(c);
    session->refreshCatalog();
    return session;
}

QString PgConnection::user() const {
    // Names the login even while a role's connection is in use.
    return QString::fromUtf8(PQuser(loginConnection_ ? loginConnection_ : connection_));
}

// Frees the result and always throws. `updating` tells it that the failed statement was an update,
// which changes the error for a null value.
void PgConnection::raise(PGresult* result, bool updating) {
    if (PQstatus(connection_) != CONNECTION_OK || !result) {
        PQclear(result);
        announcedState_.clear(); // the session, and its state, are gone
        throw connectionError(connection_, true);
    }
    // The error is copied out first, because clearing the result frees its fields and settling may
    // run further statements.
    PgError e = errorOf(result);
    PQclear(result);
    // If the stored state cannot be restored, that error is thrown in place of the original one.
    settleSessionState(true);
    // The column is taken from the text after "into ": a message ending in "into X" becomes
    // "cannot update X to NULL".
    if (updating && e.code() == OraError::CannotInsertNull)
        throw PgError(OraError::CannotUpdateToNull,
                      QStringLiteral("cannot update %1 to NULL")
                          .arg(e.message().section(QLatin1String("into "), 1)));
    throw e;
}

// Notices are never shown nor logged: the only ones kept are the announcements of session state.
void PgConnection::receiveNotice(void* self, const PGresult* notice) {
    const char* state = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
    const char* name = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
    const char* value = PQresultErrorField(notice, PG_DIAG_MESSAGE_DETAIL);
    if (!state || std::strcmp(state, sessionStateNotice) != 0 || !name || !value)
        return;
    // A later announcement under the same name replaces the earlier one, so the last value is what
    // gets restored.
    static_cast<PgConnection*>(self)->announcedState_.insert(QByteArray(name), QByteArray(value));
}

// Once a transaction has ended: committed, its announcements are history; failed or rolled back,
// the rollback took the state with it, and the last value announced for each name is stored
// again.
void PgConnection::settleSessionState(bool failed) {
    // Inside an open transaction the announcements keep collecting, since its outcome is not yet
    // known.
    if (announcedState_.isEmpty() || PQtransactionStatus(connection_) != PQTRANS_IDLE)
        return;
    // The table is emptied before anything runs, because executeNative calls back into this method
    // and would otherwise store the same values again.
    const QHash<QByteArray, QByteArray> announced = std::exchange(announcedState_, {});
    if (!failed)
        return;
    try {
        for (auto it = announced.cbegin(); it != announced.cend(); ++it)
            executeNative(QStringLiteral("SELECT korva_sql.store_session_state($1, $2::jsonb)"),
                          {rtl::Variant::fromUString(QString::fromUtf8(it.key())),
                           rtl::Variant::fromUString(QString::fromUtf8(it.value()))});
    } catch (const PgError& e) {
        // A lost connection is passed on as it is; other failures are wrapped as errors of a
        // nested statement.
        if (e.code() == OraError::EndOfCommunication)
            throw;
        throw PgError(OraError::RecursiveSql,
                      QStringLiteral("error occurred at recursive SQL level 1\n") + e.message());
    }
}

data::ResultSet PgConnection::executeNative(const QString& sql,
                                            const std::vector<rtl::Variant>& params) {
    const QByteArray text = sql.toUtf8();
    PGresult* r = nullptr;
    // Without parameters the text may hold several commands, as prepareSession and the support
    // script need; with parameters libpq accepts one.
    if (params.empty()) {
        r = PQexec(connection_, text.constData());
    } else {
        std::vector<ParamValue> p;
        std::vector<const char*> values;
        std::vector<Oid> types;
        for (const rtl::Variant& v : params)
            p.push_back(paramValue(v));
        // The pointers refer to text held in p, which is complete by now and lives until the call
        // returns. A null pointer is sent as SQL NULL.
        for (const ParamValue& v : p) {
            values.push_back(v.null ? nullptr : v.text.constData());
            types.push_back(v.type);
        }
        r = PQexecParams(connection_, text.constData(), static_cast<int>(p.size()), types.data(),
                         values.data(), nullptr, nullptr, 0);
    }
    // A missing result counts as a fatal error, so raise() handles it as well.
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        raise(r);
    // Guarded before the next two calls, so the result is freed even when one of them throws.
    ResultGuard guard{r};
    settleSessionState(rolledBack(r));
    return resultSet(r);
}

// Returns true when the role was changed, in which case the caller has to reset it. A user who is
// not a superuser keeps its own role.
bool PgConnection::becomeSuiteOwner() {
    const auto superuser = executeNative(QStringLiteral(
        "SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.rolname = current_user"));
    if (superuser.rows.empty() || superuser.rows[0][0].toDouble() == 0)
        return false;
    executeNative(postgresResource("owner_roles.sql"));
    executeNative(QStringLiteral("SET ROLE korva_owner"));
    return true;
}

void PgConnection::installSupport() {
    const bool changedRole = becomeSuiteOwner();
    try {
        executeNative(supportScript());
    } catch (...) {
        // Sent directly and its outcome ignored, so that a failing reset cannot replace the error
        // being rethrown.
        if (changedRole)
            PQclear(PQexec(connection_, "RESET ROLE"));
        throw;
    }
    if (changedRole)
        executeNative(QStringLiteral("RESET ROLE"));
    refreshCatalog();
}

void PgConnection::prepareSession(PGconn* connection) {
    // The receiver belongs to one connection, so a role's connection needs this too, before it can
    // announce any state.
    PQsetNoticeReceiver(connection, &PgConnection::receiveNotice, this);
    // Statements are prepared once per session but planned for each run's values: after five
    // runs PostgreSQL would otherwise keep one generic plan, which for the report's statement
    // (period, optional filters) is a third slower on a month of a million movements.
    nativeOn(connection, QStringLiteral("SET search_path = korva_sql, pg_catalog, public; SET "
                                        "datestyle = 'ISO, YMD'; SET intervalstyle = 'postgres'; "
                                        "SET plan_cache_mode = force_custom_plan"));
}

// Reads from `previous` and writes to the current connection, so useConnection() must have run
// first.
void PgConnection::carrySessionFrom(PGconn* previous) {
    // The session's settings (NLS, the company), the state its server objects keep and the rows
    // of its private tables.
    for (const auto& row :
         nativeOn(previous, QStringLiteral("SELECT name, setting FROM pg_catalog.pg_settings "
                                           "WHERE name LIKE 'korva.%'"))
             .rows)
        executeNative(QStringLiteral("SELECT pg_catalog.set_config($1, $2, false)"),
                      {row[0], row[1]});
    for (const auto& row :
         nativeOn(previous,
                  QStringLiteral("SELECT name, value::text FROM korva_sql.session_states()"))
             .rows)
        executeNative(QStringLiteral("SELECT korva_sql.store_session_state($1, $2::jsonb)"),
                      {row[0], row[1]});
    for (const QString& table : catalog_.temporaryTables) {
        const QString name = QStringLiteral("pg_temp.") + quoteIdentifier(table);
        // On the way back from a role the login's tables still hold the rows from before the
        // switch, which would otherwise be doubled.
        executeNative(QStringLiteral("TRUNCATE ") + name);
        // executeNative would treat the copy-out status as a failure, so the command is sent
        // directly.
        PGresult* r = PQexec(previous, ("COPY " + name + " TO STDOUT").toUtf8().constData());
        if (!r || PQresultStatus(r) != PGRES_COPY_OUT) {
            PQclear(r);
            throw connectionError(previous, true);
        }
        PQclear(r);
        QByteArray rows;
        char* buffer = nullptr;
        int size = 0;
        while ((size = PQgetCopyData(previous, &buffer, 0)) > 0) {
            rows.append(buffer, size);
            PQfreemem(buffer);
        }
        // libpq takes no new command until the pending results have been read down to null.
        while ((r = PQgetResult(previous)))
            PQclear(r);
        if (rows.isEmpty())
            continue;
        // All rows go over as one piece: the first call hands them out and sets the flag, the
        // second ends the copy.
        bool sent = false;
        copyIn(QStringLiteral("COPY ") + name + QStringLiteral(" FROM STDIN"),
               [&](QByteArray& line) {
                   if (sent)
                       return false;
                   line = rows;
                   return sent = true;
               });
    }
}

// Prepared statements and announced state belong to one connection, so both are dropped before the
// catalog is read through the new one.
void PgConnection::useConnection(PGconn* connection) {
    connection_ = connection;
    prepared_.clear();
    announcedState_.clear();
    refreshCatalog();
}

data::ResultSet PgConnection::nativeOn(PGconn* connection, const QString& sql,
                                       const std::vector<rtl::Variant>& params) {
    // executeNative, raise() and settleSessionState() all work on connection_, so it is swapped
    // for the call and put back on success and on error alike.
    PGconn* current = std::exchange(connection_, connection);
    try {
        data::ResultSet result = executeNative(sql, params);
        connection_ = current;
        return result;
    } catch (...) {
        connection_ = current;
        throw;
    }
}

// Feeds a COPY FROM STDIN with what nextLine supplies until it returns false, and returns the
// server's row count. The pieces need not be single lines, but must bring their own line ends.
long long PgConnection::copyIn(const QString& copyCommand,
                               const std::function<bool(QByteArray&)>& nextLine) {
    PGresult* r = PQexec(connection_, copyCommand.toUtf8().constData());
    if (!r || PQresultStatus(r) != PGRES_COPY_IN)
        raise(r);
    PQclear(r);
    QByteArray buffer, line;
    bool ok = true;
    while (ok && nextLine(line)) {
        buffer += line;
        line.clear();
        // Data is sent in blocks of at least 1,048,576 bytes, to avoid a libpq call per line; what
        // is left over follows after the loop.
        if (buffer.size() >= (1 << 20)) {
            ok = PQputCopyData(connection_, buffer.constData(), static_cast<int>(buffer.size())) ==
                 1;
            buffer.clear();
        }
    }
    if (ok && !buffer.isEmpty())
        ok = PQputCopyData(connection_, buffer.constData(), static_cast<int>(buffer.size())) == 1;
    if (!ok || PQputCopyEnd(connection_, nullptr) != 1)
        throw connectionError(connection_, true);
    // The copy's outcome, including a rejected row, becomes known here and not while sending.
    r = PQgetResult(connection_);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
        raise(r);
    // The count is text inside the result, so it is converted before the result is cleared.
    const long long rows = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    while ((r = PQgetResult(connection_)))
        PQclear(r);
    return rows;
}

void PgConnection::executeScript(const QString& script) {
    // Statements run one by one in script order, and the first error stops the rest.
    for (const QString& statement : sql::splitScript(script))
        execute(statement, {});
}

PgConnection* pgConnection(data::DriverConnection& connection) {
    // Gives null when the connection belongs to another driver, so callers must test it.
    return dynamic_cast<PgConnection*>(&connection);
}

} // namespace korva::suitedb::postgres
