// Oracle's sequences on a table of the engine: KORVA_NEXTVAL and KORVA_CURRVAL, and the checks
// of CREATE and DROP SEQUENCE.
#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

namespace {

SessionImpl& sessionOf(sqlite3_context* ctx) {
    return *static_cast<SessionImpl*>(sqlite3_user_data(ctx));
}

QString sequenceName(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!text)
        throw ServerError(OraError::SequenceNotFound, QStringLiteral("sequence does not exist"));
    return QString::fromUtf8(text, sqlite3_value_bytes(v));
}

// A function body whose ServerError becomes the statement's error, rethrown after the step.
template <typename Body> void guarded(sqlite3_context* ctx, Body body) {
    try {
        sqlite3_result_int64(ctx, body(sessionOf(ctx)));
    } catch (const ServerError& e) {
        sessionOf(ctx).setPending(std::current_exception());
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The value handed out is NEXT_VALUE before the step; the row is written in the calling
// statement's transaction.
long long nextValue(SessionImpl& s, const QString& name) {
    // The statement's text names the sequence as a value, out of the authorizer's sight.
    // Advancing it writes it: one of no schema, the owner's, is the owner's to advance.
    s.privileges.require(name, name.contains(u'.') ? SessionPrivileges::Select
                                                   : SessionPrivileges::Update);
    NativeStatement run(s, "UPDATE KORVA_ENGINE_SEQUENCES SET NEXT_VALUE = NEXT_VALUE + INCREMENT "
                           "WHERE NAME = ?1 RETURNING NEXT_VALUE - INCREMENT");
    run.bind(1, name);
    if (!run.next())
        throw ServerError(OraError::SequenceNotFound, QStringLiteral("sequence does not exist"));
    const long long value = run.integer(0);
    while (run.next()) {
    }
    s.sequenceValues[name] = value;
    return value;
}

long long currentValue(SessionImpl& s, const QString& name) {
    s.privileges.require(name, SessionPrivileges::Select);
    {
        NativeStatement exists(s, "SELECT 1 FROM KORVA_ENGINE_SEQUENCES WHERE NAME = ?1");
        exists.bind(1, name);
        if (!exists.next())
            throw ServerError(OraError::SequenceNotFound,
                              QStringLiteral("sequence does not exist"));
    }
    const auto it = s.sequenceValues.find(name);
    if (it == s.sequenceValues.end())
        throw ServerError(
            OraError::CurrvalNotDefined,
            QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
    return it->second;
}

// CREATE SEQUENCE: a table or view of the same name (SQLite's `object`) holds it already.
long long nameFree(SessionImpl& s, sqlite3_value* object) {
    NativeStatement taken(s, "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND "
                             "name = ?1 COLLATE NOCASE");
    taken.bind(1, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(object))));
    if (taken.next())
        throw ServerError(OraError::NameInUse,
                          QStringLiteral("name is already used by an existing object"));
    return 0;
}

// DROP SEQUENCE of a sequence that does not exist.
long long mustExist(SessionImpl& s, const QString& name) {
    NativeStatement exists(s, "SELECT 1 FROM KORVA_ENGINE_SEQUENCES WHERE NAME = ?1");
    exists.bind(1, name);
    if (!exists.next())
        throw ServerError(OraError::SequenceNotFound, QStringLiteral("sequence does not exist"));
    return 0;
}

} // namespace

void SessionImpl::registerSequences() {
    const struct {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        int arity = 1;
    } functions[] = {
        {"KORVA_SEQUENCE_NAME_FREE",
         [](sqlite3_context* c, int, sqlite3_value** v) {
             guarded(c, [v](SessionImpl& s) { return nameFree(s, v[0]); });
         }},
        {"KORVA_SEQUENCE_EXISTS",
         [](sqlite3_context* c, int, sqlite3_value** v) {
             guarded(c, [v](SessionImpl& s) { return mustExist(s, sequenceName(v[0])); });
         }},
        {"KORVA_NEXTVAL",
         [](sqlite3_context* c, int, sqlite3_value** v) {
             guarded(c, [v](SessionImpl& s) { return nextValue(s, sequenceName(v[0])); });
         }},
        {"KORVA_CURRVAL",
         [](sqlite3_context* c, int, sqlite3_value** v) {
             guarded(c, [v](SessionImpl& s) { return currentValue(s, sequenceName(v[0])); });
         }},
    };
    // Not deterministic: every row takes a value of its own.
    for (const auto& f : functions)
        if (const int rc = sqlite3_create_function_v2(db, f.name, f.arity, SQLITE_UTF8, this, f.fn,
                                                      nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            fail(rc, QString::fromLatin1(f.name));
}

} // namespace korva::suitedb
