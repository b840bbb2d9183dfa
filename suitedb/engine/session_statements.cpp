// Statement execution of a server session: translation and native statement caches, runs.
#include "suitedb/engine/session_statements.h"

#include "suitedb/engine/bind_names.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"
#include "suitedb/engine/sql_values.h"
#include "suitedb/sql/function_rules.h"

namespace korva::suitedb {

using detail::Translation;

// Runs a session's SQL on SQLite. For Oracle-dialect text, execute() and openCursor() call
// prepare(), which refreshes and checks privileges, then yields either a Prepared for run() or a
// cursor, or a translation for runSpecial() to carry out directly. Native text goes through
// executeNative() and a second cache, without translation or privilege refresh. Both caches rely
// on a busy mark: an entry in use is neither evicted nor run a second time, since one SQLite
// statement holds a single position and a single set of bindings.
struct SessionStatements::Prepared {
    Translation tr;
    std::vector<sqlite3_stmt*> statements;
    bool busy = false;
    // Authorized with a server object's rights, which the same text run by the session has not.
    bool asDefiner = false;
    ~Prepared() {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
    }
};

namespace {

// Applies to each cache separately and is a threshold for eviction, not a hard cap: busy entries
// stay, so a cache can grow past it.
constexpr std::size_t kCacheLimit = 256;

// SQLite names an unaliased expression by its own text, which holds the engine's functions.
void nameColumns(std::vector<data::ColumnInfo>& columns, const Translation& tr) {
    // When the counts differ, headings cannot be matched to columns by position, so SQLite's own
    // names are kept.
    if (tr.headings.size() != static_cast<qsizetype>(columns.size()))
        return;
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].name = tr.headings[static_cast<qsizetype>(c)];
}

// Clears the busy mark and resets the statements however the run ends.
struct RunGuard {
    SessionStatements::Prepared* p;
    ~RunGuard();
};

} // namespace

SessionStatements::SessionStatements(SessionImpl& session) : s_(session) {}

SessionStatements::~SessionStatements() {
    clear();
}

// Erasing cache_ finalizes its statements through ~Prepared, while native entries hold bare
// pointers and are finalized by hand. Busy marks are ignored here, so no cursor or run may still
// be using a statement.
void SessionStatements::clear() {
    cache_.clear();
    for (auto& [sql, entry] : nativeCache_)
        sqlite3_finalize(entry.statement);
    nativeCache_.clear();
}

// The entry is returned not yet busy. Its user has to mark it before another text is looked up, or
// an eviction could finalize the statement under it. References survive later insertions, because
// an unordered_map does not move its elements when it rehashes.
NativeCacheEntry& SessionStatements::nativeEntry(std::string_view sql) {
    if (auto it = nativeCache_.find(sql); it != nativeCache_.end())
        return it->second;
    sqlite3_stmt* st = nullptr;
    // The lambda limits the engine scope to the prepare call, so that it has ended before the
    // failure is reported. The length is passed because a string_view need not end in a zero byte.
    const int rc = [&] {
        const auto engine = s_.engineScope();
        return sqlite3_prepare_v3(s_.db, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    }();
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        s_.fail(rc, QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())));
    }
    // Evicts before inserting, so the new entry, which is not busy either, cannot be swept away
    // with the old ones.
    if (nativeCache_.size() >= kCacheLimit)
        for (auto old = nativeCache_.begin(); old != nativeCache_.end();) {
            if (old->second.busy) {
                ++old;
                continue;
            }
            sqlite3_finalize(old->second.statement);
            old = nativeCache_.erase(old);
        }
    return nativeCache_.emplace(std::string(sql), NativeCacheEntry{st, false}).first->second;
}

// The callbacks capture `this` and look things up at the time the translator asks, so they see
// schemas added since.
detail::TranslationContext SessionStatements::context() {
    detail::TranslationContext ctx;
    ctx.catalog = s_.catalog;
    ctx.isSchema = [this](const QString& name) { return s_.schemas.contains(name); };
    ctx.columns = [this](const QString& table) {
        std::vector<std::pair<QString, QString>> out;
        // Otherwise a column's name or a count of values would tell what the table holds.
        if (!s_.privileges.visible(table))
            return out;
        const auto rs =
            executeNative(QStringLiteral("SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(:T)"),
                          {{QStringLiteral("T"), rtl::Variant::fromUString(table)}});
        for (const auto& row : rs.rows)
            out.emplace_back(row[0].toString(), row[1].toString());
        return out;
    };
    return ctx;
}

