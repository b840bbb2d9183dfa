// SQLite functions of the emitter's constructs: KORVA_SCALAR, the single-row check of scalar
// sub-queries.
#include "suitedb/engine/emitter_functions.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

namespace {

// The one value of a scalar sub-query; a second row is ORA-01427, as in Oracle.
struct ScalarState {
    // A copy owned by this state, freed in scalarFinal.
    sqlite3_value* value;
    bool seen;
};

void scalarStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite allocates this on the first row of a group and fills it with zeros, so seen starts as
    // false.
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, sizeof(ScalarState)));
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (state->seen) {
        const ServerError e(OraError::SubqueryRows,
                            QStringLiteral("single-row subquery returns more than one row"));
        // The ServerError is stored in the session, because SQLite's C interface carries just a
        // message and no C++ exception may pass through it.
        static_cast<SessionImpl*>(sqlite3_user_data(ctx))->setPending(std::make_exception_ptr(e));
        sqlite3_result_error(ctx, e.what(), -1);
        return;
    }
    state->seen = true;
    // Duplicated because argv values are valid only during this call.
    state->value = sqlite3_value_dup(argv[0]);
}

void scalarFinal(sqlite3_context* ctx) {
    // Size 0 asks for the state without creating it, so a sub-query with no rows yields null here
    // and the result is NULL.
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || !state->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so the copy can be freed right after.
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

} // namespace

void registerEmitterFunctions(SessionImpl& session) {
    // The session is the functions' user data and has no destructor callback, so it must outlive
    // the registration.
    const int rc = sqlite3_create_function_v2(session.db, "KORVA_SCALAR", 1, SQLITE_UTF8, &session,
                                              nullptr, scalarStep, scalarFinal, nullptr);
    if (rc != SQLITE_OK)
        session.fail(rc, QStringLiteral("KORVA_SCALAR"));
}

} // namespace korva::suitedb
