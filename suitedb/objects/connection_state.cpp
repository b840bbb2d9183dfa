// Package state per server session, tied to the lifetime of the session's SQLite connection.
#include "suitedb/objects/connection_state.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"

#include <mutex>
#include <sqlite3.h>
#include <unordered_map>

namespace korva::suitedb {

namespace {

// The state is owned by a do-nothing SQL function registered on the connection: SQLite destroys
// the function's data when the connection closes, so the state can never outlive its session nor
// be found by a later connection that happens to get the same address.
const char* const ownerFunctionName = "KORVA_SUITEDB_PACKAGE_STATE";

std::mutex registryMutex;
std::unordered_map<sqlite3*, PackageState*> registry;

struct Owner {
    sqlite3* db;
    PackageState state;
};

void destroyOwner(void* data) {
    auto* owner = static_cast<Owner*>(data);
    {
        const std::lock_guard lock(registryMutex);
        registry.erase(owner->db);
    }
    delete owner;
}

void ownerFunction(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_null(context);
}

// SQLite reports a closing connection before it checks for unfinalized statements: the cached
// ones are finalized here, so the close completes and then frees the state.
int onTrace(unsigned event, void* context, void*, void*) {
    if (event == SQLITE_TRACE_CLOSE) {
        auto* state = static_cast<PackageState*>(context);
        for (auto& [sql, statement] : state->statements)
            sqlite3_finalize(statement);
        state->statements.clear();
    }
    return 0;
}

} // namespace

PackageState& packageState(ServerSession& session) {
    sqlite3* db = session.handle();
    {
        const std::lock_guard lock(registryMutex);
        if (auto it = registry.find(db); it != registry.end())
            return *it->second;
    }
    // A session is used by one thread at a time, so nobody else registers this connection now.
    auto* owner = new Owner{db, {}};
    // On failure SQLite itself runs destroyOwner, which frees the owner.
    if (sqlite3_create_function_v2(db, ownerFunctionName, 0, SQLITE_UTF8, owner, ownerFunction,
                                   nullptr, nullptr, destroyOwner) != SQLITE_OK)
        throw ServerError(604, QStringLiteral("session state unavailable: ") +
                                   QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_trace_v2(db, SQLITE_TRACE_CLOSE, onTrace, &owner->state);
    const std::lock_guard lock(registryMutex);
    registry.emplace(db, &owner->state);
    return owner->state;
}

} // namespace korva::suitedb