// A returned pointer belongs to cache_ or to `transient`, so the caller must keep `transient`
// alive as long as it uses the result.
SessionStatements::Prepared* SessionStatements::prepare(const QString& sql,
                                                        std::unique_ptr<Prepared>& transient,
                                                        Translation& special) {
    // Comes before the cache lookup because check() judges by the state this loads, for a cached
    // text as much as for a new one.
    s_.privileges.refresh();
    const bool asDefiner = s_.definerDepth > 0;
    auto it = cache_.find(sql);
    // A hit needs the same text, an idle entry and the same kind of rights. An entry authorized
    // inside a server object is not reused for the session's own call, nor the reverse.
    if (it != cache_.end() && !it->second->busy && it->second->asDefiner == asDefiner) {
        s_.privileges.check(it->second->tr); // the role, or the grants, may have changed since
        return it->second.get();
    }
    // A cached translation is copied even when its statements cannot be used, so a nested or
    // differently authorized run pays for preparing but not for translating again.
    Translation tr = it != cache_.end() ? it->second->tr : detail::translate(sql, context());
    s_.privileges.check(tr);
    if (!tr.cacheable()) {
        special = std::move(tr);
        return nullptr;
    }
    s_.ensureObjects(tr.calledObjects);
    // Owned by a unique_ptr from the start: if a later statement of the text fails to prepare,
    // ~Prepared finalizes those already in the list.
    auto prepared = std::make_unique<Prepared>();
    prepared->tr = std::move(tr);
    prepared->asDefiner = asDefiner;
    for (const QString& s : prepared->tr.statements) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = s.toUtf8();
        const int rc = sqlite3_prepare_v3(s_.db, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK)
            s_.fail(rc, sql);
        prepared->statements.push_back(st);
    }
    // Taken before the move. Moving the unique_ptr leaves the Prepared at the same address, so `p`
    // stays valid wherever it ends up.
    Prepared* p = prepared.get();
    if (it == cache_.end()) {
        // Lookup dialogs write their search texts into the statement: keep the cache bounded.
        if (cache_.size() >= kCacheLimit)
            for (auto old = cache_.begin(); old != cache_.end();)
                old = old->second->busy ? std::next(old) : cache_.erase(old);
        cache_.emplace(sql, std::move(prepared));
    } else if (!it->second->busy) {
        it->second = std::move(prepared); // authorized again for the rights it runs with now
    } else {
        transient = std::move(prepared); // the cached one is running (a server object's call)
    }
    return p;
}

data::ResultSet SessionStatements::execute(const QString& sql,
                                           const std::vector<data::BoundParam>& params) {
    // Declared outside run() so that a transient copy outlives the guard that resets its
    // statements.
    std::unique_ptr<Prepared> transient;
    Translation special;
    Prepared* p = prepare(sql, transient, special);
    if (!p)
        return runSpecial(special, sql);
    return run(*p, params, sql);
}

namespace {

// Steps a prepared query as its reader asks. Holds the statement busy until it is destroyed.
class EmbeddedCursor : public data::DriverCursor {
public:
    // `prepared` may be the object that `transient` owns; the reference remains good because only
    // the ownership moves.
    EmbeddedCursor(SessionImpl& session, SessionStatements::Prepared& prepared,
                   std::unique_ptr<SessionStatements::Prepared> transient, QString sql)
        : session_(session), prepared_(prepared), transient_(std::move(transient)),
          sql_(std::move(sql)) {
        prepared_.busy = true;
    }
    // The guard runs in the destructor's body, before the members go, so a transient copy still
    // exists when it is reset.
    ~EmbeddedCursor() override { RunGuard release{&prepared_}; }

