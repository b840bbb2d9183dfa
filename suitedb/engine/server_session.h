// One server session of the embedded suite database: a SQLite connection with its own state.
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace korva::suitedb {

class ServerCatalog;
class SessionImpl;

/// NLS settings of a session: how the server turns text into numbers and dates and back.
/// dateFormat is an Oracle format model ("DD/MM/YYYY", "DD/MM/YYYY HH24:MI:SS", "YYYY-MM-DD");
/// dateLanguage names months and days ("AMERICAN", "BRAZILIAN PORTUGUESE"); currency is what
/// the L of a number model prints.
struct NlsSettings {
    QChar decimalSeparator = u'.';
    QChar groupSeparator = u',';
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString dateLanguage = QStringLiteral("AMERICAN");
    QString currency = QStringLiteral("$");
};

/// A server session: one connection to a suite database file with the state Oracle keeps per
/// session (the enabled role, the current company of KORVA.PKG_KORVA, NLS settings, the user, the
/// session-private tables). Statements run in the Oracle dialect: each distinct text is translated
/// once and its prepared statement reused. Every failure is a ServerError ("ORA-nnnnn: ...").
/// A session is used by one thread at a time. Server objects (C++ functions and procedures of
/// the catalog) receive the session they run in and may run statements on it, also from inside
/// a statement that called them.
class ServerSession {
public:
    /// Opens an existing suite database as `user`, checking the password against the stored hash.
    /// Throws ORA-01017 for a wrong user or password, ORA-12154 when the file is not a suite
    /// database.
    static std::unique_ptr<ServerSession> open(const QString& path, const QString& user,
                                               const QString& password,
                                               ServerCatalog* catalog = nullptr);
    /// Opens as the database's owner without a login (tools and the suite-database generator).
    static std::unique_ptr<ServerSession> openAsOwner(const QString& path,
                                                      ServerCatalog* catalog = nullptr);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    /// Runs one Oracle-dialect statement (SELECT, DML, DDL, BEGIN ... END;, SET ROLE, ALTER
    /// SESSION, CREATE USER/ROLE) with named binds (":name" or ":1", without regard to case).
    data::ResultSet execute(const QString& sql, const std::vector<data::BoundParam>& params = {});
    /// A query read forward row by row (see SessionStatements::openCursor); the cursor must go
    /// before the session.
    std::unique_ptr<data::DriverCursor>
    openCursor(const QString& sql, const std::vector<data::BoundParam>& params = {});
    /// Runs a script of statements separated by ';' (a BEGIN ... END; block is one statement;
    /// a line holding only '/' also ends one). Comments are allowed anywhere.
    void executeScript(const QString& script);
    /// Runs SQLite's own dialect, untranslated (engine internals and C++ server objects that
    /// need it). Binds by name as in execute(); table names are SQLite's (see docs). The
    /// prepared statement is cached by its text, as NativeStatement does; a statement that
    /// must read row by row uses NativeStatement itself.
    data::ResultSet executeNative(const QString& sql,
                                  const std::vector<data::BoundParam>& params = {});

    /// Data that server objects keep per session, as Oracle keeps package state: the object of
    /// type T under `key`, default-constructed on first use. It lives as long as the session
    /// and is not undone when a statement fails. Slots are destroyed newest first when the
    /// session ends, before its connection closes; their destructors must not run statements.
    /// Asking for a key with another type than it was made with throws ServerError.
    template <class T> T& sessionData(std::string_view key) {
        if (DataSlot* slot = findData(key, typeid(T)))
            return static_cast<DataSlotOf<T>*>(slot)->value;
        return static_cast<DataSlotOf<T>&>(
                   addData(key, typeid(T), std::make_unique<DataSlotOf<T>>()))
            .value;
    }

    /// Runs statements of SQLite's own dialect separated by ';', without binds or results
    /// (engine-side scripts such as triggers, PRAGMAs of tools and tests). Stops at the first
    /// failure, which throws ServerError; what ran before it stays.
    void executeNativeScript(const QString& script);
    /// Undoes the transaction a native BEGIN opened, if one is open. Never throws: it is the
    /// clean-up of a failed load.
    void rollback() noexcept;
    /// Rows inserted, changed or deleted through this session since it opened (triggers too).
    long long totalChanges() const;
    /// A number that changes whenever another connection commits a change to the file. With
    /// totalChanges() it tells a server object whether what it remembers may be stale.
    unsigned int dataVersion() const;
    /// How long a statement waits for another writer's lock before it fails with ORA-00054.
    void setBusyTimeout(int milliseconds);

    ServerCatalog& catalog() const;

    /// The authenticated user, upper case; the owner's session has "OWNER".
    QString userName() const;
    /// The role enabled by SET ROLE, upper case; empty when none.
    QString enabledRole() const;
    void setEnabledRole(const QString& role);

    /// Current company of KORVA.PKG_KORVA; nullopt before any is set.
    std::optional<int> currentCompany() const;
    void setCurrentCompany(std::optional<int> company);

    const NlsSettings& nls() const;
    void setNls(const NlsSettings& nls);

    /// Conversions under the session's NLS settings, as the server converts implicitly.
    /// toNumber: numbers pass, text is parsed (ORA-01722 when it is not a number), Null gives
    /// nullopt. toDate: dates pass, text in the NLS date format or in the storage form
    /// "YYYY-MM-DD[ HH24:MI:SS]" is parsed (ORA-01861 otherwise), Null gives nullopt.
    std::optional<double> toNumber(const rtl::Variant& value) const;
    std::optional<rtl::DateTime> toDate(const rtl::Variant& value) const;

    /// The server clock (SYSDATE), local time to the second, unless a test fixed or shifted it.
    rtl::DateTime sysdate() const;
    void setClockFixed(std::optional<rtl::DateTime> fixed);
    void setClockOffsetSeconds(long long seconds);

    /// Number of distinct statement texts translated so far (the translation cache's size).
    int translatedStatementCount() const;

    /// Number of native statements in the session's cache.
    int cachedNativeStatementCount() const;

    struct DataSlot {
        virtual ~DataSlot() = default;
    };

private:
    template <class T> struct DataSlotOf final : DataSlot { T value{}; };
    DataSlot* findData(std::string_view key, const std::type_info& type);
    DataSlot& addData(std::string_view key, const std::type_info& type,
                      std::unique_ptr<DataSlot> slot);

    friend class NativeStatement;
    explicit ServerSession(std::unique_ptr<SessionImpl> impl);
    std::unique_ptr<SessionImpl> impl_;
};

} // namespace korva::suitedb
