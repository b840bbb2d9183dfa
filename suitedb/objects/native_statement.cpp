// Prepared SQLite statements of the server objects, cached per server session.
#include "suitedb/objects/native_statement.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/connection_state.h"

#include <sqlite3.h>

namespace korva::suitedb {

// Runs native SQLite statements for a session, reusing prepared ones from its package state. The
// constructor takes the cached statement, or prepares one when there is none or it is busy; the
// caller then binds, calls next() and reads columns while it returns true. The destructor resets a
// cached statement for the next run and finalizes a private one. SQLite failures in preparing or
// stepping become a ServerError.
NativeRun::NativeRun(ServerSession& session, const char* sql) : session_(session) {
    sqlite3_stmt*& cached = packageState(session).statements[sql];
    // Busy means stepped but neither finished nor reset; sharing it would disturb the outer run's
    // cursor and bindings.
    if (cached && !sqlite3_stmt_busy(cached)) {
        statement_ = cached;
        return;
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(session.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        fail();
    }
    statement_ = prepared;
    if (!cached)
        cached = prepared;
    else
        owned_ = true; // the cached one serves an enclosing run
}

NativeRun::~NativeRun() {
    if (owned_) {
        sqlite3_finalize(statement_);
        return;
    }
    // Without the reset an unfinished read would stay open, and without the clearing old values
    // would carry over into the next run.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

NativeRun& NativeRun::bind(int index, long long value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

NativeRun& NativeRun::bind(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
}

NativeRun& NativeRun::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are freed when this method returns.
    sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

NativeRun& NativeRun::bindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

bool NativeRun::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

bool NativeRun::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

double NativeRun::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

long long NativeRun::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QString NativeRun::text(int column) const {
    // The text must be fetched before its size, since this call may convert the value to UTF-8.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

// Reads the connection's latest error, so call it before another SQLite call replaces the message.
void NativeRun::fail() const {
    throw ServerError(604, QString::fromUtf8(sqlite3_errmsg(session_.handle())));
}

} // namespace korva::suitedb
