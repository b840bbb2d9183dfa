// A server session's state: server objects as SQLite functions, session data, failures.
#include "suitedb/engine/session_impl.h"

#include "suitedb/engine/bind_names.h"
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/oracle_values.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sql_values.h"
#include "suitedb/engine/sqlite_errors.h"

#include <span>

namespace korva::suitedb {

// Holds the state of one SQLite connection and offers the catalog's functions and procedures as
// SQLite functions on it. ensureObjects registers an object together with its context; SQLite
// hands that context back to callObject, which converts the arguments, runs the entry and converts
// the result. An exception must not pass through SQLite's C code, so callObject parks it in the
// session and fail rethrows it once the statement has failed. The remaining methods keep typed
// session data, the set of known schemas and the session's temporary tables.
struct SessionImpl::FunctionContext {
    SessionImpl* session;
    ServerCatalog::Entry entry;
};

namespace {

void callObject(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fc = static_cast<SessionImpl::FunctionContext*>(sqlite3_user_data(ctx));
    std::vector<rtl::Variant> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(detail::fromSqlite(argv[i]));
    // The object's statements act with its definer's rights, the owner's: not the caller's, nor
    // the engine's when a native statement of the engine called it.
    SessionImpl& session = *fc->session;
    // At 0 the authorizer checks again instead of letting everything through. When a native
    // statement makes the call, engineDepth goes 1, 0, 1 and definerDepth 0, 1, 0; the destructors
    // put both back, also after an exception.
    const ScopedDepth notEngine(session.engineDepth, 0);
    const ScopedDepth definer(session.definerDepth, session.definerDepth + 1);
    try {
        const std::span<const rtl::Variant> span(args.data(), args.size());
        if (fc->entry.isProcedure) {
            fc->entry.procedure(*fc->session->owner, span);
            sqlite3_result_null(ctx);
        } else {
            detail::resultVariant(ctx, fc->entry.function(*fc->session->owner, span));
        }
    } catch (const ServerError& e) {
        // SQLite carries only the message text, so the exception itself is kept for fail to
        // rethrow with its error code.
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

} // namespace

SessionImpl::SessionImpl(sqlite3* database, ServerCatalog& cat, QString userName)
    : db(database), catalog(&cat), user(std::move(userName)) {}

SessionImpl::~SessionImpl() {
    // A vector does not promise in which order it destroys its elements, hence the loop: slots
    // added as A, B go as B, A.
    while (!data_.empty())
        data_.pop_back();
    // Prepared statements go before the close, because sqlite3_close_v2 keeps a connection alive
    // while it has unfinalized ones.
    statements.clear();
    sqlite3_close_v2(db);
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

// Does not look for the key, so call findData first: that returns the earliest match and would
// never reach a second entry. The reference stays valid when data_ grows, since the slot lives on
// the heap.
ServerSession::DataSlot& SessionImpl::addData(std::string_view key, const std::type_info& type,
                                              std::unique_ptr<ServerSession::DataSlot> slot) {
    data_.push_back({std::string(key), std::type_index(type), std::move(slot)});
    return *data_.back().slot;
}

bool SessionImpl::actsAsOwner() const {
    return definerDepth > 0 || user == QLatin1String("OWNER");
}

void SessionImpl::exec(const char* sql) {
    const auto engine = engineScope();
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // The text is not needed, as fail is given the code and reads the connection; sqlite3_free
    // accepts null.
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(rc, QString::fromUtf8(sql));
}

void SessionImpl::fail(int rc, const QString& sql) {
    // A parked exception wins over SQLite's code, which merely reports that the function failed.
    // It is cleared before the rethrow, or the next unrelated failure would raise it again.
    if (pending_) {
        auto e = pending_;
        pending_ = nullptr;
        std::rethrow_exception(e);
    }
    privileges.throwRefusal(rc);
    // A NOT NULL column set to NULL by an UPDATE is ORA-01407, by an INSERT ORA-01400.
    const auto engine = engineScope(); // the mapping reads the schema for the names it gives
    detail::throwSqliteError(
        db, rc, schemas, sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive));
}

void SessionImpl::addSchema(const QString& name) {
    executeNative(QStringLiteral("INSERT OR IGNORE INTO KORVA_ENGINE_SCHEMAS (NAME) VALUES (:N)"),
                  {{QStringLiteral("N"), rtl::Variant::fromUString(name)}});
    // Reached only if the insert did not throw, so the set holds no name the table lacks; adding a
    // known name changes neither.
    schemas.insert(name);
}

void SessionImpl::createSessionTables() {
    schemas.clear();
    for (const auto& row :
         executeNative(QStringLiteral("SELECT NAME FROM KORVA_ENGINE_SCHEMAS"), {}).rows)
        schemas.insert(row[0].toString());
    // A definition kept twice (a file of an older engine, which told a quoted name from the same
    // name unquoted) must not keep every session out of the file.
    static const QString create = QStringLiteral("CREATE TEMP TABLE ");
    for (const auto& row :
         executeNative(QStringLiteral("SELECT DDL FROM KORVA_ENGINE_GTT ORDER BY ROWID"), {})
             .rows) {
        QString ddl = row[0].toString();
        // "CREATE TEMP TABLE T (A)" becomes "CREATE TEMP TABLE IF NOT EXISTS T (A)", so a second
        // definition of T is skipped. Text that starts otherwise runs unchanged.
        if (ddl.startsWith(create))
            ddl.insert(create.size(), QStringLiteral("IF NOT EXISTS "));
        exec(ddl.toUtf8().constData());
    }
}

void SessionImpl::ensureObjects(const QStringList& names) {
    for (const QString& name : names) {
        if (registered_.contains(name))
            continue;
        const ServerCatalog::Entry* entry = catalog->find(name);
        if (!entry)
            continue;
        auto fc = std::make_unique<FunctionContext>(FunctionContext{this, *entry});
        // An arity of -1 makes SQLite accept any number of arguments, so a procedure has to cope
        // with the count it gets.
        const int arity = entry->isProcedure ? -1 : entry->arity;
        const int rc = sqlite3_create_function_v2(
            db, detail::sqliteName(entry->name).toUtf8().constData(), arity, SQLITE_UTF8, fc.get(),
            callObject, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc, name);
        // SQLite holds a bare pointer to the context and was given no destructor for it, so
        // contexts_ must own it until the connection is closed. The name is marked as registered
        // only after success, so a failed one is tried again.
        contexts_.push_back(std::move(fc));
        registered_.insert(name);
        privileges.addFunction(detail::sqliteName(entry->name),
                               detail::executedObject(entry->name));
    }
}

} // namespace korva::suitedb
