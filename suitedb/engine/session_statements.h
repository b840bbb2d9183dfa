// Private: statement execution of a server session, with its two statement caches.
#pragma once

#include "platform/data/driver.h"
#include "suitedb/engine/translator.h"

#include <QString>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korva::suitedb {

class SessionImpl;

/// A prepared statement of the session's native cache; busy while a run uses it.
struct NativeCacheEntry {
    sqlite3_stmt* statement = nullptr;
    bool busy = false;
};

/// Runs the statements of one session: Oracle-dialect ones through the translator, each distinct
/// text translated and prepared once (at most 256 kept), and native ones from a cache of their
/// own. A text whose cached statement is running (a server object's nested call) runs on a
/// transient copy. Failures go through SessionImpl::fail().
class SessionStatements {
public:
    explicit SessionStatements(SessionImpl& session);
    ~SessionStatements();
    SessionStatements(const SessionStatements&) = delete;
    SessionStatements& operator=(const SessionStatements&) = delete;

    data::ResultSet execute(const QString& sql, const std::vector<data::BoundParam>& params);
    /// A query read forward by stepping its statement (busy until the cursor goes): rows are
    /// converted as they are fetched. A column without a declared type is typed by the first
    /// rows (up to 256), read ahead. Other statements run whole, behind a cursor over the result.
    std::unique_ptr<data::DriverCursor> openCursor(const QString& sql,
                                                   const std::vector<data::BoundParam>& params);
    data::ResultSet executeNative(const QString& sql, const std::vector<data::BoundParam>& params);

    /// The cache entry of a native statement, prepared on first use; throws ServerError when
    /// the text does not prepare. Entries stay put until evicted while not busy.
    NativeCacheEntry& nativeEntry(std::string_view sql);

    int translatedCount() const { return static_cast<int>(cache_.size()); }
    int nativeCount() const { return static_cast<int>(nativeCache_.size()); }
    /// Finalizes every statement (before the connection closes).
    void clear();

    struct Prepared;

private:
    detail::TranslationContext context();
    // The prepared statements of `sql` (translated, checked and cached on first use; a copy in
    // `transient` when the cached one is running); null for a statement that is not cacheable,
    // whose translation is left in `special`.
    struct Prepared* prepare(const QString& sql, std::unique_ptr<Prepared>& transient,
                             detail::Translation& special);
    data::ResultSet run(Prepared& p, const std::vector<data::BoundParam>& params,
                        const QString& sql);
    data::ResultSet runSpecial(const detail::Translation& tr, const QString& sql);

    SessionImpl& s_;
    std::map<QString, std::unique_ptr<Prepared>> cache_;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>()(s);
        }
    };
    std::unordered_map<std::string, NativeCacheEntry, TextHash, std::equal_to<>> nativeCache_;
};

} // namespace korva::suitedb
