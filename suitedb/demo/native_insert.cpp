// A prepared SQLite insert for bulk loads, bypassing the Oracle translation.
#include "suitedb/demo/native_insert.h"

#include "suitedb/engine/server_error.h"

namespace korva::suitedb::demo {

// Wraps one SQLite statement, compiled once and run for many rows. The bind methods set parameters
// and return the statement for chaining; run() then executes it and readies it for the next row.
// Failures to prepare or run become ServerError 604 with SQLite's message, as in runNative, which
// takes SQL without parameters.
NativeStatement::NativeStatement(sqlite3* db, const QString& sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement_, nullptr) != SQLITE_OK)
        fail();
}

NativeStatement::~NativeStatement() {
    sqlite3_finalize(statement_);
}

NativeStatement& NativeStatement::bind(int index, long long value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

NativeStatement& NativeStatement::bind(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
}

NativeStatement& NativeStatement::bind(int index, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_bind_null(statement_, index); // '' is NULL, as the server sees it
        return *this;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed on return.
    sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

NativeStatement& NativeStatement::bindBlob(int index, const QByteArray& bytes) {
    sqlite3_bind_blob(statement_, index, bytes.constData(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

NativeStatement& NativeStatement::bindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

void NativeStatement::run() {
    const int rc = sqlite3_step(statement_);
    // Resetting before the check leaves the statement reusable after a failed step; clearing stops
    // a value from carrying over into the next row.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    if (rc != SQLITE_DONE)
        fail();
}

void NativeStatement::fail() const {
    throw ServerError(604, QString::fromUtf8(sqlite3_errmsg(db_)));
}

void runNative(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        // The message already has its own copy, so SQLite's buffer is freed before the throw.
        sqlite3_free(error);
        throw ServerError(604, message);
    }
}

} // namespace korva::suitedb::demo
