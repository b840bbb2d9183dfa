// Runs of native statements from a server session's statement cache.
#include "suitedb/engine/native_statement.h"

#include "suitedb/engine/bind_names.h"
#include "suitedb/engine/session_impl.h"

namespace korva::suitedb {

NativeStatement::NativeStatement(ServerSession& session, std::string_view sql)
    : NativeStatement(*session.impl_, sql) {}

// The busy flag decides who owns the statement. An idle entry is claimed and cached_ points to it;
// otherwise cached_ stays null, which tells the destructor to finalize instead of handing the
// statement back.
NativeStatement::NativeStatement(SessionImpl& session, std::string_view sql) : session_(session) {
    NativeCacheEntry& entry = session.statements.nativeEntry(sql);
    if (!entry.busy) {
        entry.busy = true;
        cached_ = &entry;
        statement_ = entry.statement;
        return;
    }
    // The cached statement serves an enclosing run: this one gets its own.
    const auto engine = session.engineScope();
    // The length is passed because a string_view need not end in a zero byte.
    const int rc = sqlite3_prepare_v2(session.db, sql.data(), static_cast<int>(sql.size()),
                                      &statement_, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so whatever was prepared must be
        // released before fail() throws.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        fail(rc);
    }
}

NativeStatement::~NativeStatement() {
    if (!cached_) {
        sqlite3_finalize(statement_);
        return;
    }
    // SQLite keeps bindings across a reset, so both calls are needed before the entry is marked
    // idle; otherwise the next run would start with this run's values.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    cached_->busy = false;
}

NativeStatement& NativeStatement::bind(int index, long long value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

NativeStatement& NativeStatement::bind(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
}

NativeStatement& NativeStatement::bind(int index, const detail::Decimal& value) {
    // 5.00 is bound as the integer 5 and 2.5 as a double; a whole number beyond 64 bits also takes
    // the double path.
    if (const auto whole = value.toInt64())
        return bind(index, static_cast<long long>(*whole));
    return bind(index, value.toDouble());
}

NativeStatement& NativeStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this method returns.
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

NativeStatement& NativeStatement::bindByName(const std::vector<data::BoundParam>& params) {
    if (const int rc = detail::bindByName(statement_, params); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool NativeStatement::next() {
    // The lambda ends the engine scope right after the step, before the result code is judged and
    // fail() may throw.
    const int rc = [this] {
        const auto engine = session_.engineScope(); // SQLite may prepare it again here
        return sqlite3_step(statement_);
    }();
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

void NativeStatement::execute() {
    // The step's code is kept, since the cleanup below must run before a failure is thrown.
    const int rc = [this] {
        const auto engine = session_.engineScope();
        return sqlite3_step(statement_);
    }();
    // The error stays on the connection through the reset; the next row starts clean either way.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    if (rc != SQLITE_DONE)
        fail(rc);
}

bool NativeStatement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

double NativeStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

detail::Decimal NativeStatement::decimal(int column) const {
    // Everything but an INTEGER is read as a double, for which SQLite gives 0.0 on NULL.
    if (sqlite3_column_type(statement_, column) == SQLITE_INTEGER)
        return detail::Decimal::fromInt64(sqlite3_column_int64(statement_, column));
    return detail::Decimal::fromDouble(sqlite3_column_double(statement_, column));
}

long long NativeStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QString NativeStatement::text(int column) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and the
    // byte count must be that of the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
}

QString NativeStatement::exactText(int column) const {
    // A stored 0.30000000000000004 comes back with all its digits here, where 15 digits would give
    // 0.3.
    if (sqlite3_column_type(statement_, column) == SQLITE_FLOAT)
        return QString::fromStdString(decimal(column).toString());
    return text(column);
}

void NativeStatement::fail(int rc) const {
    session_.fail(rc);
}

} // namespace korva::suitedb
