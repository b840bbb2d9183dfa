// Private: the state and statement execution behind ServerSession.
#pragma once

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/engine/session_accounts.h"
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

namespace korva::suitedb {

/// A prepared statement of the session's native cache; busy while a run uses it.
struct NativeCacheEntry {
    sqlite3_stmt* statement = nullptr;
    bool busy = false;
};

/// One connection's state, its statement execution and caches. See ServerSession for the
/// contract. Accounts and roles are SessionAccounts' (session_accounts.h), the mapping of SQLite's
/// failures detail::throwSqliteError's (sqlite_errors.h), sequences sequences.cpp's.
class SessionImpl {
public:
    SessionImpl(sqlite3* db, ServerCatalog& catalog, QString user);
    ~SessionImpl();

    data::ResultSet execute(const QString& sql, const std::vector<data::BoundParam>& params);
    data::ResultSet executeNative(const QString& sql,
                                  const std::vector<data::BoundParam>& params = {});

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

    ServerSession* owner = nullptr;
    sqlite3* db;
    ServerCatalog* catalog;
    QString user;
    QString role;
    std::optional<int> company;
    NlsSettings nls;
    std::optional<rtl::DateTime> clockFixed;
    long long clockOffset = 0;
    SessionAccounts accounts{*this};
    /// CURRVAL of each sequence this session took a NEXTVAL of.
    std::map<QString, long long> sequenceValues;

    struct Prepared;
    struct FunctionContext;
    int cacheSize() const { return static_cast<int>(cache_.size()); }

    /// Registers catalog objects as SQLite functions of this connection (once each).
    void ensureObjects(const QStringList& names);

    /// The cache entry of a native statement, prepared on first use; throws ServerError when
    /// the text does not prepare. Entries stay put until evicted while not busy.
    NativeCacheEntry& nativeEntry(std::string_view sql);
    int nativeCacheSize() const { return static_cast<int>(nativeCache_.size()); }

    /// Per-session data of ServerSession::sessionData(): the slot under `key`, or null.
    /// Throws ServerError when it holds another type.
    ServerSession::DataSlot* findData(std::string_view key, const std::type_info& type);
    ServerSession::DataSlot& addData(std::string_view key, const std::type_info& type,
                                     std::unique_ptr<ServerSession::DataSlot> slot);

private:
    detail::TranslationContext context();
    data::ResultSet run(Prepared& p, const std::vector<data::BoundParam>& params,
                        const QString& sql);
    data::ResultSet runSpecial(const detail::Translation& tr, const QString& sql);

    std::exception_ptr pending_;
    std::map<QString, std::unique_ptr<Prepared>> cache_;
    QSet<QString> schemas_;
    QSet<QString> registered_;
    std::vector<std::unique_ptr<FunctionContext>> contexts_;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>()(s);
        }
    };
    std::unordered_map<std::string, NativeCacheEntry, TextHash, std::equal_to<>> nativeCache_;

    struct DataEntry {
        std::string key;
        std::type_index type;
        std::unique_ptr<ServerSession::DataSlot> slot;
    };
    std::vector<DataEntry> data_; // destroyed newest first, before the connection closes
};

} // namespace korva::suitedb
