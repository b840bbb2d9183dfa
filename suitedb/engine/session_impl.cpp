// Statement execution of a server session: translation cache, binds, results, errors.
#include "suitedb/engine/session_impl.h"

#include "suitedb/engine/bind_names.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sql_values.h"
#include "suitedb/engine/sqlite_errors.h"

#include <span>

namespace korva::suitedb {

using detail::Translation;

struct SessionImpl::Prepared {
    Translation tr;
    std::vector<sqlite3_stmt*> statements;
    bool busy = false;
    ~Prepared() {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
    }
};

struct SessionImpl::FunctionContext {
    SessionImpl* session;
    ServerCatalog::Entry entry;
};

namespace {

constexpr std::size_t kCacheLimit = 256;

void callObject(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fc = static_cast<SessionImpl::FunctionContext*>(sqlite3_user_data(ctx));
    std::vector<rtl::Variant> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(detail::fromSqlite(argv[i]));
    try {
        const std::span<const rtl::Variant> span(args.data(), args.size());
        if (fc->entry.isProcedure) {
            fc->entry.procedure(*fc->session->owner, span);
            sqlite3_result_null(ctx);
        } else {
            detail::resultVariant(ctx, fc->entry.function(*fc->session->owner, span));
        }
    } catch (const ServerError& e) {
        fc->session->setPending(std::current_exception());
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        const ServerError wrapped(OraError::UnhandledException,
                                  QStringLiteral("PL/SQL: unhandled exception in %1: %2")
                                      .arg(fc->entry.name, QString::fromUtf8(e.what())));
        fc->session->setPending(std::make_exception_ptr(wrapped));
        sqlite3_result_error(ctx, wrapped.what(), -1);
    }
}

// Clears the busy mark and resets the statements however the run ends.
struct RunGuard {
    SessionImpl::Prepared* p;
    ~RunGuard();
};

} // namespace

SessionImpl::SessionImpl(sqlite3* database, ServerCatalog& cat, QString userName)
    : db(database), catalog(&cat), user(std::move(userName)) {}

SessionImpl::~SessionImpl() {
    while (!data_.empty())
        data_.pop_back();
    cache_.clear();
    for (auto& [sql, entry] : nativeCache_)
        sqlite3_finalize(entry.statement);
    nativeCache_.clear();
    sqlite3_close_v2(db);
}

NativeCacheEntry& SessionImpl::nativeEntry(std::string_view sql) {
    if (auto it = nativeCache_.find(sql); it != nativeCache_.end())
        return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())));
    }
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

ServerSession::DataSlot* SessionImpl::findData(std::string_view key, const std::type_info& type) {
    for (DataEntry& e : data_) {
        if (e.key != key)
            continue;
        if (e.type != std::type_index(type))
            throw ServerError(
                OraError::RecursiveSql,
                QStringLiteral("session data '%1' is kept with another type")
                    .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))));
        return e.slot.get();
    }
    return nullptr;
}

ServerSession::DataSlot& SessionImpl::addData(std::string_view key, const std::type_info& type,
                                              std::unique_ptr<ServerSession::DataSlot> slot) {
    data_.push_back({std::string(key), std::type_index(type), std::move(slot)});
    return *data_.back().slot;
}

void SessionImpl::exec(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sql));
}

void SessionImpl::fail(int rc, const QString&) {
    if (pending_) {
        auto e = pending_;
        pending_ = nullptr;
        std::rethrow_exception(e);
    }
    detail::throwSqliteError(db, rc, schemas_);
}

void SessionImpl::addSchema(const QString& name) {
    executeNative(QStringLiteral("INSERT OR IGNORE INTO KORVA_ENGINE_SCHEMAS (NAME) VALUES (:N)"),
                  {{QStringLiteral("N"), rtl::Variant::fromUString(name)}});
    schemas_.insert(name);
}

detail::TranslationContext SessionImpl::context() {
    detail::TranslationContext ctx;
    ctx.catalog = catalog;
    ctx.isSchema = [this](const QString& name) { return schemas_.contains(name); };
    ctx.columns = [this](const QString& table) {
        std::vector<std::pair<QString, QString>> out;
        const auto rs =
            executeNative(QStringLiteral("SELECT NAME, TYPE FROM PRAGMA_TABLE_INFO(:T)"),
                          {{QStringLiteral("T"), rtl::Variant::fromUString(table)}});
        for (const auto& row : rs.rows)
            out.emplace_back(row[0].toString(), row[1].toString());
        return out;
    };
    return ctx;
}

