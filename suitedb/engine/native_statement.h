// One run of a statement in SQLite's own dialect, from a server session's statement cache.
#pragma once

#include "platform/data/driver.h"
#include "suitedb/engine/decimal.h"

#include <QByteArray>
#include <QString>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace korva::suitedb {

class ServerSession;
class SessionImpl;
struct NativeCacheEntry;

/// One run of a statement in SQLite's own dialect (table names as SQLite sees them, see
/// docs/suitedb-engine.md) on a server session. The statement comes from the session's cache,
/// prepared once per session and text; when the cached one is running (an enclosing run of the
/// same text, as when a server object is called from inside its own statement) this run
/// prepares its own. Binds are positional (1-based) and hold until the run ends; destruction
/// resets the statement for the next run. Failures throw ServerError with the engine's mapping
/// of SQLite errors (ORA-00942, ORA-00001, ...), or the error a server object raised inside
/// the step. A run must end before its session does. A bulk load keeps one run for many rows:
/// execute() readies the statement for the next row's binds.
class NativeStatement {
public:
    NativeStatement(ServerSession& session, std::string_view sql);
    /// The same on the session's private side (engine internals).
    NativeStatement(SessionImpl& session, std::string_view sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    NativeStatement& bind(int index, long long value);
    NativeStatement& bind(int index, double value);
    /// A number as the engine stores one: an INTEGER when whole within 64 bits, else the REAL
    /// nearest to it. The caller fits it to its column's scale first (Decimal::rounded).
    NativeStatement& bind(int index, const detail::Decimal& value);
    NativeStatement& bind(int index, const QString& text);
    NativeStatement& bindBlob(int index, const QByteArray& bytes);
    NativeStatement& bindNull(int index);
    /// Binds every named parameter (":NAME", "@NAME", "$NAME") from values given by name, as
    /// ServerSession::execute() does: ORA-01008 when one has no value.
    NativeStatement& bindByName(const std::vector<data::BoundParam>& params);
    /// Steps once: true when a row is there to read.
    bool next();
    /// Runs a statement without results (an INSERT) to its end, then resets it and clears its
    /// binds for the next row, also when it fails.
    void execute();
    bool isNull(int column) const;
    double real(int column) const;
    /// The column as a decimal: an INTEGER exactly, a REAL as the shortest decimal that reads
    /// back as it (the decimal it was stored for). Zero for NULL.
    detail::Decimal decimal(int column) const;
    long long integer(int column) const;
    QString text(int column) const;
    /// As text() but a REAL as the shortest decimal that reads back as it (SQLite's own text
    /// keeps 15 digits and loses the rest).
    QString exactText(int column) const;

    sqlite3_stmt* handle() const { return statement_; }

private:
    [[noreturn]] void fail(int rc) const;
    SessionImpl& session_;
    sqlite3_stmt* statement_ = nullptr;
    NativeCacheEntry* cached_ = nullptr; // null: this run owns its statement
};

} // namespace korva::suitedb
