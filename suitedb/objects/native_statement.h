// Prepared SQLite statements of the server objects, cached per server session.
#pragma once

#include <QString>

struct sqlite3_stmt;

namespace korva::suitedb {

class ServerSession;

/// One run of a statement in SQLite's own dialect, taken from the session's cache (prepared once
/// per session and text) or, when the cached one is in use by an enclosing run, prepared afresh.
/// Binds are positional (1-based). Destruction resets the statement for the next run. Failures
/// throw ServerError. `sql` must outlive the session: pass a string literal.
class NativeRun {
public:
    NativeRun(ServerSession& session, const char* sql);
    ~NativeRun();
    NativeRun(const NativeRun&) = delete;
    NativeRun& operator=(const NativeRun&) = delete;

    NativeRun& bind(int index, long long value);
    NativeRun& bind(int index, double value);
    NativeRun& bind(int index, const QString& text);
    NativeRun& bindNull(int index);
    /// Steps once: true when a row is there to read.
    bool next();
    bool isNull(int column) const;
    double real(int column) const;
    long long integer(int column) const;
    QString text(int column) const;

private:
    [[noreturn]] void fail() const;
    ServerSession& session_;
    sqlite3_stmt* statement_ = nullptr;
    bool owned_ = false;
};

} // namespace korva::suitedb