void SessionImpl::createSessionTables() {
    schemas_.clear();
    for (const auto& row :
         executeNative(QStringLiteral("SELECT NAME FROM KORVA_ENGINE_SCHEMAS"), {}).rows)
        schemas_.insert(row[0].toString());
    for (const auto& row :
         executeNative(QStringLiteral("SELECT DDL FROM KORVA_ENGINE_GTT ORDER BY ROWID"), {}).rows)
        exec(row[0].toString().toUtf8().constData());
}

void SessionImpl::ensureObjects(const QStringList& names) {
    for (const QString& name : names) {
        if (registered_.contains(name))
            continue;
        const ServerCatalog::Entry* entry = catalog->find(name);
        if (!entry)
            continue;
        auto fc = std::make_unique<FunctionContext>(FunctionContext{this, *entry});
        const int arity = entry->isProcedure ? -1 : entry->arity;
        const int rc = sqlite3_create_function_v2(
            db, detail::sqliteName(entry->name).toUtf8().constData(), arity, SQLITE_UTF8, fc.get(),
            callObject, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, name);
        contexts_.push_back(std::move(fc));
        registered_.insert(name);
    }
}

data::ResultSet SessionImpl::execute(const QString& sql,
                                     const std::vector<data::BoundParam>& params) {
    auto it = cache_.find(sql);
    Prepared* p = nullptr;
    std::unique_ptr<Prepared> transient;
    if (it != cache_.end() && !it->second->busy) {
        p = it->second.get();
    } else {
        Translation tr = it != cache_.end() ? it->second->tr : detail::translate(sql, context());
        if (!tr.cacheable())
            return runSpecial(tr, sql);
        ensureObjects(tr.calledObjects);
        auto prepared = std::make_unique<Prepared>();
        prepared->tr = std::move(tr);
        for (const QString& s : prepared->tr.statements) {
            sqlite3_stmt* st = nullptr;
            const QByteArray utf8 = s.toUtf8();
            const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                                              SQLITE_PREPARE_PERSISTENT, &st, nullptr);
            if (rc != SQLITE_OK)
                fail(rc, sql);
            prepared->statements.push_back(st);
        }
        p = prepared.get();
        if (it == cache_.end()) {
            // Lookup dialogs write their search texts into the statement: keep the cache bounded.
            if (cache_.size() >= kCacheLimit)
                for (auto old = cache_.begin(); old != cache_.end();)
                    old = old->second->busy ? std::next(old) : cache_.erase(old);
            cache_.emplace(sql, std::move(prepared));
        } else
            transient =
                std::move(prepared); // the cached one is running (a server object's nested call)
    }
    return run(*p, params, sql);
}

RunGuard::~RunGuard() {
    p->busy = false;
    for (sqlite3_stmt* s : p->statements) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
}