    // Binds, then reads ahead the rows that type the columns without a declared type.
    void start(const std::vector<data::BoundParam>& params) {
        // A cursor is made for the Query kind only, which runs as a single statement.
        sqlite3_stmt* st = prepared_.statements.front();
        if (const int rc = detail::bindByName(st, params, &prepared_.tr.bindNames); rc != SQLITE_OK)
            session_.fail(rc, sql_);
        bool undeclared = false;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            undeclared = undeclared || !sqlite3_column_decltype(st, c);
        // One undeclared column is enough to read up to 256 rows ahead, since an expression's type
        // can be told only from its values. With all columns declared, one row is read.
        const std::size_t ahead = undeclared ? 256 : 1;
        while (ahead_.size() < ahead && step())
            ahead_.push_back(detail::readRow(st));
        columns_ = detail::columnsOf(st, ahead_);
        nameColumns(columns_, prepared_.tr);
    }
    const std::vector<data::ColumnInfo>& columns() const override { return columns_; }
    // Hands out the rows read ahead first and then steps the statement, so the reader gets the
    // rows in the query's order.
    bool fetch(std::vector<rtl::Variant>& row) override {
        if (next_ < ahead_.size()) {
            row = detail::rowValues(ahead_[next_], columns_);
            // Swapping with an empty row frees the cells as soon as they are delivered, instead of
            // holding the whole read-ahead until the cursor goes.
            detail::CellRow().swap(ahead_[next_++]);
            return true;
        }
        if (!step())
            return false;
        row = detail::rowValues(detail::readRow(prepared_.statements.front()), columns_);
        return true;
    }

private:
    bool step() {
        // Needed because sqlite3_step() on a finished statement starts it again: without done_, a
        // fetch past the end would return the first row once more. It is set on errors too, so a
        // failed query is not resumed.
        if (done_)
            return false;
        const int rc = sqlite3_step(prepared_.statements.front());
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            session_.fail(rc, sql_);
        return false;
    }

    SessionImpl& session_;
    SessionStatements::Prepared& prepared_;
    std::unique_ptr<SessionStatements::Prepared> transient_;
    QString sql_;
    std::vector<data::ColumnInfo> columns_;
    std::vector<detail::CellRow> ahead_;
    std::size_t next_ = 0;
    bool done_ = false;
};

} // namespace

std::unique_ptr<data::DriverCursor>
SessionStatements::openCursor(const QString& sql, const std::vector<data::BoundParam>& params) {
    std::unique_ptr<Prepared> transient;
    Translation special;
    Prepared* p = prepare(sql, transient, special);
    // Short-circuiting matters here: a null `p` means the translation is in `special`, and p->tr
    // must not be touched.
    if (!p || p->tr.kind != Translation::Kind::Query) {
        data::ResultSet result = p ? run(*p, params, sql) : runSpecial(special, sql);
        if (!result.returnsRows)
            throw ServerError(OraError::InvalidStatement,
                              QStringLiteral("The statement does not return a result set"));
        return std::make_unique<data::ResultCursor>(std::move(result));
    }
    // From here the cursor owns any transient copy and the busy mark. If start() throws,
    // destroying the cursor releases both.
    auto cursor = std::make_unique<EmbeddedCursor>(s_, *p, std::move(transient), sql);
    cursor->start(params);
    return cursor;
}

// Resetting ends the statement's hold on its read position, which could otherwise keep a
// transaction open. sqlite3_reset() keeps the bound values, so they are cleared separately and
// cannot leak into the next run.
RunGuard::~RunGuard() {
    p->busy = false;
    for (sqlite3_stmt* s : p->statements) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
}

