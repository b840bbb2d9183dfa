// Private: the state and statement machinery behind ServerSession.
#pragma once

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/engine/translator.h"

#include <QSet>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace korva::suitedb {

/// One connection's state and its statement cache. See ServerSession for the contract.
class SessionImpl {
public:
    SessionImpl(sqlite3* db, ServerCatalog& catalog, QString user);
    ~SessionImpl();

    data::ResultSet execute(const QString& sql, const std::vector<data::BoundParam>& params);
    data::ResultSet executeNative(const QString& sql, const std::vector<data::BoundParam>& params);

    /// Runs a statement of the engine's own on its tables; throws ServerError.
    void exec(const char* sql);
    /// Throws the pending error of a server object, or the mapped SQLite error.
    [[noreturn]] void fail(int rc, const QString& sql);
    /// Called by function callbacks: keeps the exception to rethrow after sqlite3_step fails.
    void setPending(std::exception_ptr e) { pending_ = std::move(e); }

    void createSessionTables();
    void registerBuiltins();

    ServerSession* owner = nullptr;
    sqlite3* db;
    ServerCatalog* catalog;
    QString user;
    QString role;
    std::optional<int> company;
    NlsSettings nls;
    std::optional<rtl::DateTime> clockFixed;
    long long clockOffset = 0;

    struct Prepared;
    struct FunctionContext;
    int cacheSize() const { return static_cast<int>(cache_.size()); }

    /// Registers catalog objects as SQLite functions of this connection (once each).
    void ensureObjects(const QStringList& names);

private:
    detail::TranslationContext context();
    data::ResultSet run(Prepared& p, const std::vector<data::BoundParam>& params,
                        const QString& sql);
    data::ResultSet runSpecial(const detail::Translation& tr, const QString& sql);
    void setRole(const detail::Translation& tr);
    void manageAccount(const detail::Translation& tr);

    std::exception_ptr pending_;
    std::map<QString, std::unique_ptr<Prepared>> cache_;
    QSet<QString> schemas_;
    QSet<QString> registered_;
    std::vector<std::unique_ptr<FunctionContext>> contexts_;
};

} // namespace korva::suitedb