data::ResultSet SessionImpl::run(Prepared& p, const std::vector<data::BoundParam>& params,
                                 const QString& sql) {
    p.busy = true;
    RunGuard guard{&p};
    data::ResultSet result;
    auto bindAll = [&](sqlite3_stmt* st) {
        if (const int rc = detail::bindByName(st, params, &p.tr.bindNames); rc != SQLITE_OK)
            fail(rc, sql);
    };
    auto stepAll = [&](sqlite3_stmt* st) {
        bindAll(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(rc, sql);
    };
    switch (p.tr.kind) {
    case Translation::Kind::Query: {
        sqlite3_stmt* st = p.statements.front();
        bindAll(st);
        result = detail::collectRows(st, [&](int rc) { fail(rc, sql); });
        break;
    }
    case Translation::Kind::Dml:
        stepAll(p.statements.front());
        result.rowsAffected = sqlite3_changes64(db);
        break;
    default: {
        exec("SAVEPOINT KORVA_BLOCK");
        try {
            for (sqlite3_stmt* st : p.statements)
                stepAll(st);
        } catch (...) {
            auto error = std::current_exception();
            for (sqlite3_stmt* st : p.statements)
                sqlite3_reset(st);
            sqlite3_exec(db, "ROLLBACK TO KORVA_BLOCK; RELEASE KORVA_BLOCK", nullptr, nullptr,
                         nullptr);
            std::rethrow_exception(error);
        }
        exec("RELEASE KORVA_BLOCK");
        break;
    }
    }
    return result;
}

data::ResultSet SessionImpl::runSpecial(const Translation& tr, const QString& sql) {
    using Kind = Translation::Kind;
    switch (tr.kind) {
    case Kind::Ddl: {
        exec("SAVEPOINT KORVA_DDL");
        try {
            for (const QString& s : tr.newSchemas)
                executeNative(
                    QStringLiteral("INSERT OR IGNORE INTO KORVA_ENGINE_SCHEMAS (NAME) VALUES (:N)"),
                    {{QStringLiteral("N"), rtl::Variant::fromUString(s)}});
            ensureObjects(tr.calledObjects);
            for (const QString& s : tr.statements) {
                const QByteArray utf8 = s.toUtf8();
                char* err = nullptr;
                const int rc = sqlite3_exec(db, utf8.constData(), nullptr, nullptr, &err);
                sqlite3_free(err);
                if (rc != SQLITE_OK)
                    fail(rc, sql);
            }
            if (!tr.gttName.isEmpty())
                executeNative(
                    QStringLiteral("INSERT INTO KORVA_ENGINE_GTT (NAME, DDL) VALUES (:N, :D)"),
                    {{QStringLiteral("N"), rtl::Variant::fromUString(tr.gttName)},
                     {QStringLiteral("D"), rtl::Variant::fromUString(tr.gttDdl)}});
            if (!tr.droppedTable.isEmpty())
                executeNative(QStringLiteral("DELETE FROM KORVA_ENGINE_GTT WHERE NAME = :N"),
                              {{QStringLiteral("N"), rtl::Variant::fromUString(tr.droppedTable)}});
        } catch (...) {
            auto error = std::current_exception();
            sqlite3_exec(db, "ROLLBACK TO KORVA_DDL; RELEASE KORVA_DDL", nullptr, nullptr, nullptr);
            std::rethrow_exception(error);
        }
        exec("RELEASE KORVA_DDL");
        for (const QString& s : tr.newSchemas)
            schemas_.insert(s);
        // Names may resolve differently now: drop every translation that is not running.
        for (auto it = cache_.begin(); it != cache_.end();)
            it = it->second->busy ? std::next(it) : cache_.erase(it);
        return {};
    }
    case Kind::SetRole:
        accounts.setRole(tr);
        return {};
    case Kind::AlterSession:
        if (tr.settingName == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
            if (tr.settingValue.size() != 2 || tr.settingValue[0] == tr.settingValue[1])
                throw ServerError(
                    OraError::InvalidNlsEnvironment,
                    QStringLiteral(
                        "Cannot access NLS data files or invalid environment specified"));
            nls.decimalSeparator = tr.settingValue[0];
            nls.groupSeparator = tr.settingValue[1];
        } else {
            nls.dateFormat = tr.settingValue;
        }
        return {};
    case Kind::CreateUser:
    case Kind::CreateRole:
    case Kind::AlterUser:
    case Kind::AlterRole:
    case Kind::DropUser:
    case Kind::DropRole:
        accounts.manage(tr);
        return {};
    case Kind::Transaction:
        if (!sqlite3_get_autocommit(db))
            exec(tr.statements.front().toUtf8().constData());
        return {};
    default:
        return {};
    }
}

data::ResultSet SessionImpl::executeNative(const QString& sql,
                                           const std::vector<data::BoundParam>& params) {
    const QByteArray utf8 = sql.toUtf8();
    NativeStatement run(*this,
                        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    run.bindByName(params);
    sqlite3_stmt* st = run.handle();
    if (sqlite3_column_count(st) > 0)
        return detail::collectRows(st, [&](int code) { fail(code, sql); });
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        fail(rc, sql);
    data::ResultSet rs;
    rs.rowsAffected = sqlite3_changes64(db);
    return rs;
}

} // namespace korva::suitedb