data::ResultSet SessionStatements::run(Prepared& p, const std::vector<data::BoundParam>& params,
                                       const QString& sql) {
    // Marked before the first step, because a server function called by the statement may execute
    // the same text; prepare() then sees the mark and makes a transient copy.
    p.busy = true;
    RunGuard guard{&p};
    data::ResultSet result;
    auto bindAll = [&](sqlite3_stmt* st) {
        if (const int rc = detail::bindByName(st, params, &p.tr.bindNames); rc != SQLITE_OK)
            s_.fail(rc, sql);
    };
    // Rows are stepped over and dropped, as the statement has to reach SQLITE_DONE to be complete.
    auto stepAll = [&](sqlite3_stmt* st) {
        bindAll(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            s_.fail(rc, sql);
    };
    switch (p.tr.kind) {
    case Translation::Kind::Query: {
        sqlite3_stmt* st = p.statements.front();
        bindAll(st);
        // Reads the entire result into memory, so the guard can reset the statement on return
        // without losing rows.
        result = detail::collectRows(st, [&](int rc) { s_.fail(rc, sql); });
        nameColumns(result.columns, p.tr);
        break;
    }
    case Translation::Kind::Dml:
        stepAll(p.statements.front());
        result.rowsAffected = sqlite3_changes64(s_.db);
        break;
    default: {
        // Makes the block's statements succeed or fail as one. Nested blocks may share the name,
        // as SQLite resolves it to the innermost savepoint.
        s_.exec("SAVEPOINT KORVA_BLOCK");
        try {
            for (sqlite3_stmt* st : p.statements)
                stepAll(st);
        } catch (...) {
            auto error = std::current_exception();
            // A statement stopped halfway is reset before the rollback, so that none is still
            // active while its changes are undone.
            for (sqlite3_stmt* st : p.statements)
                sqlite3_reset(st);
            // ROLLBACK TO undoes the work but leaves the savepoint on the stack, hence the
            // RELEASE. Calling sqlite3_exec() directly ignores a failure here, so the first error
            // is the one rethrown.
            sqlite3_exec(s_.db, "ROLLBACK TO KORVA_BLOCK; RELEASE KORVA_BLOCK", nullptr, nullptr,
                         nullptr);
            std::rethrow_exception(error);
        }
        s_.exec("RELEASE KORVA_BLOCK");
        break;
    }
    }
    return result;
}

data::ResultSet SessionStatements::runSpecial(const Translation& tr, const QString& sql) {
    using Kind = Translation::Kind;
    switch (tr.kind) {
    case Kind::Ddl: {
        // Sequences are rows of the engine's table: their statements run with the engine's
        // rights once the session may change the sequence.
        const bool engines = !tr.engineObject.isEmpty();
        // Asked before the savepoint opens, so a refusal leaves nothing to undo.
        if (engines)
            s_.privileges.require(tr.engineObject, SessionPrivileges::Ddl);
        s_.exec("SAVEPOINT KORVA_DDL");
        // Set before the work starts, so the next refresh() of a session that is not the owner's
        // reloads whether the DDL succeeds or fails.
        s_.privileges.stale();
        try {
            for (const QString& s : tr.newSchemas)
                executeNative(
                    QStringLiteral("INSERT OR IGNORE INTO KORVA_ENGINE_SCHEMAS (NAME) VALUES (:N)"),
                    {{QStringLiteral("N"), rtl::Variant::fromUString(s)}});
            s_.ensureObjects(tr.calledObjects);
            // The depth rises by one for statements on an engine object and stays as it is for
            // others, which thus run with the session's own rights. It ends with the try block,
            // also on a throw.
            const ScopedDepth engine(s_.engineDepth, s_.engineDepth + (engines ? 1 : 0));
            for (const QString& s : tr.statements) {
                const QByteArray utf8 = s.toUtf8();
                char* err = nullptr;
                const int rc = sqlite3_exec(s_.db, utf8.constData(), nullptr, nullptr, &err);
                // The message is not used, as fail() gets the result code. Freeing a null pointer
                // is a no-op in SQLite, so success needs no separate case.
                sqlite3_free(err);
                if (rc != SQLITE_OK)
                    s_.fail(rc, sql);
            }
            if (!tr.gttName.isEmpty())
                executeNative(
                    QStringLiteral("INSERT INTO KORVA_ENGINE_GTT (NAME, DDL) VALUES (:N, :D)"),
                    {{QStringLiteral("N"), rtl::Variant::fromUString(tr.gttName)},
                     {QStringLiteral("D"), rtl::Variant::fromUString(tr.gttDdl)}});
            // Runs for any dropped table; where the name was not recorded, the DELETE simply
            // matches no row.
            if (!tr.droppedTable.isEmpty())
                executeNative(QStringLiteral("DELETE FROM KORVA_ENGINE_GTT WHERE NAME = :N"),
                              {{QStringLiteral("N"), rtl::Variant::fromUString(tr.droppedTable)}});
        } catch (...) {
            auto error = std::current_exception();
            sqlite3_exec(s_.db, "ROLLBACK TO KORVA_DDL; RELEASE KORVA_DDL", nullptr, nullptr,
                         nullptr);
            std::rethrow_exception(error);
        }
        s_.exec("RELEASE KORVA_DDL");
        // The set in memory follows only after the release, so a rolled back DDL does not leave a
        // schema here that the database lacks.
        for (const QString& s : tr.newSchemas)
            s_.schemas.insert(s);
        // Names may resolve differently now: drop every translation that is not running.
        for (auto it = cache_.begin(); it != cache_.end();)
            it = it->second->busy ? std::next(it) : cache_.erase(it);
        return {};
    }
    case Kind::SetRole:
        s_.accounts.setRole(tr);
        // The role's grants are part of the loaded state, so a new role needs a reload before the
        // next statement is judged.
        s_.privileges.stale();
        return {};
    case Kind::Grant:
        s_.privileges.change(tr);
        return {};
    case Kind::AlterSession:
        if (tr.settingName == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            // Needs exactly two different characters: \",.\" makes the comma the decimal separator
            // and the point the group separator, while \"..\" is refused because numbers could not
            // be read unambiguously. Both are tested before either is stored.
            if (tr.settingValue.size() != 2 || tr.settingValue[0] == tr.settingValue[1])
                throw ServerError(
                    OraError::InvalidNlsEnvironment,
                    QStringLiteral(
                        "Cannot access NLS data files or invalid environment specified"));
            s_.nls.decimalSeparator = tr.settingValue[0];
            s_.nls.groupSeparator = tr.settingValue[1];
        } else if (tr.settingName == QLatin1String("NLS_DATE_LANGUAGE")) {
            const sql::DateLanguage* language = sql::dateLanguage(tr.settingValue);
            if (!language)
                throw ServerError(
                    OraError::InvalidNlsEnvironment,
                    QStringLiteral(
                        "Cannot access NLS data files or invalid environment specified"));
            // Stores the name from the language table, not the text the user typed.
            s_.nls.dateLanguage = QLatin1String(language->name);
        } else if (tr.settingName == QLatin1String("NLS_CURRENCY")) {
            s_.nls.currency = tr.settingValue;
        } else {
            s_.nls.dateFormat = tr.settingValue;
        }
        return {};
    case Kind::CreateUser:
    case Kind::CreateRole:
    case Kind::AlterUser:
    case Kind::AlterRole:
    case Kind::DropUser:
    case Kind::DropRole:
        s_.accounts.manage(tr);
        // Users, roles and schemas feed the loaded state, so changing them calls for a reload as
        // well.
        s_.privileges.stale();
        return {};
    case Kind::Transaction:
        // Autocommit is on when no transaction is open. SQLite reports an error for a COMMIT or
        // ROLLBACK then, so the statement is skipped and counts as done.
        if (!sqlite3_get_autocommit(s_.db))
            s_.exec(tr.statements.front().toUtf8().constData());
        return {};
    default:
        return {};
    }
}

data::ResultSet SessionStatements::executeNative(const QString& sql,
                                                 const std::vector<data::BoundParam>& params) {
    // Held for the whole run and not just the prepare, since SQLite may prepare a statement again
    // while stepping it and would then ask the authorizer once more.
    const auto engine = s_.engineScope();
    // A named variable, because the string_view below points into its bytes.
    const QByteArray utf8 = sql.toUtf8();
    NativeStatement run(s_,
                        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    run.bindByName(params);
    sqlite3_stmt* st = run.handle();
    // The column count is known before the first step and tells a statement that yields rows from
    // one that is run for its effect.
    if (sqlite3_column_count(st) > 0)
        return detail::collectRows(st, [&](int code) { s_.fail(code, sql); });
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        s_.fail(rc, sql);
    data::ResultSet rs;
    rs.rowsAffected = sqlite3_changes64(s_.db);
    return rs;
}

} // namespace korva::suitedb
