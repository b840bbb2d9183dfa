// Private: the state and statement execution behind ServerSession.
#pragma once

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/engine/session_accounts.h"
#include "suitedb/engine/session_privileges.h"
#include "suitedb/engine/session_statements.h"
#include "suitedb/engine/translator.h"

#include <QSet>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace korva::suitedb {

/// Sets a depth counter of the session for as long as it lives, then puts it back.
class ScopedDepth {
public:
    ScopedDepth(int& depth, int value) : depth_(depth), saved_(std::exchange(depth, value)) {}
    ~ScopedDepth() { depth_ = saved_; }
    ScopedDepth(const ScopedDepth&) = delete;
    ScopedDepth& operator=(const ScopedDepth&) = delete;

private:
    int& depth_;
    int saved_;
};

/// One connection and the state Oracle keeps per session. See ServerSession for the contract.
/// Statements run through SessionStatements (session_statements.h), accounts and roles through
/// SessionAccounts (session_accounts.h); SQLite's failures are mapped by detail::throwSqliteError
/// (sqlite_errors.h); sequences are sequences.cpp's.
class SessionImpl {
public:
    SessionImpl(sqlite3* db, ServerCatalog& catalog, QString user);
    ~SessionImpl();

    data::ResultSet execute(const QString& sql, const std::vector<data::BoundParam>& params) {
        return statements.execute(sql, params);
    }
    data::ResultSet executeNative(const QString& sql,
                                  const std::vector<data::BoundParam>& params = {}) {
        return statements.executeNative(sql, params);
    }

    /// Runs a statement of the engine's own on its tables; throws ServerError.
    void exec(const char* sql);
    /// Throws the pending error of a server object, or the mapped SQLite error.
    [[noreturn]] void fail(int rc, const QString& sql = QString());
    /// Called by function callbacks: keeps the exception to rethrow after sqlite3_step fails.
    void setPending(std::exception_ptr e) { pending_ = std::move(e); }

    void createSessionTables();
    void registerBuiltins();
    /// KORVA_NEXTVAL / KORVA_CURRVAL over KORVA_ENGINE_SEQUENCES (sequences.cpp).
    void registerSequences();
    /// Records a schema (CREATE USER, or a schema named in a CREATE statement).
    void addSchema(const QString& name);

    /// The session's authorizer (session_authorizer.cpp) lets everything through while the
    /// engine's own statements prepare or step (engineDepth > 0), and gives the owner's rights
    /// to what server objects run (definerDepth > 0). Statements a user wrote run with neither.
    int engineDepth = 0;
    int definerDepth = 0;
    ScopedDepth engineScope() { return ScopedDepth(engineDepth, engineDepth + 1); }
    /// True when the session acts with the owner's rights: the owner's own session, or a server
    /// object running in it.
    bool actsAsOwner() const;

    ServerSession* owner = nullptr;
    sqlite3* db;
    ServerCatalog* catalog;
    QString user;
    QString role;
    std::optional<int> company;
    NlsSettings nls;
    std::optional<rtl::DateTime> clockFixed;
    long long clockOffset = 0;
    /// Schemas known to the translator (KORVA_ENGINE_SCHEMAS).
    QSet<QString> schemas;
    SessionStatements statements{*this};
    SessionAccounts accounts{*this};
    SessionPrivileges privileges{*this};
    /// CURRVAL of each sequence this session took a NEXTVAL of.
    std::map<QString, long long> sequenceValues;

    struct FunctionContext;

    /// Registers catalog objects as SQLite functions of this connection (once each).
    void ensureObjects(const QStringList& names);

    /// Per-session data of ServerSession::sessionData(): the slot under `key`, or null.
    /// Throws ServerError when it holds another type.
    ServerSession::DataSlot* findData(std::string_view key, const std::type_info& type);
    ServerSession::DataSlot& addData(std::string_view key, const std::type_info& type,
                                     std::unique_ptr<ServerSession::DataSlot> slot);

private:
    std::exception_ptr pending_;
    QSet<QString> registered_;
    std::vector<std::unique_ptr<FunctionContext>> contexts_;

    struct DataEntry {
        std::string key;
        std::type_index type;
        std::unique_ptr<ServerSession::DataSlot> slot;
    };
    std::vector<DataEntry> data_; // destroyed newest first, before the connection closes
};

} // namespace korva::suitedb
